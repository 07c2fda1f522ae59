#pragma once
// The one way from a profile identifier to its folder under `instances`.
#include <filesystem>
#include <string_view>

#include "tarvik/json_io.h"
#include "tarvik/result.h"

namespace tarvik {

inline constexpr const char* kProfileNotFound = "Profile not found.";
inline constexpr const char* kVersionChangePending = "A version change needs recovery. Refresh Library before launching.";

// The profile folder when the identifier is canonical, nothing on the way is a link or of the
// wrong kind, the folder exists, no version change waits for recovery and instance.json
// belongs to this identifier. Reads only.
Result<std::filesystem::path> resolve_profile_dir(const std::filesystem::path& home, std::string_view profile_id);
// The same checks, also handing back the checked document when `document` is given.
Result<std::filesystem::path> resolve_profile_dir(const std::filesystem::path& home, std::string_view profile_id,
                                                  Json* document);

// The same checks with the `instances` folder already open as `instances_fd` (the listing
// resolves many profiles and keeps the folder open).
Result<std::filesystem::path> resolve_profile_dir_at(int instances_fd, const std::filesystem::path& instances,
                                                     std::string_view profile_id, Json* document);

// The checks that follow once the profile folder itself is open as `profile_fd` (a real
// folder, not a link): no version change waits and instance.json belongs to the identifier.
Status check_profile_folder_at(int profile_fd, std::string_view profile_id, Json* document);
// Whether a version change record waits in the open profile folder; a link or a folder at
// the record's name is refused.
Result<bool> version_change_pending(int profile_fd);
// The last of those checks alone, for a caller that already knows no version change waits:
// instance.json read from the open folder and matched against the identifier.
Status read_profile_document_in(int profile_fd, std::string_view profile_id, Json* document);

// Finishes or undoes an interrupted change of game version (version_recovery.h). Without a
// record it changes nothing. A profile whose record is still present after a failed recovery
// stays blocked for resolve_profile_dir.
Status recover_version_change(const std::filesystem::path& profile_dir, std::string_view profile_id);
// The same with the profile folder open as `profile_fd`.
Status recover_version_change_at(int profile_fd, const std::filesystem::path& profile_dir, std::string_view profile_id);

}  // namespace tarvik
