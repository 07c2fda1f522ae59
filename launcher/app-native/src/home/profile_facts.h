#pragma once
// The short texts that describe a profile on Home: graphics level, memory choice, run
// state with its colour, mod count, session time, memory in use and play time. Each is
// worked out afresh from the App on every build; nothing is stored.
#include <optional>
#include <string>
#include <string_view>

#include "app/app.h"
#include "theme/palette.h"

namespace tarvik::app {

inline constexpr ColorPair kReadyColor{0x4fbf6a, 0x217037};
inline constexpr ColorPair kBusyColor{0xe3b341, 0x815c00};

// The `ui.graphics` text of the settings, "balanced" when there is none.
std::string graphics_level(const Json& settings);
// "High graphics", "Balanced graphics", "Low graphics", else "{level} graphics".
std::string graphics_level_label(const Json& settings);
// The profile panel's short form: "Low", "Balanced", "High", else the level capitalised.
std::string graphics_level_short(const Json& settings);
// The fixed amount in GB ("1.5 GB") when the settings pick one, else none.
std::optional<std::string> fixed_memory_text(const Json& settings);
// The fixed amount, else "Memory picked for your PC".
std::string memory_choice_label(const Json& settings);

struct RunStateWord {
  std::string word;
  ColorPair colour;
};
RunStateWord run_state_word(const App& app, const std::string& profile_id);
// "{n} mod|{n} mods".
std::string mods_count_text(std::uint64_t mods);
// How long the profile's current game has run; none without a session start.
std::optional<std::string> session_time_text(const App& app, const std::string& profile_id);
std::string session_time_words(std::uint64_t seconds);
// "{size} GB in use"; none without a memory entry.
std::optional<std::string> memory_in_use_text(const App& app, const std::string& profile_id);
// The stored play time, with the running session counted in; "Playing now" during a
// running game's first minute.
std::string profile_play_time_text(const App& app, const ProfileEntry& profile);

// The profile at `selected_profile`, or none when the index is past the list.
const ProfileEntry* active_profile(const App& app);

}  // namespace tarvik::app
