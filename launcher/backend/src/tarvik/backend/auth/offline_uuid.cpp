#include "tarvik/backend/auth/offline_uuid.h"

#include "tarvik/digest.h"
#include "tarvik/random.h"

namespace tarvik {

bool is_valid_offline_name(std::string_view name) {
  if (name.size() < 3 || name.size() > 16) return false;
  for (char c : name) {
    const bool ok = (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '_';
    if (!ok) return false;
  }
  return true;
}

std::string offline_player_uuid(std::string_view name) {
  auto bytes = digest_bytes(DigestKind::Md5, "OfflinePlayer:" + std::string(name));
  bytes[6] = static_cast<unsigned char>((bytes[6] & 0x0f) | 0x30);
  bytes[8] = static_cast<unsigned char>((bytes[8] & 0x3f) | 0x80);
  return to_hex(bytes);
}

}  // namespace tarvik
