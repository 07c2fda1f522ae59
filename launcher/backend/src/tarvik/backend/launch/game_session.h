#pragma once
// The body of the "tarvik-game" thread: the launch run of one start and the watch over its game.
#include <chrono>
#include <functional>

#include "tarvik/backend/launch/game_start.h"
#include "tarvik/backend/launch/launch_command.h"
#include "tarvik/backend/launch/preparation_phases.h"
#include "tarvik/clock.h"

namespace tarvik {

class SignInClient;

inline constexpr std::chrono::milliseconds kGameWatchPause{200};
inline constexpr const char* kSharedOptionsNotSaved = "Tarvik could not save this game's changes to the shared settings.";

// What a launch run reaches outside the back end's state; tests point it at loopback services.
struct LaunchRunEnvironment {
  PreparationEnvironment preparation;
  // Builds the services of one run (the launcher folder, the environment, the process registry).
  std::function<LaunchServices()> services = LaunchServices::from_this_process;
  SignInClient* sign_in = nullptr;  // the back end's own when empty
  Clock* clock = &default_clock();
  std::chrono::milliseconds watch_pause = kGameWatchPause;
};

// The launch run of the request, its game watched to the end, then the thread's bookkeeping:
// held changes applied, the slot taken out of the table (only this very slot), the profile's
// events let through again.
void run_launch_thread(GameStartRequest request, const LaunchRunEnvironment& env);

// run_launch_thread with the shipped environment.
void run_game_session(GameStartRequest request);

// Successive game starts of this process: 1, 2, 3...
std::uint64_t next_game_start_number();

}  // namespace tarvik
