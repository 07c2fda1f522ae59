#pragma once
// The current user's secrets: sealing byte strings so that only this user can open them
// again (the game account tokens kept in account.json), and named credentials that hold one
// secret each (the service sign-in tokens).
//
// The file store seals with AES-256-GCM under a 32-byte key of the user's own, kept in a
// file of mode 0600 in a folder of mode 0700 ("tarvik-secrets" in the roaming application
// data folder). The key is made from system randomness on first use. A key file that is a
// link, is not a plain file of exactly 32 bytes, is not owned by the user or can be read or
// written by anyone else is refused, as is a folder that is a link, not owned by the user or
// writable by anyone else. Each credential is one sealed file (mode 0600) named after the
// SHA-256 of its target name, with the target name bound into the seal.
//
// Sealed form: version byte 1, a random 12-byte nonce, the ciphertext, the 16-byte tag. The
// version byte, a purpose byte and the caller's entropy are authenticated with it, so a blob
// opens only with the same entropy, and a credential file only under its own name. Any
// change to a blob makes unsealing fail as a whole; no partial plain text is returned.
#include <filesystem>
#include <map>
#include <mutex>
#include <optional>
#include <string>
#include <string_view>

#include "tarvik/io_error.h"
#include "tarvik/result.h"
#include "tarvik/secret.h"

namespace tarvik {

class KnownFolders;

struct Credential {
  std::string user_name;
  SecretBuffer secret;
};

class SecretStore {
 public:
  virtual ~SecretStore() = default;

  // Seals `plain` for the current user; the same `entropy` is needed to unseal. The sealed
  // bytes are not secret. EINVAL when either is longer than 4,294,967,295 bytes.
  virtual Result<std::string, IoError> seal(std::string_view plain, std::string_view entropy) = 0;
  // The plain bytes of a sealed blob. EBADMSG when the blob is damaged, was sealed under
  // another key or with other entropy.
  virtual Result<SecretBuffer, IoError> unseal(std::string_view sealed, std::string_view entropy) = 0;

  // Credentials by target name (names match without regard to case). Reading a missing one
  // gives nothing, deleting one answers whether it was there. A secret may hold up to 2,560
  // bytes (EINVAL beyond); an empty target name is EINVAL.
  virtual Result<std::optional<Credential>, IoError> read_credential(std::string_view target) = 0;
  virtual Result<void, IoError> write_credential(std::string_view target, std::string_view user_name,
                                                 std::string_view secret) = 0;
  virtual Result<bool, IoError> delete_credential(std::string_view target) = 0;
};

inline constexpr std::size_t kMaxCredentialSecretBytes = 2560;

class FileSecretStore final : public SecretStore {
 public:
  // `folder` holds the key file and the credentials; it and the key are made on the first
  // seal or credential write. Reads never create anything.
  explicit FileSecretStore(std::filesystem::path folder);

  Result<std::string, IoError> seal(std::string_view plain, std::string_view entropy) override;
  Result<SecretBuffer, IoError> unseal(std::string_view sealed, std::string_view entropy) override;
  Result<std::optional<Credential>, IoError> read_credential(std::string_view target) override;
  Result<void, IoError> write_credential(std::string_view target, std::string_view user_name,
                                         std::string_view secret) override;
  Result<bool, IoError> delete_credential(std::string_view target) override;

  const std::filesystem::path& folder() const { return folder_; }
  std::filesystem::path key_file() const { return folder_ / "user.key"; }
  std::filesystem::path credential_file(std::string_view target) const;

 private:
  // The user's key; nothing when there is none yet and `create` is false.
  Result<std::optional<SecretBuffer>, IoError> load_key(bool create);

  std::filesystem::path folder_;
};

// "tarvik-secrets" in the roaming application data folder; absent when that cannot be had.
std::optional<std::filesystem::path> user_secret_folder(const KnownFolders& folders);

// For tests: seals under a random key that lives as long as the object, keeps credentials
// in memory. `set_failing(true)` makes every operation fail with EIO until switched off.
class MemorySecretStore final : public SecretStore {
 public:
  MemorySecretStore();

  Result<std::string, IoError> seal(std::string_view plain, std::string_view entropy) override;
  Result<SecretBuffer, IoError> unseal(std::string_view sealed, std::string_view entropy) override;
  Result<std::optional<Credential>, IoError> read_credential(std::string_view target) override;
  Result<void, IoError> write_credential(std::string_view target, std::string_view user_name,
                                         std::string_view secret) override;
  Result<bool, IoError> delete_credential(std::string_view target) override;

  void set_failing(bool failing);

 private:
  std::mutex mu_;
  SecretBuffer key_;
  std::map<std::string, Credential> credentials_;
  bool failing_ = false;
};

}  // namespace tarvik
