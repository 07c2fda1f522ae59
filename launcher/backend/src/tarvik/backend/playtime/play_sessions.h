#pragma once
// After every game run: the profile's play counters in instance.json and one entry of the
// session log config/playtime.json, which the play-time statistics read.
#include <chrono>
#include <cstdint>
#include <filesystem>
#include <functional>
#include <future>
#include <memory>
#include <optional>
#include <string>
#include <string_view>

#include "tarvik/backend/backend_state.h"
#include "tarvik/json_io.h"
#include "tarvik/result.h"

namespace tarvik {

inline constexpr std::size_t kMaxPlaySessions = 5000;
inline constexpr std::size_t kMaxSessionServerChars = 80;
inline constexpr std::size_t kMaxSessionVersionBytes = 64;

// Adds one run to the profile's `sessions`, `lastPlayedAt` and `playMillis` under the profiles
// lock; every other key stays. A document that is neither an object nor null is left alone
// (500 "Profile files could not be accessed safely.").
Status record_play_session(BackendState& state, std::string_view profile_id, std::uint64_t length_ms);

// Appends one entry to config/playtime.json (oldest dropped beyond 5,000 entries).
Status append_playtime_session(const std::filesystem::path& home, std::string_view profile_id,
                               std::uint64_t ended_at_ms, std::uint64_t length_ms, std::string_view game_version,
                               std::optional<std::string_view> server);

// The server text as the log keeps it: trimmed, ASCII lower case, ":25565" dropped, at most
// 80 characters; empty when nothing is left.
std::string normalize_session_server(std::string_view text);

// Runs `write`; when it answers busy (503) it is run again on a thread of its own after each of
// `kBusyRetryPauses`, until it answers otherwise. The future gives the last answer.
inline constexpr std::chrono::milliseconds kBusyRetryPauses[] = {
    std::chrono::milliseconds(1000), std::chrono::milliseconds(2000), std::chrono::milliseconds(4000),
    std::chrono::milliseconds(8000), std::chrono::milliseconds(16000)};
using RetryPause = std::function<void(std::chrono::milliseconds)>;
std::shared_future<Status> retry_while_busy(std::function<Status()> write, RetryPause pause = {});

// One finished game run, as the launch run hands it over.
struct GameRunRecord {
  std::string profile_id;
  std::uint64_t ended_at_ms = 0;
  std::uint64_t length_ms = 0;
  std::string game_version;
  std::optional<std::string> server;
};

struct GameRunWrites {
  std::shared_future<Status> profile;
  std::shared_future<Status> log;
};

// The profile counters, then the log entry, each retried while busy; nothing waits for them.
GameRunWrites record_game_run(std::shared_ptr<BackendState> state, GameRunRecord run, RetryPause pause = {});

}  // namespace tarvik
