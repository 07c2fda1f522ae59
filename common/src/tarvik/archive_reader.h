#pragma once
// A bounded reader for ZIP archives that come from outside (mod jars, packs, the game's client
// archive): it reads only the tail, the central directory and the entries the caller accepts,
// and refuses whatever would take more than fixed amounts of memory. Failures are whole
// sentences; callers that only need "present or not" treat any of them as absent.
#include <sys/stat.h>

#include <cstdint>
#include <filesystem>
#include <functional>
#include <string>
#include <string_view>
#include <vector>

#include "tarvik/result.h"

namespace tarvik {

inline constexpr std::uint64_t kMaxArchiveBytes = 536'870'912;
inline constexpr std::uint64_t kMaxArchiveEntryBytes = 4'194'304;
inline constexpr std::uint64_t kMaxArchiveTotalBytes = 67'108'864;

inline constexpr const char* kArchiveUnsafeSource = "An unsafe texture source was refused.";
inline constexpr const char* kArchiveTooLarge = "Minecraft archive is too large.";
inline constexpr const char* kArchiveUnreadable = "Could not read Minecraft textures.";
inline constexpr const char* kArchiveUnsupported = "Unsupported Minecraft archive.";
inline constexpr const char* kArchiveMalformed = "The texture project is invalid.";
inline constexpr const char* kArchiveBadEntry = "Invalid Minecraft asset archive.";
inline constexpr const char* kArchiveChecksum = "A Minecraft asset checksum did not match.";

struct ArchiveEntry {
  std::string name;  // UTF-8, malformed sequences replaced by U+FFFD
  std::string data;  // uncompressed content
};

using ArchiveAccept = std::function<bool(std::string_view name)>;

// The path itself (links not followed) must be a regular file; its metadata, or the unsafe
// source sentence.
Result<struct ::stat, std::string> check_archive_source(const std::filesystem::path& path);

// The entries `accept` takes, in central directory order. Every failure ends the whole read.
Result<std::vector<ArchiveEntry>, std::string> read_archive_entries(const std::filesystem::path& path,
                                                                    const ArchiveAccept& accept);

// The entry whose name equals `name` byte for byte: a list of one, or empty when the archive
// lacks it.
Result<std::vector<ArchiveEntry>, std::string> read_named_archive_entry(const std::filesystem::path& path,
                                                                        std::string_view name);

}  // namespace tarvik
