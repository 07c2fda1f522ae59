#pragma once
// Message digests (OpenSSL): whole buffers, streams and files.
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace tarvik {

enum class DigestKind { Sha1, Sha256, Sha512, Md5 };

class Digest {
 public:
  explicit Digest(DigestKind kind);
  ~Digest();
  Digest(const Digest&) = delete;
  Digest& operator=(const Digest&) = delete;
  void update(const void* data, std::size_t n);
  void update(std::string_view s) { update(s.data(), s.size()); }
  std::vector<unsigned char> finish();
  std::string finish_hex();

 private:
  struct Impl;
  std::unique_ptr<Impl> impl_;
};

std::vector<unsigned char> digest_bytes(DigestKind kind, std::string_view data);
std::string digest_hex(DigestKind kind, std::string_view data);
inline std::string sha1_hex(std::string_view d) { return digest_hex(DigestKind::Sha1, d); }
inline std::string sha256_hex(std::string_view d) { return digest_hex(DigestKind::Sha256, d); }
inline std::string sha512_hex(std::string_view d) { return digest_hex(DigestKind::Sha512, d); }
inline std::string md5_hex(std::string_view d) { return digest_hex(DigestKind::Md5, d); }
std::vector<unsigned char> sha256_digest(std::string_view data);

// Digest of an open file descriptor read to its end (8 KiB blocks, EINTR repeated).
std::optional<std::string> digest_fd_hex(DigestKind kind, int fd);

}  // namespace tarvik
