#pragma once
// Loads the chosen runtime's libjvm.so into this process, creates the Java virtual machine
// through the invocation interface and runs the game's static main method.
#include <string>
#include <variant>
#include <vector>

#include "tarvik/game_host/command_line.h"

namespace tarvik::game_host {

// An exit code for the process (0 or 1), or a message for a failure before the virtual
// machine existed (written by the caller as "Tarvik: <message>").
using JavaVmResult = std::variant<int, std::string>;

// Runs on the game thread; owns the command line from then on.
JavaVmResult start_java_vm(GameHostCommandLine command_line);

// The options as C strings for the option array; the message names the first option that
// holds a NUL character.
std::variant<std::vector<std::string>, std::string> java_option_cstrings(const std::vector<std::string>& options);

}  // namespace tarvik::game_host
