#pragma once
// The request channel to a running game, reachable from code that also needs the content
// install declarations.
#include <filesystem>

#include "tarvik/json_io.h"
#include "tarvik/result.h"

namespace tarvik::content {

// Hands `change` to the game and waits for its answer (see record_live_change).
Result<Json> send_live_request(const std::filesystem::path& profile_dir, Json change);

}  // namespace tarvik::content
