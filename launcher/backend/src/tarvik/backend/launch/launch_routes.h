#pragma once
// The routes that start, list and stop games: POST /launch and the join's start (both through
// serve_launch), GET /running, POST /instances/{id}/kill and GET /instances/{id}/crash/help.
#include <filesystem>
#include <optional>
#include <string>
#include <string_view>

#include "tarvik/backend/auth/account_store.h"
#include "tarvik/backend/launch/game_table.h"
#include "tarvik/json_io.h"
#include "tarvik/result.h"

namespace tarvik {

struct BackendState;

// Hands a parked game of the profile over when nothing it was started with has changed
// ({"instant": true, "starting": id}); otherwise ends any parked game and starts normally.
Result<Json> serve_launch(BackendState& state, std::string_view profile_id, std::optional<std::string> join_target,
                          std::optional<std::string> world, std::optional<ActiveAccount> account);

// Ends the first parked game of the table, whatever its profile.
Status stop_any_parked_game(GameProcessTable& table);

// False when the folder could not be resolved; true without a recorded fingerprint; else
// whether the options fingerprint is still the recorded one.
bool park_options_unchanged(const Result<std::filesystem::path>& profile_dir, const ParkedLaunch& park);

// GET /instances/{id}/crash/help: null without a crash in the last hour.
Result<Json> serve_crash_help(BackendState& state, std::string_view profile_id);

void register_launch_handlers();

}  // namespace tarvik
