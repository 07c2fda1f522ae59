#include "tarvik/platform/secret_store.h"

#include <fcntl.h>
#include <openssl/evp.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <climits>
#include <cstdint>
#include <memory>
#include <stdexcept>

#include "tarvik/atomic_file.h"
#include "tarvik/digest.h"
#include "tarvik/platform/known_folders.h"
#include "tarvik/platform/storage.h"
#include "tarvik/random.h"
#include "tarvik/text.h"
#include "tarvik/unique_fd.h"

namespace tarvik {

namespace fs = std::filesystem;

namespace {

constexpr unsigned char kSealVersion = 1;
constexpr std::size_t kKeyBytes = 32;
constexpr std::size_t kNonceBytes = 12;
constexpr std::size_t kTagBytes = 16;
constexpr std::size_t kOverhead = 1 + kNonceBytes + kTagBytes;
constexpr std::uint64_t kMaxSealBytes = 0xFFFFFFFFull;
// What a credential file can hold: the sealed record of a user name and the largest secret.
constexpr std::size_t kMaxCredentialFileBytes = 64 * 1024;

// What a blob is for, bound into the seal so that one kind cannot pass for the other.
constexpr char kPurposeData = 'D';
constexpr char kPurposeCredential = 'C';

IoError unsafe_storage() { return IoError::from_errno(EPERM, "The secret store's files are not safe to use."); }
IoError cannot_open() { return IoError::from_errno(EBADMSG, "The sealed data could not be opened."); }
IoError crypto_failure() { return IoError::from_errno(EIO, "The secret store could not seal the data."); }

// A string whose bytes live on the heap from the start, so that moving it into a
// SecretBuffer moves the buffer instead of copying short content into a second place.
std::string heap_string(std::size_t size) {
  std::string s;
  s.reserve(std::max<std::size_t>(size, 32));
  s.resize(size);
  return s;
}

struct CipherCtxFree {
  void operator()(EVP_CIPHER_CTX* c) const { EVP_CIPHER_CTX_free(c); }
};
using CipherCtx = std::unique_ptr<EVP_CIPHER_CTX, CipherCtxFree>;

const unsigned char* bytes_of(std::string_view s) { return reinterpret_cast<const unsigned char*>(s.data()); }
unsigned char* bytes_of(std::string& s) { return reinterpret_cast<unsigned char*>(s.data()); }

// Feeds `in` through EVP in pieces that fit in an int; `out` (when given) receives as many bytes.
bool cipher_update(EVP_CIPHER_CTX* ctx, bool encrypt, unsigned char* out, const unsigned char* in, std::size_t n) {
  constexpr std::size_t kChunk = 1u << 30;
  while (n > 0) {
    int piece = static_cast<int>(std::min(n, kChunk));
    int written = 0;
    int ok = encrypt ? EVP_EncryptUpdate(ctx, out, &written, in, piece) : EVP_DecryptUpdate(ctx, out, &written, in, piece);
    if (ok != 1) return false;
    if (out) out += written;
    in += piece;
    n -= static_cast<std::size_t>(piece);
  }
  return true;
}

std::string aad_header(char purpose) {
  return std::string{static_cast<char>(kSealVersion), purpose};
}

Result<std::string, IoError> seal_with_key(std::string_view key, char purpose, std::string_view plain,
                                           std::string_view entropy) {
  if (plain.size() > kMaxSealBytes || entropy.size() > kMaxSealBytes)
    return fail(IoError::from_errno(EINVAL, "The data is too long to seal."));
  if (key.size() != kKeyBytes) return fail(crypto_failure());
  std::string out(kOverhead + plain.size(), '\0');
  out[0] = static_cast<char>(kSealVersion);
  unsigned char* nonce = bytes_of(out) + 1;
  unsigned char* body = nonce + kNonceBytes;
  if (!system_random(nonce, kNonceBytes)) return fail(crypto_failure());
  CipherCtx ctx(EVP_CIPHER_CTX_new());
  std::string header = aad_header(purpose);
  int written = 0;
  if (!ctx || EVP_EncryptInit_ex(ctx.get(), EVP_aes_256_gcm(), nullptr, nullptr, nullptr) != 1 ||
      EVP_CIPHER_CTX_ctrl(ctx.get(), EVP_CTRL_GCM_SET_IVLEN, static_cast<int>(kNonceBytes), nullptr) != 1 ||
      EVP_EncryptInit_ex(ctx.get(), nullptr, nullptr, bytes_of(key), nonce) != 1 ||
      !cipher_update(ctx.get(), true, nullptr, bytes_of(header), header.size()) ||
      !cipher_update(ctx.get(), true, nullptr, bytes_of(entropy), entropy.size()) ||
      !cipher_update(ctx.get(), true, body, bytes_of(plain), plain.size()) ||
      EVP_EncryptFinal_ex(ctx.get(), body + plain.size(), &written) != 1 ||
      EVP_CIPHER_CTX_ctrl(ctx.get(), EVP_CTRL_GCM_GET_TAG, static_cast<int>(kTagBytes), body + plain.size()) != 1)
    return fail(crypto_failure());
  return out;
}

Result<SecretBuffer, IoError> unseal_with_key(std::string_view key, char purpose, std::string_view sealed,
                                              std::string_view entropy) {
  if (entropy.size() > kMaxSealBytes) return fail(IoError::from_errno(EINVAL, "The data is too long to seal."));
  if (key.size() != kKeyBytes) return fail(crypto_failure());
  if (sealed.size() < kOverhead || static_cast<unsigned char>(sealed[0]) != kSealVersion) return fail(cannot_open());
  const unsigned char* nonce = bytes_of(sealed) + 1;
  const unsigned char* body = nonce + kNonceBytes;
  std::size_t body_size = sealed.size() - kOverhead;
  // The tag is handed over as a copy: OpenSSL's prototype takes a non-const pointer.
  unsigned char tag[kTagBytes];
  std::copy_n(body + body_size, kTagBytes, tag);
  std::string plain = heap_string(body_size);
  CipherCtx ctx(EVP_CIPHER_CTX_new());
  std::string header = aad_header(purpose);
  int written = 0;
  bool ok = ctx && EVP_DecryptInit_ex(ctx.get(), EVP_aes_256_gcm(), nullptr, nullptr, nullptr) == 1 &&
            EVP_CIPHER_CTX_ctrl(ctx.get(), EVP_CTRL_GCM_SET_IVLEN, static_cast<int>(kNonceBytes), nullptr) == 1 &&
            EVP_DecryptInit_ex(ctx.get(), nullptr, nullptr, bytes_of(key), nonce) == 1 &&
            cipher_update(ctx.get(), false, nullptr, bytes_of(header), header.size()) &&
            cipher_update(ctx.get(), false, nullptr, bytes_of(entropy), entropy.size()) &&
            cipher_update(ctx.get(), false, bytes_of(plain), body, body_size) &&
            EVP_CIPHER_CTX_ctrl(ctx.get(), EVP_CTRL_GCM_SET_TAG, static_cast<int>(kTagBytes), tag) == 1 &&
            EVP_DecryptFinal_ex(ctx.get(), bytes_of(plain) + body_size, &written) == 1;
  if (!ok) {
    // Decryption wrote plain text before the tag was checked: none of it may survive.
    wipe_string(plain);
    return fail(cannot_open());
  }
  return SecretBuffer(std::move(plain));
}

// A credential's sealed record: the user name's length (4 bytes, big-endian), the user name,
// the secret.
Result<std::string, IoError> seal_credential(std::string_view key, std::string_view target, std::string_view user_name,
                                             std::string_view secret) {
  std::string record = heap_string(4 + user_name.size() + secret.size());
  auto n = static_cast<std::uint32_t>(user_name.size());
  record[0] = static_cast<char>(n >> 24);
  record[1] = static_cast<char>(n >> 16);
  record[2] = static_cast<char>(n >> 8);
  record[3] = static_cast<char>(n);
  std::copy(user_name.begin(), user_name.end(), record.begin() + 4);
  std::copy(secret.begin(), secret.end(), record.begin() + 4 + static_cast<std::ptrdiff_t>(user_name.size()));
  auto sealed = seal_with_key(key, kPurposeCredential, record, target);
  wipe_string(record);
  return sealed;
}

Result<Credential, IoError> unseal_credential(std::string_view key, std::string_view target, std::string_view sealed) {
  auto record = unseal_with_key(key, kPurposeCredential, sealed, target);
  TARVIK_TRY(record);
  std::string_view r = record->view();
  if (r.size() < 4) return fail(cannot_open());
  std::uint32_t n = (std::uint32_t{static_cast<unsigned char>(r[0])} << 24) |
                    (std::uint32_t{static_cast<unsigned char>(r[1])} << 16) |
                    (std::uint32_t{static_cast<unsigned char>(r[2])} << 8) | std::uint32_t{static_cast<unsigned char>(r[3])};
  if (n > r.size() - 4) return fail(cannot_open());
  std::string_view secret_part = r.substr(4 + n);
  std::string secret = heap_string(secret_part.size());
  std::copy(secret_part.begin(), secret_part.end(), secret.begin());
  return Credential{std::string(r.substr(4, n)), SecretBuffer(std::move(secret))};
}

// Target names match without regard to case, as the system credential store does.
std::string credential_key(std::string_view target) { return to_lower_unicode(target); }

Result<void, IoError> check_credential_args(std::string_view target, std::string_view secret) {
  if (target.empty()) return fail(IoError::from_errno(EINVAL, "A credential needs a name."));
  if (secret.size() > kMaxCredentialSecretBytes)
    return fail(IoError::from_errno(EINVAL, "The credential's secret is too long."));
  return {};
}

// A folder of the store: created with mode 0700 when missing; refused when it is a link, is
// not the user's, or others may write into it.
Result<void, IoError> ensure_private_folder(const fs::path& folder) {
  if (!entry_exists(folder)) {
    std::error_code ec;
    if (folder.has_parent_path()) fs::create_directories(folder.parent_path(), ec);
    if (ec) return fail(IoError{ec, ec.message()});
    if (::mkdir(folder.c_str(), 0700) != 0 && errno != EEXIST) return fail(IoError::from_errno(errno));
  }
  auto fd = open_folder_no_follow(folder);
  if (!fd.ok()) {
    if (fd.error().code == std::errc::operation_not_permitted) return fail(unsafe_storage());
    return fd.failure();
  }
  struct stat st {};
  if (::fstat(fd->get(), &st) != 0) return fail(IoError::from_errno(errno));
  if (st.st_uid != ::geteuid() || (st.st_mode & (S_IWGRP | S_IWOTH)) != 0) return fail(unsafe_storage());
  return {};
}

// Reads a store file that must be a plain file of the user's, closed to everyone else.
// Nothing when it does not exist.
Result<std::optional<std::string>, IoError> read_private_file(const fs::path& path, std::size_t limit) {
  auto fd = open_no_follow(path, O_RDONLY);
  if (!fd.ok()) {
    if (fd.error().not_found()) return std::optional<std::string>();
    if (fd.error().code == std::errc::operation_not_permitted) return fail(unsafe_storage());
    return fd.failure();
  }
  struct stat st {};
  if (::fstat(fd->get(), &st) != 0) return fail(IoError::from_errno(errno));
  if (!S_ISREG(st.st_mode) || st.st_uid != ::geteuid() || (st.st_mode & 077) != 0) return fail(unsafe_storage());
  // Read straight into one heap buffer: no stray copies of key bytes on the stack.
  std::string bytes = heap_string(limit + 1);
  std::size_t got = 0;
  while (got < bytes.size()) {
    ssize_t n = ::read(fd->get(), bytes.data() + got, bytes.size() - got);
    if (n < 0) {
      if (errno == EINTR) continue;
      int err = errno;
      wipe_string(bytes);
      return fail(IoError::from_errno(err));
    }
    if (n == 0) break;
    got += static_cast<std::size_t>(n);
  }
  if (got > limit) {
    wipe_string(bytes);
    return fail(cannot_open());
  }
  bytes.resize(got);
  return std::optional<std::string>(std::move(bytes));
}

void sync_folder(const fs::path& folder) {
  UniqueFd dfd(::open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC));
  if (dfd) ::fsync(dfd.get());
}

// Writes a new key file under a temporary name and moves it into place only when no key is
// there yet, so that two processes starting at once agree on one key.
Result<void, IoError> create_key_file(const fs::path& key_file) {
  std::string key = heap_string(kKeyBytes);
  if (!system_random(key.data(), key.size())) return fail(crypto_failure());
  fs::path tmp;
  UniqueFd fd;
  for (int attempt = 0; attempt < 64 && !fd; ++attempt) {
    tmp = key_file.parent_path() / (".tmp" + random_alnum(6));
    int raw = ::open(tmp.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0600);
    if (raw >= 0) fd.reset(raw);
    else if (errno != EEXIST) {
      int err = errno;
      wipe_string(key);
      return fail(IoError::from_errno(err));
    }
  }
  if (!fd) {
    wipe_string(key);
    return fail(IoError::from_errno(EEXIST));
  }
  std::size_t done = 0;
  int err = 0;
  while (done < key.size()) {
    ssize_t n = ::write(fd.get(), key.data() + done, key.size() - done);
    if (n < 0) {
      if (errno == EINTR) continue;
      err = errno;
      break;
    }
    done += static_cast<std::size_t>(n);
  }
  wipe_string(key);
  if (err == 0 && ::fsync(fd.get()) != 0) err = errno;
  fd.reset();
  if (err != 0) {
    ::unlink(tmp.c_str());
    return fail(IoError::from_errno(err));
  }
  auto moved = move_noclobber(tmp, key_file);
  if (!moved.ok()) {
    ::unlink(tmp.c_str());
    // Another process made the key first: that one is used.
    if (moved.error().code != std::errc::file_exists) return moved.failure();
  }
  sync_folder(key_file.parent_path());
  return {};
}

}  // namespace

// --- the file store ---

FileSecretStore::FileSecretStore(fs::path folder) : folder_(std::move(folder)) {}

fs::path FileSecretStore::credential_file(std::string_view target) const {
  return folder_ / "credentials" / (sha256_hex(credential_key(target)) + ".cred");
}

Result<std::optional<SecretBuffer>, IoError> FileSecretStore::load_key(bool create) {
  if (!create && !entry_exists(folder_)) return std::optional<SecretBuffer>();
  TARVIK_TRY(ensure_private_folder(folder_));
  for (int attempt = 0; attempt < 2; ++attempt) {
    auto bytes = read_private_file(key_file(), kKeyBytes);
    TARVIK_TRY(bytes);
    if (*bytes) {
      SecretBuffer key(std::move(**bytes));
      if (key.size() != kKeyBytes) return fail(unsafe_storage());
      return std::optional<SecretBuffer>(std::move(key));
    }
    if (!create) return std::optional<SecretBuffer>();
    TARVIK_TRY(create_key_file(key_file()));
  }
  return fail(IoError::from_errno(ENOENT, "The secret store key could not be made."));
}

Result<std::string, IoError> FileSecretStore::seal(std::string_view plain, std::string_view entropy) {
  auto key = load_key(true);
  TARVIK_TRY(key);
  return seal_with_key((*key)->view(), kPurposeData, plain, entropy);
}

Result<SecretBuffer, IoError> FileSecretStore::unseal(std::string_view sealed, std::string_view entropy) {
  // Without a key nothing was ever sealed here; reading does not make one.
  auto key = load_key(false);
  TARVIK_TRY(key);
  if (!*key) return fail(cannot_open());
  return unseal_with_key((*key)->view(), kPurposeData, sealed, entropy);
}

Result<std::optional<Credential>, IoError> FileSecretStore::read_credential(std::string_view target) {
  TARVIK_TRY(check_credential_args(target, {}));
  fs::path credentials = folder_ / "credentials";
  if (!entry_exists(folder_) || !entry_exists(credentials)) return std::optional<Credential>();
  TARVIK_TRY(ensure_private_folder(folder_));
  TARVIK_TRY(ensure_private_folder(credentials));
  auto sealed = read_private_file(credential_file(target), kMaxCredentialFileBytes);
  TARVIK_TRY(sealed);
  if (!*sealed) return std::optional<Credential>();
  auto key = load_key(false);
  TARVIK_TRY(key);
  if (!*key) return fail(cannot_open());
  auto credential = unseal_credential((*key)->view(), credential_key(target), **sealed);
  TARVIK_TRY(credential);
  return std::optional<Credential>(std::move(*credential));
}

Result<void, IoError> FileSecretStore::write_credential(std::string_view target, std::string_view user_name,
                                                        std::string_view secret) {
  TARVIK_TRY(check_credential_args(target, secret));
  if (user_name.size() > kMaxCredentialFileBytes / 2)
    return fail(IoError::from_errno(EINVAL, "The credential's user name is too long."));
  auto key = load_key(true);
  TARVIK_TRY(key);
  fs::path credentials = folder_ / "credentials";
  TARVIK_TRY(ensure_private_folder(credentials));
  auto sealed = seal_credential((*key)->view(), credential_key(target), user_name, secret);
  TARVIK_TRY(sealed);
  return write_file_atomically(credential_file(target), *sealed, 0600);
}

Result<bool, IoError> FileSecretStore::delete_credential(std::string_view target) {
  TARVIK_TRY(check_credential_args(target, {}));
  fs::path credentials = folder_ / "credentials";
  if (!entry_exists(folder_) || !entry_exists(credentials)) return false;
  TARVIK_TRY(ensure_private_folder(folder_));
  TARVIK_TRY(ensure_private_folder(credentials));
  fs::path file = credential_file(target);
  if (::unlink(file.c_str()) != 0) {
    if (errno == ENOENT) return false;
    return fail(IoError::from_errno(errno));
  }
  sync_folder(credentials);
  return true;
}

std::optional<fs::path> user_secret_folder(const KnownFolders& folders) {
  auto roaming = folders.roaming_app_data();
  if (!roaming || roaming->empty()) return std::nullopt;
  return *roaming / "tarvik-secrets";
}

// --- the fake ---

MemorySecretStore::MemorySecretStore() {
  std::string key = heap_string(kKeyBytes);
  if (!system_random(key.data(), key.size())) throw std::runtime_error("no system randomness");
  key_ = SecretBuffer(std::move(key));
}

void MemorySecretStore::set_failing(bool failing) {
  std::lock_guard l(mu_);
  failing_ = failing;
}

Result<std::string, IoError> MemorySecretStore::seal(std::string_view plain, std::string_view entropy) {
  std::lock_guard l(mu_);
  if (failing_) return fail(IoError::from_errno(EIO));
  return seal_with_key(key_.view(), kPurposeData, plain, entropy);
}

Result<SecretBuffer, IoError> MemorySecretStore::unseal(std::string_view sealed, std::string_view entropy) {
  std::lock_guard l(mu_);
  if (failing_) return fail(IoError::from_errno(EIO));
  return unseal_with_key(key_.view(), kPurposeData, sealed, entropy);
}

Result<std::optional<Credential>, IoError> MemorySecretStore::read_credential(std::string_view target) {
  TARVIK_TRY(check_credential_args(target, {}));
  std::lock_guard l(mu_);
  if (failing_) return fail(IoError::from_errno(EIO));
  auto it = credentials_.find(credential_key(target));
  if (it == credentials_.end()) return std::optional<Credential>();
  std::string copy = heap_string(it->second.secret.size());
  std::string_view stored = it->second.secret.view();
  std::copy(stored.begin(), stored.end(), copy.begin());
  return std::optional<Credential>(Credential{it->second.user_name, SecretBuffer(std::move(copy))});
}

Result<void, IoError> MemorySecretStore::write_credential(std::string_view target, std::string_view user_name,
                                                          std::string_view secret) {
  TARVIK_TRY(check_credential_args(target, secret));
  std::lock_guard l(mu_);
  if (failing_) return fail(IoError::from_errno(EIO));
  std::string copy = heap_string(secret.size());
  std::copy(secret.begin(), secret.end(), copy.begin());
  credentials_[credential_key(target)] = Credential{std::string(user_name), SecretBuffer(std::move(copy))};
  return {};
}

Result<bool, IoError> MemorySecretStore::delete_credential(std::string_view target) {
  TARVIK_TRY(check_credential_args(target, {}));
  std::lock_guard l(mu_);
  if (failing_) return fail(IoError::from_errno(EIO));
  return credentials_.erase(credential_key(target)) > 0;
}

}  // namespace tarvik
