#pragma once
// A resource or data pack's pack.mcmeta judged against the game's pack format, and the game's
// own resource pack format and data version read from its client archive (with a table of
// known versions as fallback). Plain functions without state.
#include <compare>
#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <variant>

#include "tarvik/json_io.h"
#include "tarvik/result.h"

namespace tarvik::packs {

inline constexpr std::uint32_t kLastOldSyntaxFormat = 64;
inline constexpr std::uint32_t kUnknownGameFormat = 65;
inline constexpr std::uint32_t kLowestDualPackFormat = 15;
inline constexpr std::size_t kMaxPackMcmetaBytes = 1024 * 1024;
inline constexpr std::size_t kMaxVersionJsonBytes = 64 * 1024;

struct PackFormat {
  std::uint32_t major = 0;
  std::uint32_t minor = 0;
  friend auto operator<=>(const PackFormat&, const PackFormat&) = default;
};

struct PackFormatRange {
  PackFormat min;
  PackFormat max;
  friend bool operator==(const PackFormatRange&, const PackFormatRange&) = default;
};

struct PackReadable {
  PackFormatRange range;
  bool overlays_ok = true;
  friend bool operator==(const PackReadable&, const PackReadable&) = default;
};
// A valid range written in a syntax that games of format 65 and later no longer read.
struct PackNeedsRepair {
  std::uint32_t min_major = 0;
  std::uint32_t max_major = 0;
  friend bool operator==(const PackNeedsRepair&, const PackNeedsRepair&) = default;
};
struct PackBroken {
  std::string message;
  friend bool operator==(const PackBroken&, const PackBroken&) = default;
};
using PackMcmetaCheck = std::variant<PackReadable, PackNeedsRepair, PackBroken>;

// The bytes of a pack folder's or pack archive's pack.mcmeta. Missing, oversized (over 1 MiB)
// or not inside a readable archive: empty bytes. A link or a wrong kind of entry at the pack
// or at its pack.mcmeta, or a file that cannot be opened: 500.
Result<std::string> read_pack_mcmeta_file(const std::filesystem::path& pack);

// Judges pack.mcmeta for a game of resource format `game_major` (none found: the rules of 65).
PackMcmetaCheck parse_pack_mcmeta(std::string_view bytes, std::optional<std::uint32_t> game_major);

// n, [n], [a, b] with b >= a, or {min_inclusive, max_inclusive}; every number below 2^32.
std::optional<std::pair<std::uint32_t, std::uint32_t>> read_format_range(const Json& value);
// An overlay entry's (min major, max major), from min_format/max_format or else from formats.
std::optional<std::pair<std::uint32_t, std::uint32_t>> format_range_value(const Json& entry);
// Whether the overlay entries are written so that a game of format `game_major` reads them.
bool read_pack_overlays(const Json& document, std::uint32_t game_major);

// The resource pack format of a game version: the client archive's version.json under
// gamedata/versions/<version>/client.jar, else the built-in table.
std::optional<PackFormat> game_pack_format(const std::filesystem::path& home, std::string_view game_version);
// The game version's data version (world_version of its version.json); no table.
std::optional<std::uint64_t> game_world_version(const std::filesystem::path& home, std::string_view game_version);

}  // namespace tarvik::packs
