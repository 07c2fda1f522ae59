#include "tarvik/digest.h"

#include <openssl/evp.h>
#include <unistd.h>

#include <cerrno>
#include <stdexcept>

#include "tarvik/random.h"

namespace tarvik {

struct Digest::Impl {
  EVP_MD_CTX* ctx = nullptr;
};

static const EVP_MD* md_of(DigestKind k) {
  switch (k) {
    case DigestKind::Sha1: return EVP_sha1();
    case DigestKind::Sha256: return EVP_sha256();
    case DigestKind::Sha512: return EVP_sha512();
    case DigestKind::Md5: return EVP_md5();
  }
  return EVP_sha256();
}

Digest::Digest(DigestKind kind) : impl_(std::make_unique<Impl>()) {
  impl_->ctx = EVP_MD_CTX_new();
  if (!impl_->ctx || EVP_DigestInit_ex(impl_->ctx, md_of(kind), nullptr) != 1)
    throw std::runtime_error("digest unavailable");
}

Digest::~Digest() { EVP_MD_CTX_free(impl_->ctx); }

void Digest::update(const void* data, std::size_t n) { EVP_DigestUpdate(impl_->ctx, data, n); }

std::vector<unsigned char> Digest::finish() {
  unsigned char out[EVP_MAX_MD_SIZE];
  unsigned int len = 0;
  EVP_DigestFinal_ex(impl_->ctx, out, &len);
  return {out, out + len};
}

std::string Digest::finish_hex() { return to_hex(finish()); }

std::vector<unsigned char> digest_bytes(DigestKind kind, std::string_view data) {
  Digest d(kind);
  d.update(data);
  return d.finish();
}

std::string digest_hex(DigestKind kind, std::string_view data) { return to_hex(digest_bytes(kind, data)); }

std::vector<unsigned char> sha256_digest(std::string_view data) { return digest_bytes(DigestKind::Sha256, data); }

std::optional<std::string> digest_fd_hex(DigestKind kind, int fd) {
  Digest d(kind);
  char buf[8192];
  for (;;) {
    ssize_t n = ::read(fd, buf, sizeof buf);
    if (n < 0) {
      if (errno == EINTR) continue;
      return std::nullopt;
    }
    if (n == 0) break;
    d.update(buf, static_cast<std::size_t>(n));
  }
  return d.finish_hex();
}

}  // namespace tarvik
