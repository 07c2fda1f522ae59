#pragma once
// Files already proven against their SHA-1, remembered with size and modification time so an
// unchanged file is accepted on its stamp alone. Saved as "verified-files-v1" in the metadata
// folder: one line per file, "size modified sha1 path".
#include <cstdint>
#include <filesystem>
#include <string>
#include <string_view>
#include <unordered_map>

namespace tarvik {

__extension__ typedef unsigned __int128 FileTimeNanos;  // nanoseconds since 1970-01-01 UTC

struct VerifiedFile {
  FileTimeNanos modified = 0;
  std::uint64_t size = 0;
  std::string sha1;  // lower case
};

struct VerifiedFilesCache {
  std::unordered_map<std::string, VerifiedFile> entries;  // key: verified_files_key(path)
  bool changed = false;
};

inline constexpr const char* kVerifiedFilesName = "verified-files-v1";
inline constexpr std::size_t kVerifiedFilesMaxBytes = 64u * 1024 * 1024;

// Paths compare component by component.
std::string verified_files_key(const std::filesystem::path& path);

// Parses the file's text; lines that do not parse are skipped.
VerifiedFilesCache parse_verified_files(std::string_view text);
std::string format_verified_files(const VerifiedFilesCache& cache);

// Decimal text of a 128-bit value, and its parse ("+" allowed before the digits).
std::string file_time_to_text(FileTimeNanos v);

}  // namespace tarvik
