#pragma once
// The start of the window: the first App record, its notes read back from the user-data
// folder, and one batch that opens the main window and asks for what the first screens need.
#include <chrono>
#include <filesystem>
#include <string>
#include <vector>

#include "app/app.h"
#include "tarvik/platform/known_folders.h"

namespace tarvik::app {

inline constexpr std::chrono::milliseconds kTourStartDelay{2500};
inline constexpr const char* kCanaryCheckJob = "canary_check";
inline constexpr const char* kServiceProfileJob = "fetch_service_profile";

struct BootInputs {
  std::vector<std::string> args;  // the command line without the program
  const Environment* env = nullptr;  // the process environment when not set
  std::string flavor_id = "stable";
  std::filesystem::path user_data;  // user_data_folder() when empty
};

struct Booted {
  App app;
  AppTask task;
};

// The start profile of the command line: the text after the first "--profile=", none when
// that text is empty (later arguments are not looked at).
std::optional<std::string> startup_profile_of(const std::vector<std::string>& args);

Booted boot_app(const BootInputs& inputs);

}  // namespace tarvik::app
