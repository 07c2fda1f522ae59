#pragma once
// Paths inside the data folder built from names that come from outside metadata (library
// coordinates, artifact paths, asset names, version ids, downloaded file names). A name that
// passes here stays inside its base folder, is never a device name on any system a profile
// may be copied to, and never leads through a link.
#include <filesystem>
#include <string_view>

#include "tarvik/io_error.h"
#include "tarvik/result.h"
#include "tarvik/unique_fd.h"

namespace tarvik {

// The fixed error texts of game preparation.
inline constexpr const char* kPrepCancelled = "Game preparation was cancelled.";
inline constexpr const char* kPrepInvalid = "Game metadata, profile options, or local files are invalid.";
inline constexpr const char* kPrepChecksum = "A game file checksum did not match.";
inline constexpr const char* kPrepUnreadable = "The saved document could not be read.";
inline constexpr const char* kPrepUnavailable = "Game files could not be retrieved from the selected service.";

inline BackendError prep_cancelled() { return backend_error(409, kPrepCancelled); }
inline BackendError prep_invalid() { return backend_error(422, kPrepInvalid); }
inline BackendError prep_checksum() { return backend_error(422, kPrepChecksum); }
inline BackendError prep_unreadable() { return backend_error(500, kPrepUnreadable); }
inline BackendError prep_unavailable() { return backend_error(502, kPrepUnavailable); }

// 1 to 240 bytes of ASCII letters, digits, space, "+", "-", ".", "@", "_"; not "." or "..";
// not ending in a space or dot; the part before the first dot is no device name (CON, PRN,
// AUX, NUL, COM0-9, LPT0-9, any case).
bool is_safe_path_component(std::string_view name);

// Joins a "/"-separated relative path onto `base` one checked name at a time, creating the
// folders on the way (and the last name too when `last_is_folder`). Refused names: 422; a link,
// a wrong kind of entry or a failed creation: 500.
Result<std::filesystem::path> gamedata_subdir(const std::filesystem::path& base, std::string_view relative,
                                              bool last_is_folder);

// Opens a file for reading without following a link; a folder or link is refused. Every
// failure is 500 "The saved document could not be read.".
Result<UniqueFd> open_regular_file(const std::filesystem::path& path);

}  // namespace tarvik
