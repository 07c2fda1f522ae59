#pragma once
// A file dropped onto the window, copied into the right folder of a profile, and the removal of
// one installed content file.
#include <filesystem>
#include <optional>
#include <string>
#include <string_view>

#include "tarvik/backend/backend_state.h"
#include "tarvik/json_io.h"
#include "tarvik/result.h"

namespace tarvik::content {

inline constexpr const char* kInvalidContentFile = "Invalid content download, filename or checksum.";
inline constexpr const char* kNotContentFile = "That file isn't a mod, resource pack, shader pack or data pack.";
inline constexpr const char* kDataPackNeedsWorld =
    "Data packs go in a world: open the profile's Data packs tab, pick a world and drop it there.";
inline constexpr const char* kContentNotFound = "Installed content was not found.";
inline constexpr const char* kDroppedReplaceInUse = "The file it replaces is in use. Close Minecraft and drop it again.";
inline constexpr const char* kModsLockedWhileLive =
    "Mods can't change while the game is running. Close Minecraft and drop it again.";

// "mod", "shader", "resourcepack", "datapack" from the name and, for a ZIP, its entry names.
std::optional<std::string> detect_content_kind(const std::filesystem::path& path);

// The body {path, world?, onExists?}: {file, type, bytes, replaced}, or {exists, type} when the
// name is taken and no choice was given.
Result<Json> install_local_file(const BackendState& state, std::string_view profile_id, const Json& body);

// {deleted: name}.
Result<Json> delete_content_item(const BackendState& state, std::string_view profile_id, std::string_view kind,
                                 std::string_view file_name);

void register_local_install_handlers();

}  // namespace tarvik::content
