#pragma once
// The game host's entry: read the command line, start the game thread "main" with the chosen
// stack, wait for it and end the process with its exit code.
#include <optional>
#include <string>
#include <vector>

#include "tarvik/game_host/java_vm.h"

namespace tarvik::game_host {

// The body of the game thread: starts the virtual machine and runs the game. An empty result
// means the thread ended abnormally.
std::optional<JavaVmResult> game_thread_entry(GameHostCommandLine command_line);

// Everything the process does; returns its exit code. `args` excludes the program's own path.
int run_game_host(const std::vector<std::string>& args);

// The process entry; never returns.
[[noreturn]] void game_host_main(int argc, char** argv);

}  // namespace tarvik::game_host
