#pragma once
// The player identity of an offline game: a name of 3 to 16 ASCII letters, digits or "_", and
// the fixed name-based UUID the game itself derives from it.
#include <string>
#include <string_view>

namespace tarvik {

// 3 to 16 characters, each an ASCII letter, digit or "_".
bool is_valid_offline_name(std::string_view name);

// MD5 of "OfflinePlayer:" + name as a version 3 UUID with the RFC 4122 variant, written as 32
// lower-case hexadecimal digits without hyphens.
std::string offline_player_uuid(std::string_view name);

}  // namespace tarvik
