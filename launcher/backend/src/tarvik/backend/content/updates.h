#pragma once
// Mod updates of a profile: the check of its mods, resource packs and shader packs against
// Modrinth, the update list with hold marks, the holds themselves, and applying updates with
// a backup of every replaced file.
#include <filesystem>
#include <optional>
#include <set>
#include <string>
#include <string_view>
#include <vector>

#include "tarvik/backend/backend_state.h"
#include "tarvik/backend/content/content_download.h"
#include "tarvik/backend/content/modrinth_client.h"
#include "tarvik/json_io.h"
#include "tarvik/result.h"

namespace tarvik::content {

inline constexpr const char* kInvalidUpdateRequest = "Invalid mod update request.";
inline constexpr const char* kVersionNotOffered = "That version isn't one Modrinth offers for this profile any more.";
inline constexpr const char* kNoUpdateNow = "That file has no update now.";
inline constexpr const char* kNewFileNotPlaced = "The new file couldn't be put in place, so the old one was kept.";
inline constexpr std::size_t kMaxNewerVersions = 25;

struct ModUpdateItem {
  std::string file;  // as listed, ".disabled" included
  std::string kind;  // "mod", "resourcepack" or "shader"
  Json installed;
  std::vector<Json> newer;  // newest first
  std::optional<Json> recommended;
};

struct ModUpdateScan {
  std::vector<ModUpdateItem> items;
  std::size_t files_hashed = 0;
};

// The update check; `filter` limits it to files of those listed names.
Result<ModUpdateScan> scan_mod_updates(const BackendState& state, std::string_view profile_id,
                                       ModrinthContentClient& client,
                                       const std::optional<std::set<std::string>>& filter);

// The held project identifiers of a profile (empty when the file is missing or unreadable).
std::set<std::string> read_update_holds(const std::filesystem::path& profile_dir);
// Sets or clears one hold: {project, held} -> {project, held, holds}.
Result<Json> save_update_holds(const BackendState& state, std::string_view profile_id, const Json& body);

// GET mod-updates: {checked, updates}.
Result<Json> list_mod_updates(BackendState& state, std::string_view profile_id);

// Moves the old file into `backup`, the temporary file onto `new_path`; puts the old file back
// when the new one cannot be placed.
Status update_content_file(const std::filesystem::path& old_path, TempFile file, const std::filesystem::path& new_path,
                           const std::filesystem::path& backup);

// POST mod-updates of a stopped profile: {updated, failed, backup}.
Result<Json> install_mod_updates(BackendState& state, std::string_view profile_id, const Json& body,
                                 ModrinthContentClient& client);
Result<Json> apply_mod_updates(BackendState& state, std::string_view profile_id, const Json& body);

}  // namespace tarvik::content
