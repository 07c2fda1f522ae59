#pragma once
// The channel by which a running game takes a change: a request file in the profile's
// tarvik/live folder, answered by the game with a "done" file of the same id. The callers'
// list and options.txt line helpers are in game/options/option_lines.h.
#include <chrono>
#include <filesystem>

#include "tarvik/json_io.h"
#include "tarvik/result.h"

namespace tarvik::content {

inline constexpr const char* kGameDidNotAnswer = "The game didn't answer. If it is closing, try again in a moment.";
inline constexpr const char* kInvalidLiveChange = "Invalid change for the running game.";
inline constexpr std::chrono::milliseconds kLiveAnswerWait{8000};
inline constexpr std::chrono::milliseconds kLiveAnswerPoll{50};

// Gives `change` a fresh "id", writes it as tarvik/live/req-<id>.json (through .req-<id>.tmp)
// and waits on the default clock, polling every 50 ms for at most 8 s, for done-<id>.json,
// which it reads, deletes and parses. No answer (the request is then withdrawn) or one that is
// not JSON: 504. A folder or file step that fails: 500. The answer is the game's own document.
Result<Json> record_live_change(const std::filesystem::path& profile_dir, Json change);

}  // namespace tarvik::content
