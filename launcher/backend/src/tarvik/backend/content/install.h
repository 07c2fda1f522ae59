#pragma once
// Installing a file from Modrinth into a profile: the destination folder of its kind, the
// checked download, the placement that moves older copies of the same mod into the profile's
// trash, and the installed-content list `installed-mods.json`. Also turning a mod on or off.
#include <filesystem>
#include <mutex>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "tarvik/backend/backend_state.h"
#include "tarvik/backend/content/content_download.h"
#include "tarvik/backend/content/live_change.h"
#include "tarvik/json_io.h"
#include "tarvik/result.h"

namespace tarvik::content {

inline constexpr std::uint64_t kMaxContentFileBytes = 512ull * 1024 * 1024;
inline constexpr std::uint64_t kMaxInstalledListBytes = 4ull * 1024 * 1024;
inline constexpr const char* kReplacedInUse = "The copy it replaces is in use. Close Minecraft and install it again.";

// A content file name: 1 to 200 bytes, no leading ".", no trailing blank or ".", no control
// character or any of \ / : * ? " < > |, and no device name before the first ".".
bool is_valid_content_file_name(std::string_view name);

// Serialises the read-change-write cycles of one profile's small content documents
// (installed-mods.json, update-holds.json) within this process.
std::unique_lock<std::mutex> lock_profile_content(const std::filesystem::path& profile_dir);

// The elements of installed-mods.json (an empty list when the file is missing); nothing when
// it is unreadable, over 4 MiB or not an array.
std::optional<std::vector<OrderedJson>> read_installed_content(const std::filesystem::path& profile_dir);

Result<std::filesystem::path> content_install_folder(const BackendState& state, std::string_view profile_id,
                                                     std::string_view type, const std::optional<std::string>& world);

// Downloads the file the body names into `destination` and places it; the reply is
// {bytes, file, replaced}.
Result<Json> download_content_file(const BackendState& state, std::string_view profile_id, const Json& body,
                                   const std::filesystem::path& destination);

// Moves the downloaded file into place, older copies of the same mod into the trash, and
// records mods in installed-mods.json. Answers the names that went to the trash.
Result<std::vector<std::string>> place_content_file(const std::filesystem::path& profile_dir,
                                                    const std::filesystem::path& destination, TempFile file,
                                                    std::string_view file_name, std::string_view type,
                                                    const Json& body);

// The install request of a route or of the after-close replay.
Result<Json> install_downloaded_content(const BackendState& state, std::string_view profile_id, const Json& body);

// Renames X.jar <-> X.jar.disabled in the profile's mods folder; answers the name after.
Result<std::string> toggle_mod_file(const std::filesystem::path& profile_dir, std::string_view file, bool enabled);

}  // namespace tarvik::content
