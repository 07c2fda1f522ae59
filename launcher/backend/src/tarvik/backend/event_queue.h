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
#include <string_view>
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
  // A wake-up ticket, taken before a read: a wait on it returns at once when something was
  // published since, so an event published between the read and the wait is not slept through.
  std::uint64_t wake_ticket();
  bool wait_for_publish_since(std::uint64_t ticket, std::chrono::milliseconds timeout);

  void withhold_profile(const std::string& profile_id);
  void stop_withholding(const std::string& profile_id);

  // For tests of the broken-lock paths.
  void poison_log_for_tests();
  void poison_withheld_for_tests();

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
inline Result<std::uint64_t> current_event_cursor(BackendEventQueue& q) { return q.current_cursor(); }
inline Result<std::vector<BackendEvent>> read_backend_events(BackendEventQueue& q, std::uint64_t cursor) {
  return q.read_after(cursor);
}
inline void withhold_profile_events(BackendEventQueue& q, std::string_view profile_id) {
  q.withhold_profile(std::string(profile_id));
}
inline void stop_withholding_events(BackendEventQueue& q, std::string_view profile_id) {
  q.stop_withholding(std::string(profile_id));
}

}  // namespace tarvik
