#pragma once
// Changes held while a profile's game ran (mod switches, mod updates, downloaded content),
// applied by the launch thread once the run has ended, with one "after-close" event.
#include <string_view>

#include "tarvik/backend/backend_state.h"

namespace tarvik {

inline constexpr const char* kInvalidHeldChange = "Invalid change for the running game.";

// Takes the profile's after-close file away and applies its entries in order. Publishes
// {"type": "after-close", "instanceId", "applied", "error"} when something was applied or failed.
void apply_changes_after_close(BackendState& state, std::string_view profile_id);

}  // namespace tarvik
