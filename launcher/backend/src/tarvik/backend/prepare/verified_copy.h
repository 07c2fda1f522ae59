#pragma once
// The verified copy of a profile's mods: at each start the files of "mods" are sealed in a
// manifest (size, time, SHA-256) with a content-addressed copy of each distinct content, so
// that changes made while the game runs can be told apart and sealed files put back. Files the
// launcher itself puts into the running game are recorded as allowed.
#include <cstdint>
#include <filesystem>
#include <map>
#include <optional>
#include <string>
#include <string_view>

#include "tarvik/backend/game/integrity_files.h"
#include "tarvik/backend/game/verified_files.h"
#include "tarvik/result.h"

namespace tarvik {

// Blobs are made only while the running total of sealed sizes stays within this.
inline constexpr std::uint64_t kVerifiedCopyBlobBudget = 8589934592ull;

struct SealedFile {
  FileTimeNanos modified = 0;  // last-write time, nanoseconds since 1970 (0 before)
  std::string sha;             // SHA-256, lower-case hexadecimal
  std::uint64_t len = 0;
};
using SealedFiles = std::map<std::string, SealedFile>;  // by file name in "mods"

struct ManifestCheck {
  std::string name;
  std::string sha;
  std::uint64_t len = 0;
  std::optional<std::string> found;  // filled in by the verification
};
using ManifestMap = std::map<std::string, ManifestCheck>;

Result<SealedFiles> snapshot_verified_copy(const std::filesystem::path& home, std::string_view profile_id,
                                           std::uint64_t blob_budget = kVerifiedCopyBlobBudget);
Status record_live_allowed(const std::filesystem::path& home, std::string_view profile_id, std::string_view file_name,
                           const std::filesystem::path& file);
Result<std::filesystem::path> tampered_file_path(const std::filesystem::path& home, std::string_view profile_id);
ManifestMap build_manifest_map(const SealedFiles& sealed);

// SHA-256 of a regular file opened without following a link.
Result<std::string> hash_regular_file_sha256(const std::filesystem::path& path);

}  // namespace tarvik
