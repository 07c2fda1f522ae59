#pragma once
// DELETE /instances/{id}: removes a stopped profile's folder for good. No backup is kept and
// nothing goes to a bin; the user interface asks first, and a backup is its own route.
#include <string_view>

#include "tarvik/backend/backend_state.h"
#include "tarvik/json_io.h"
#include "tarvik/result.h"

namespace tarvik {

inline constexpr const char* kStopBeforeDeleting = "Stop Minecraft before deleting this profile.";
inline constexpr const char* kGameStateUnavailable = "Game process state is unavailable.";

// Refuses while the profile has a running or starting game or a job's busy mark, then removes
// the folder under the profiles lock. Answers {"deleted": id}.
Result<Json> delete_profile(BackendState& state, std::string_view profile_id);

// The removal alone (the restore of a backup uses it for a profile whose restore failed);
// takes the profiles lock itself. Answers {"deleted": id}.
Result<Json> remove_profile_folder(BackendState& state, std::string_view profile_id);

}  // namespace tarvik
