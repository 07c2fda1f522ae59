#pragma once
// The body of the `tarvik` program: settles the environment, hands a second start over to the
// running launcher, starts the back end and runs the window toolkit until the window closes.
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "startup/backend_start.h"

namespace tarvik::app {

struct StartupHooks {
  ThreadSpawner spawn_thread = spawn_named_thread;
  std::function<void()> startup_duties;  // the self-update duties when empty
};

// Everything before the window toolkit starts. Returns the exit code when the start ends here
// (a second start), nothing when the toolkit should start.
std::optional<int> run_startup_sequence(const std::vector<std::string>& argv, const StartupHooks& hooks = {});

// The whole program; its result is the process's exit code.
int run_main(int argc, char** argv);

}  // namespace tarvik::app
