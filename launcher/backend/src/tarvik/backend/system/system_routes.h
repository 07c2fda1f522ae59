#pragma once
// Read-only facts the window polls: the supported game versions, whether the computer is fit
// to run the game, and where the launcher keeps its data (with a warning for a synced or
// network location).
#include <cstdint>
#include <filesystem>
#include <functional>
#include <optional>
#include <string>
#include <string_view>

#include "tarvik/json_io.h"
#include "tarvik/result.h"

namespace tarvik {

inline constexpr const char* kOneDriveWarning =
    "The launcher's data folder is inside OneDrive. Syncing can lock or roll back game files while you play: "
    "pause OneDrive while playing, or exclude this folder from sync.";
inline constexpr const char* kNetworkDriveWarning =
    "The launcher's data folder is on a network drive, which makes the game slow to start and can corrupt "
    "worlds. Use a folder on this PC.";

// [{"id": version, "tarvik": covered by the built-in client bundle}, ...] in table order.
Json list_game_versions();

// Where the system facts come from. TARVIK_MEMINFO and TARVIK_MOUNTINFO override the paths.
struct SystemSources {
  std::filesystem::path meminfo = "/proc/meminfo";
  std::filesystem::path mountinfo = "/proc/self/mountinfo";
  std::function<std::optional<std::uint64_t>(const std::filesystem::path&)> free_bytes;  // statvfs when empty
};
SystemSources system_sources_from_environment();

// {"checks": [Memory, Swap, Disk space]}; 500 when memory or disk figures cannot be read.
Result<Json> system_check(const std::filesystem::path& data_folder, const SystemSources& sources);

// "/" turned into "\", trailing "\" removed, ASCII letters lowered.
std::string normalize_path_text(std::string_view text);

using EnvironmentLookup = std::function<std::optional<std::string>(const char*)>;
// {"oneDrive", "network", "warning"} for the data folder; `mount_type` is the type of the mount
// holding the folder's canonical form.
Json data_folder_sync(const std::filesystem::path& data_folder, const EnvironmentLookup& env,
                      std::string_view mount_type);
bool is_network_mount_type(std::string_view type);

void register_system_handlers();

}  // namespace tarvik
