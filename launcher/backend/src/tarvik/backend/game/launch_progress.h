#pragma once
// Launch steps and their progress events: a "phase" event whenever a launch enters another
// step, and "progress" events with a fraction, at most one every 50 ms per launch except the
// final one of a step.
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "tarvik/backend/event_queue.h"
#include "tarvik/clock.h"
#include "tarvik/locked.h"

namespace tarvik {

enum class LaunchPhase : std::uint8_t {
  Recover = 0,
  Client = 1,
  Metadata = 2,
  GameClient = 3,
  Libraries = 4,
  Assets = 5,
  Java = 6,
  GameApi = 7,
  PerformanceMods = 8,
  Doctor = 9,
  FairPlay = 10,
  Account = 11,
};

// "phase.libraries" and "Downloading game libraries", and so on.
std::string_view launch_phase_word(LaunchPhase phase);
std::string_view launch_phase_text(LaunchPhase phase);

struct PhaseState {
  std::string current_word;
  std::optional<Clock::Instant> last_progress;
};

struct PhaseReporter {
  PhaseReporter(BackendEventQueue& events, std::string profile_id, Clock& time = default_clock())
      : queue(events), instance_id(std::move(profile_id)), clock(time) {}
  Locked<PhaseState> state;
  BackendEventQueue& queue;
  std::string instance_id;
  Clock& clock;
};

// Safe to call from several threads at once; never fails. A broken state lock makes the
// launch's later reports silent.
void report_launch_phase(PhaseReporter& reporter, LaunchPhase phase, std::uint64_t done, std::uint64_t total);

}  // namespace tarvik
