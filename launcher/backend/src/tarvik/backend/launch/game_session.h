#pragma once
// The body of the "tarvik-game" thread: the launch run of one start and the watch over its game.
#include "tarvik/backend/launch/game_start.h"

namespace tarvik {

// Runs the launch of the request and ends it: the profile's slot leaves the table (only this
// very slot) and the profile's events are let through again.
void run_game_session(GameStartRequest request);

}  // namespace tarvik
