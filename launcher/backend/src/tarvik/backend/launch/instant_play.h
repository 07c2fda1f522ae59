#pragma once
// Instant play: the profile played last is kept started, hidden ("parked"), so that Play only
// has to show its window. One thread looks every 10 seconds; nothing of it reaches the player.
#include <chrono>
#include <memory>
#include <optional>

#include "tarvik/backend/launch/warm.h"
#include "tarvik/clock.h"

namespace tarvik {

struct BackendState;

inline constexpr std::chrono::seconds kInstantPlayCycle{10};
inline constexpr std::chrono::seconds kFingerprintAfter{90};
inline constexpr std::chrono::seconds kParkBackOff{120};
inline constexpr std::chrono::seconds kParkedExitPause{600};
inline constexpr std::chrono::seconds kParkedLifetime{4 * 3600};
inline constexpr std::uint64_t kParkMinTotalMib = 7500;

// What the thread remembers between cycles.
struct InstantPlayMemory {
  std::optional<Clock::Instant> not_before;
  int stale_count = 0;
  std::optional<Clock::Instant> last_parked_exit;
};

struct InstantPlayEnvironment {
  Clock* clock = &default_clock();
  MemoryFiguresReader memory = read_memory_figures;
};

// Whether the machine has room for a hidden game: at least 7,500 MiB in all, and what is
// available beyond 1,536 MiB at least 15 % of the total, never less than 2,048 MiB.
bool memory_allows_parking(const MemoryFigures& figures);

// One cycle after its sleep: records a parked game's options fingerprint, judges a parked
// game, or parks the most recently played profile.
void run_instant_play_cycle(BackendState& state, InstantPlayMemory& memory, const InstantPlayEnvironment& env);

// The thread's body: sleeps 10 s, runs a cycle, for ever.
[[noreturn]] void instant_play_entry(std::shared_ptr<BackendState> state);

// Starts the "tarvik-instant-play" thread once per process.
void start_instant_play(std::shared_ptr<BackendState> state);

}  // namespace tarvik
