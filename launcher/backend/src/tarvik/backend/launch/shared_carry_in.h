#pragma once
// Before a launch: the shared copies of the game settings are brought into the profile, under
// the process-wide shared-settings lock, and what the profile then holds is kept for the
// carry-back after the game.
#include <filesystem>
#include <map>
#include <optional>
#include <string>
#include <string_view>

#include "tarvik/backend/game/options/shared_settings.h"

namespace tarvik {

inline constexpr const char* kCarryInFailed = "Tarvik could not bring in the shared settings; this profile's own were kept.";

struct CarrySnapshot {
  OptionsMap options;                                        // the profile's options after the carry-in
  std::map<std::string, std::optional<std::string>> files;  // carried file name -> its content
  SyncSettings settings;
  bool legacy = false;
};

// True for game versions before 1.13, which keep their options in options-legacy.json.
bool uses_legacy_shared_options(std::string_view game_version);

// Never fails the launch: a failure writes its line to standard error and gives nothing (no
// carry-back after the game); changes written before the failure stay.
std::optional<CarrySnapshot> carry_in_shared_settings(const SyncSettings& settings, bool legacy,
                                                      const std::filesystem::path& data_folder,
                                                      const std::filesystem::path& profile_folder,
                                                      PoisonMutex& lock = shared_settings_lock());

}  // namespace tarvik
