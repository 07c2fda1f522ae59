#pragma once
// Repair of a profile's mods: fresh copies of the damaged or missing files that came from
// Modrinth are downloaded first and then put in place together; either all of them are
// replaced (the old ones kept in a backup folder) or nothing in the profile changes.
#include <filesystem>
#include <optional>
#include <string>
#include <vector>

#include "tarvik/backend/backend_state.h"
#include "tarvik/backend/content/modrinth_client.h"
#include "tarvik/json_io.h"
#include "tarvik/result.h"

namespace tarvik::content {

inline constexpr const char* kRepairGone = "Modrinth no longer has one of these mods, so nothing was changed.";
inline constexpr const char* kRepairUnexpected = "Modrinth sent unexpected data. Nothing was changed; try again.";
inline constexpr const char* kRepairNotPlaced =
    "The files couldn't all be put in place, so nothing was changed. Close anything using the profile's files and try "
    "again.";
inline constexpr const char* kTooManyFiles = "This profile has too many files to check.";

// One file of the installed-content list that is missing, damaged or changed.
struct CheckedFile {
  std::string relative;  // "mods/<name>", a turned-off file with its ".disabled"
  std::optional<std::string> version_id;
  std::string state;  // "missing", "damaged" or "changed"
};

// Compares the mods that installed-mods.json lists with the files in the mods folder: a
// missing file, or one whose digest Modrinth does not know as its recorded version.
Result<std::vector<CheckedFile>> check_profile_files(const std::filesystem::path& profile_dir,
                                                     const ModrinthContentClient* client);
// [{file, problem, fixable}] of the checked files.
Json summarise_file_check(const std::vector<CheckedFile>& files);

// POST repair: {repaired, left, kept}.
Result<Json> repair_profile_mods(BackendState& state, const std::string& profile_id);

}  // namespace tarvik::content
