#pragma once
// Putting a profile's mods back to its verified copy: mods the copy does not account for go to
// a quarantine folder, missing ones come back from the copy's blobs, and the tampered mark goes.
#include <string_view>

#include "tarvik/backend/backend_state.h"
#include "tarvik/clock.h"
#include "tarvik/json_io.h"
#include "tarvik/result.h"

namespace tarvik {

inline constexpr const char* kNoVerifiedCopy = "There is no verified version of this profile to restore.";

// {"quarantined": [...], "restored": [...], "folder": path or null}.
Result<Json> verify_profile_copy(BackendState& state, std::string_view profile_id, Clock& clock = default_clock());

void register_profile_restore_handlers();

}  // namespace tarvik
