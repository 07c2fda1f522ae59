#pragma once
// Game version texts: ordering, numeric parts and pre-release suffixes, plus the small text
// helpers that mod, pack and settings code share.
#include <compare>
#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace tarvik {

std::vector<std::uint64_t> split_version_parts(std::string_view version);
std::optional<std::string> pre_release_suffix(std::string_view version);
std::strong_ordering compare_game_versions(std::string_view a, std::string_view b);

// Removes every trailing ".disabled".
std::string strip_disabled_suffix(std::string_view name);
// "34" for (34, 0) and (34, 4294967295), else "69.1".
std::string format_pack_format(std::uint32_t major, std::uint32_t minor);
// Removes all leading and trailing double quotes.
std::string trim_double_quotes(std::string_view s);
// A path or file name as text; malformed UTF-8 becomes U+FFFD.
std::string os_string_to_text(const std::filesystem::path& p);

}  // namespace tarvik
