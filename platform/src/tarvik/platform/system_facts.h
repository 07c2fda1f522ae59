#pragma once
// Memory, swap, free disk space and the mount table, each from a source that tests can replace:
// the memory figures come from /proc/meminfo text, the mount table from mountinfo text.
#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>
#include <string_view>

namespace tarvik {

struct MeminfoFigures {
  std::uint64_t available = 0;   // bytes; 0 when the line is missing
  std::uint64_t swap_total = 0;  // bytes
  std::uint64_t swap_free = 0;   // bytes
};
// The "MemAvailable", "SwapTotal" and "SwapFree" lines (kB) of /proc/meminfo text.
MeminfoFigures parse_meminfo(std::string_view text);

// Whole-file reads; nothing when the file cannot be read.
std::optional<std::string> read_small_text_file(const std::filesystem::path& path);

// Bytes an unprivileged user may still write on the volume holding `path` (statvfs), or nothing.
std::optional<std::uint64_t> volume_free_bytes(const std::filesystem::path& path);

// The file system type of the mount that holds `path` (the longest mount point that is a prefix
// of it) in mountinfo text; empty when no mount matches.
std::string mount_type_of(std::string_view mountinfo, const std::filesystem::path& path);

}  // namespace tarvik
