#pragma once
// GET /instances: every profile's document with the members the Library and Home pages show.
#include "tarvik/backend/backend_state.h"
#include "tarvik/json_io.h"
#include "tarvik/result.h"

namespace tarvik {

Result<Json> list_profiles(BackendState& state);
// Oldest first by createdAtEpochMillis (non-negative integers; anything else counts as 0), stable.
void sort_profile_list(std::vector<Json>& items);

}  // namespace tarvik
