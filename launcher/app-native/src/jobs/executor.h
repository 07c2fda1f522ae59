#pragma once
// Runs the tasks that handlers hand back (`AppTask`): requests through the bridge on the
// blocking pool, named background jobs, delayed messages, tasks that start after a wait,
// toolkit tasks and batches. Every leaf ends with exactly one message (a toolkit task with
// what it yields). Saves of the settings document (PUT /settings) go through one ordered
// lane with a time limit of their own. Everything but the pool's work happens on the thread
// that calls `spawn` and `drain` (the window's thread), which never waits.
#include <chrono>
#include <deque>
#include <functional>
#include <memory>
#include <optional>
#include <vector>

#include "app/app_task.h"
#include "bridge/bridge.h"
#include "jobs/job_frame.h"
#include "tarvik/clock.h"
#include "tarvik/ui/task.h"

namespace tarvik::app {

// How long a settings save waits for the back end before it answers the timed-out reply.
inline constexpr std::chrono::seconds kSettingsSaveLimit{8};
// {"status": 0, "timedOut": true, "data": {}}
Json timed_out_reply();

class AppExecutor {
 public:
  AppExecutor(Clock& clock, ui::TaskHost& host, Bridge& bridge, const JobTable& jobs, unsigned threads = 4);
  AppExecutor(const AppExecutor&) = delete;
  AppExecutor& operator=(const AppExecutor&) = delete;

  void spawn(const AppTask& task);
  void spawn(const ui::Task& task) { runner_.spawn(task); }
  // The messages that are ready now, in the order they became ready.
  std::vector<Message> drain();
  std::optional<Clock::Instant> next_deadline() const;
  // Waits until no pool job runs or waits (tests and shutdown).
  void wait_for_jobs() { runner_.wait_for_jobs(); }

 private:
  struct Timer {
    Clock::Instant due;
    std::function<void()> action;
  };
  struct Save;
  void start(const AppTask& task);
  void start_save(const Request& request);
  void next_save();
  // `work` on the pool, then `then` with its result on the draining thread.
  void run_then(std::function<Json()> work, std::function<void(Json)> then);

  Clock& clock_;
  Bridge& bridge_;
  const JobTable& jobs_;
  std::vector<Message> ready_;
  std::vector<Timer> timers_;
  std::deque<std::shared_ptr<Save>> saves_waiting_;
  bool save_running_ = false;
  ui::TaskRunner runner_;  // last: its threads stop before the rest goes
};

}  // namespace tarvik::app
