#pragma once
// Changes to a game that runs with the live component: whether it is live (its marker is
// fresh), the mods it reports, a mod turned on or off or added while it runs, and the list of
// changes that wait until it closes.
#include <filesystem>
#include <optional>
#include <string>
#include <string_view>

#include "tarvik/backend/backend_state.h"
#include "tarvik/clock.h"
#include "tarvik/json_io.h"
#include "tarvik/result.h"

namespace tarvik::content {

inline constexpr std::size_t kMaxWaitingChanges = 64;

// The mod's name for a requested file name: a trailing ".disabled" dropped, then at least 5
// bytes ending in ".jar", no "/" or "\", not starting with "."; nothing when refused.
std::optional<std::string> mod_file_stem(std::string_view name);

// True while tarvik/live/alive of the profile was written less than 6 s before now.
bool is_live_game_alive(const std::filesystem::path& profile_dir, Clock& clock = default_clock());

// {"running", "mods"}.
Result<Json> read_live_mods(const BackendState& state, std::string_view profile_id);

// Appends a change to after-close.json (replacing a waiting one of the same file); {"queued", "waiting"}.
Result<Json> queue_after_close_change(const BackendState& state, std::string_view profile_id, std::string_view kind,
                                      const Json& body);

// Turns a mod on or off while the game runs; {"file", "live", "message"}.
Result<Json> live_change(const BackendState& state, std::string_view profile_id, std::string_view file, bool enabled);

// Downloads a mod and hands it to the running game, or queues the install; {"file"|"queued", "live", "message"}.
Result<Json> install_into_live_game(const BackendState& state, std::string_view profile_id, const Json& body);

void register_live_handlers();

}  // namespace tarvik::content
