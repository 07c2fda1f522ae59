#pragma once
// Shared pieces of the bridge and job tests: a task host that tells when results wait, and
// a loop that drains an executor until a message with a given tag has come.
#include <gtest/gtest.h>

#include <chrono>
#include <condition_variable>
#include <mutex>
#include <optional>
#include <vector>

#include "app/messages.h"
#include "jobs/executor.h"
#include "tarvik/ui/task.h"

namespace tarvik::app::test {

class WakingHost final : public ui::TaskHost {
 public:
  std::optional<ui::Message> run_widget_operation(ui::WindowId, const ui::OperationFactory&,
                                                  const std::function<std::optional<ui::Message>(std::any)>&) override {
    return std::nullopt;
  }
  std::optional<ui::Message> run_window_operation(const ui::WindowOp&) override { return std::nullopt; }
  void write_clipboard(const std::string&) override {}
  void wake() override {
    {
      std::lock_guard lock(mu_);
      ++wakes_;
    }
    cv_.notify_all();
  }
  // Waits for a wake after `seen` (or up to `limit`); returns the wake count.
  std::size_t wait_past(std::size_t seen, std::chrono::milliseconds limit = std::chrono::milliseconds(200)) {
    std::unique_lock lock(mu_);
    cv_.wait_for(lock, limit, [&] { return wakes_ > seen; });
    return wakes_;
  }
  std::size_t wakes() {
    std::lock_guard lock(mu_);
    return wakes_;
  }

 private:
  std::mutex mu_;
  std::condition_variable cv_;
  std::size_t wakes_ = 0;
};

// Drains until a message tagged `tag` arrives (at most `rounds` waits); every message drained
// is kept in `seen`. Returns the first one with the tag.
inline std::optional<ui::Message> drain_until(AppExecutor& executor, WakingHost& host, AppMsg tag,
                                              std::vector<ui::Message>& seen, int rounds = 200) {
  for (int i = 0; i < rounds; ++i) {
    const std::size_t wakes = host.wakes();
    for (auto& m : executor.drain()) seen.push_back(std::move(m));
    for (const auto& m : seen)
      if (m.is(tag)) return m;
    host.wait_past(wakes, std::chrono::milliseconds(50));
  }
  return std::nullopt;
}

inline std::size_t count_tag(const std::vector<ui::Message>& seen, AppMsg tag) {
  std::size_t n = 0;
  for (const auto& m : seen) n += m.is(tag) ? 1 : 0;
  return n;
}

}  // namespace tarvik::app::test
