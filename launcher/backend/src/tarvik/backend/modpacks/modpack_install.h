#pragma once
// A Modrinth modpack becomes a new profile: from a project on Modrinth or from a .mrpack file.
// The profile is built in a hidden ".import-" folder under "instances" and appears, complete,
// by one rename; progress goes out as "modpack" events.
#include <filesystem>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "tarvik/backend/content/modrinth_client.h"
#include "tarvik/backend/event_queue.h"
#include "tarvik/json_io.h"
#include "tarvik/result.h"

namespace tarvik::modpacks {

inline constexpr const char* kPackDownloadFailed = "Could not download the modpack. Try again.";
inline constexpr std::size_t kMaxVersionListBytes = 8 * 1024 * 1024;

// POST /modpacks: {projectId, name} -> {created, name}.
Result<Json> install_modpack_from_project(const std::filesystem::path& home, std::string_view project_id,
                                          std::string_view name, BackendEventQueue& events);
// POST /modpacks/file: {path, name?} -> {created, name}. The file is only read.
Result<Json> import_modpack_file(const std::filesystem::path& home, std::string_view path,
                                 const std::optional<std::string>& name, BackendEventQueue& events);

// The project's versions in Modrinth's order; empty when Modrinth does not know the project.
Result<std::vector<Json>> fetch_modpack_versions(const content::ModrinthContentClient& client,
                                                 std::string_view project_id);
// Built for Fabric and a game version the launcher supports.
bool modpack_loader_filter(const Json& version);
// The first suitable release, else the first suitable version of any channel.
std::optional<Json> pick_modpack_version(const Json& versions);
// The file marked primary, else the first; nothing for an empty or missing list.
std::optional<Json> read_primary_file(const Json& version);

}  // namespace tarvik::modpacks
