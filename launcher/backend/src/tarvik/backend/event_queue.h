#pragma once
// The back end's bounded queue of events for the user interface: launch phases, progress,
// game start and exit, crashes. Readers follow with a cursor (the last sequence they saw).
#include <chrono>
#include <condition_variable>
#include <cstdint>
#include <deque>
#include <memory>
#include <set>
#include <string>
#include <vector>

#include "tarvik/json_io.h"
#include "tarvik/locked.h"
#include "tarvik/result.h"

namespace tarvik {

struct BackendEvent {
  std::uint64_t sequence = 0;
  Json event;
};

inline constexpr std::size_t kMaxQueuedEvents = 1024;
inline constexpr const char* kEventStateUnavailable = "Event state unavailable";
inline constexpr const char* kEventCursorGone = "Event cursor no longer available";

class BackendEventQueue {
 public:
  BackendEventQueue();

  // Queues the event unless it names a withheld profile. Publishers ignore the error.
  Status publish(Json event);
  Result<std::uint64_t> current_cursor();
  // Every kept event after the cursor, oldest first.
  Result<std::vector<BackendEvent>> read_after(std::uint64_t cursor);
  // Waits for the next publish or until the timeout; true when woken by a publish.
  bool wait_for_publish(std::chrono::milliseconds timeout);

  void withhold_profile(const std::string& profile_id);
  void stop_withholding(const std::string& profile_id);

  // For tests of the broken-lock path.
  void poison_log_for_tests();

 private:
  struct Log {
    std::deque<BackendEvent> events;
    std::uint64_t last_sequence = 0;
  };
  struct Signal {
    std::mutex mu;
    std::condition_variable cv;
    std::uint64_t generation = 0;
  };
  std::shared_ptr<Locked<Log>> log_;
  std::shared_ptr<Signal> signal_;
  std::shared_ptr<Locked<std::set<std::string>>> withheld_;
};

// Free-function spellings used across the back end.
inline void publish_backend_event(BackendEventQueue& q, Json event) { (void)q.publish(std::move(event)); }

}  // namespace tarvik
