// The back-end event stream against the real back end's queue: order, the start point, the
// jump after falling too far behind, the texts, and the restart after a broken queue lock.
#include <gtest/gtest.h>

#include <atomic>
#include <condition_variable>
#include <deque>
#include <mutex>
#include <thread>

#include "app/messages.h"
#include "bridge/event_stream.h"
#include "i18n/translation.h"
#include "tarvik/testing/temp_dir.h"
#include "tarvik/words.h"

namespace tarvik::app::test {
namespace {

using namespace std::chrono_literals;

// A receiver of 64 events that the test reads, and that tells when the stream waits on it.
class TestSink final : public EventSink {
 public:
  bool send(Json event) override {
    std::unique_lock lock(mu_);
    if (items_.size() >= kEventChannelSize) {
      blocked_ = true;
      cv_.notify_all();
    }
    cv_.wait(lock, [&] { return closed_ || items_.size() < kEventChannelSize; });
    blocked_ = false;
    if (closed_) return false;
    items_.push_back(std::move(event));
    cv_.notify_all();
    return true;
  }
  bool wait_for_stop(std::chrono::nanoseconds d) override {
    std::unique_lock lock(mu_);
    return cv_.wait_for(lock, d, [&] { return closed_; });
  }
  void close() {
    std::lock_guard lock(mu_);
    closed_ = true;
    cv_.notify_all();
  }
  // Takes what has arrived, waiting up to `limit` for at least `n` items.
  std::vector<Json> take(std::size_t n, std::chrono::milliseconds limit = 5s) {
    std::unique_lock lock(mu_);
    cv_.wait_for(lock, limit, [&] { return items_.size() >= n; });
    std::vector<Json> out(items_.begin(), items_.end());
    items_.clear();
    cv_.notify_all();
    return out;
  }
  void wait_blocked() {
    std::unique_lock lock(mu_);
    cv_.wait(lock, [&] { return blocked_; });
  }

 private:
  std::mutex mu_;
  std::condition_variable cv_;
  std::deque<Json> items_;
  bool blocked_ = false;
  bool closed_ = false;
};

struct StreamRig {
  testing::TempDir dir;
  BackendHandle handle = start_backend_at(dir.path() / "home").value();
  LocalBackendCell cell;
  FakeClock clock;
  TestSink sink;
  std::mutex log_mu;
  std::condition_variable log_cv;
  std::vector<std::string> logged;
  std::thread stream;

  BackendEventQueue& queue() { return *handle.state->event_queue; }
  void start() {
    stream = std::thread([this] {
      run_backend_event_stream(cell, sink, clock, [this](std::string_view line) {
        std::lock_guard lock(log_mu);
        logged.emplace_back(line);
        log_cv.notify_all();
      });
    });
  }
  // Publishes probes until one arrives: from then on the stream follows the queue.
  void wait_following() {
    for (int i = 0; i < 500; ++i) {
      publish_backend_event(queue(), Json{{"probe", i}});
      if (!sink.take(1, 20ms).empty()) return;
    }
    FAIL() << "the stream never followed the queue";
  }
  ~StreamRig() {
    sink.close();
    if (stream.joinable()) stream.join();
  }
};

std::vector<int> numbers(const std::vector<Json>& events) {
  std::vector<int> out;
  for (const auto& e : events)
    if (e.is_object() && e.contains("n")) out.push_back(e["n"].get<int>());
  return out;
}

TEST(BackendEventStream, DeliversEventsPublishedAfterItsStartInOrder) {
  StreamRig rig;
  rig.cell.settle(BackendSlotValue{rig.handle});
  publish_backend_event(rig.queue(), Json{{"n", -1}});
  rig.start();
  rig.wait_following();
  for (int n = 1; n <= 3; ++n) publish_backend_event(rig.queue(), Json{{"n", n}});
  EXPECT_EQ(numbers(rig.sink.take(3)), (std::vector<int>{1, 2, 3}));
}

TEST(BackendEventStream, PutsTextsIntoTheCurrentLanguage) {
  StreamRig rig;
  rig.cell.settle(BackendSlotValue{rig.handle});
  rig.start();
  rig.wait_following();
  const auto code = message_codes().front();
  const Json words{{"code", std::string(code.code)}};
  const auto phase = resolve_localized_text(current_language(), words);
  ASSERT_TRUE(phase.has_value());
  publish_backend_event(rig.queue(), Json{{"words", words}, {"phase", "old"}, {"type", "phase"}});
  publish_backend_event(rig.queue(), Json{{"phase", "kept"}, {"error", "@x:y"}, {"message", "plain"}});
  publish_backend_event(rig.queue(), Json::array({"@x:y"}));
  auto got = rig.sink.take(3);
  ASSERT_EQ(got.size(), 3u);
  EXPECT_EQ(got[0], (Json{{"words", words}, {"phase", *phase}, {"type", "phase"}}));
  EXPECT_EQ(got[1], (Json{{"phase", "kept"}, {"error", "y"}, {"message", "plain"}}));
  EXPECT_EQ(got[2], Json::array({"@x:y"}));
}

TEST(BackendEventStream, AReaderThatFallsTooFarBehindJumpsToTheNewestEvent) {
  StreamRig rig;
  rig.cell.settle(BackendSlotValue{rig.handle});
  rig.start();
  rig.wait_following();
  // 64 fill the receiver and the stream holds the 65th.
  for (int n = 1; n <= 65; ++n) publish_backend_event(rig.queue(), Json{{"n", n}});
  rig.sink.wait_blocked();
  for (int n = 66; n <= 66 + static_cast<int>(kMaxQueuedEvents); ++n) publish_backend_event(rig.queue(), Json{{"n", n}});
  std::vector<int> got = numbers(rig.sink.take(64));
  // Events published from now on arrive once the stream has skipped ahead.
  for (int i = 0; i < 200 && (got.empty() || got.back() < 5000); ++i) {
    publish_backend_event(rig.queue(), Json{{"n", 5000 + i}});
    auto more = numbers(rig.sink.take(1, 20ms));
    got.insert(got.end(), more.begin(), more.end());
  }
  // What the stream had read before the receiver filled arrives; nothing published while it
  // was full does.
  ASSERT_FALSE(got.empty());
  EXPECT_GE(got.back(), 5000);
  std::size_t before = 0;
  while (before < got.size() && got[before] < 5000) ++before;
  EXPECT_GE(before, 60u);
  for (std::size_t i = 0; i < before; ++i) EXPECT_EQ(got[i], static_cast<int>(i) + 1);
  for (std::size_t i = before; i < got.size(); ++i) EXPECT_GE(got[i], 5000);
}

TEST(BackendEventStream, WithoutABackendItEndsAtOnce) {
  LocalBackendCell cell;
  cell.settle(BackendSlotValue{});
  FakeClock clock;
  TestSink sink;
  run_backend_event_stream(cell, sink, clock, [](std::string_view) { ADD_FAILURE() << "nothing to log"; });
  EXPECT_TRUE(sink.take(0, 0ms).empty());
}

// A cell that counts how often the stream looks at it, and a clock that counts reads.
class CountingCell final : public BackendCell {
 public:
  explicit CountingCell(BackendSlotValue v) : value_(std::move(v)) {}
  std::optional<BackendSlotValue> peek() const override {
    ++peeks;
    return value_;
  }
  BackendSlotValue wait() const override { return value_; }
  mutable std::atomic<int> peeks{0};

 private:
  BackendSlotValue value_;
};

class CountingClock final : public Clock {
 public:
  Instant monotonic_now() override {
    ++reads;
    return inner.monotonic_now();
  }
  WallTime wall_now() override { return inner.wall_now(); }
  void sleep_for(std::chrono::nanoseconds d) override { inner.sleep_for(d); }
  FakeClock inner;
  std::atomic<int> reads{0};
};

TEST(BackendEventStream, AStreamEndedByABrokenQueueLockStartsAgainAfterTwoSecondsAndLogsOnce) {
  testing::TempDir dir;
  BackendHandle handle = start_backend_at(dir.path() / "home").value();
  handle.state->event_queue->poison_log_for_tests();
  CountingCell cell(BackendSlotValue{handle});
  CountingClock clock;
  TestSink sink;
  std::mutex mu;
  std::condition_variable cv;
  int logged = 0;
  std::thread stream([&] {
    run_backend_event_stream(cell, sink, clock, [&](std::string_view) {
      std::lock_guard lock(mu);
      ++logged;
      cv.notify_all();
    });
  });
  struct Stop {
    TestSink& sink;
    std::thread& t;
    ~Stop() {
      sink.close();
      t.join();
    }
  } stop{sink, stream};
  {
    std::unique_lock lock(mu);
    cv.wait(lock, [&] { return logged == 1; });
  }
  EXPECT_EQ(cell.peeks.load(), 1);
  // Waits until the stream has read the clock `n` more times: it is resting, and has seen
  // the time as it is now.
  auto rests = [&](int n) {
    const int from = clock.reads.load();
    while (clock.reads.load() < from + n) std::this_thread::yield();
  };
  clock.inner.advance(1999ms);
  rests(3);
  EXPECT_EQ(cell.peeks.load(), 1);
  clock.inner.advance(1ms);
  while (cell.peeks.load() < 2) std::this_thread::yield();
  // Still broken: it ends again, without a second log line, and rests again.
  rests(2);
  {
    std::lock_guard lock(mu);
    EXPECT_EQ(logged, 1);
  }
  auto fresh = std::make_shared<BackendEventQueue>();
  handle.state->event_queue = fresh;
  clock.inner.advance(2s);
  bool delivered = false;
  for (int i = 0; i < 500 && !delivered; ++i) {
    publish_backend_event(*fresh, Json{{"probe", i}});
    delivered = !sink.take(1, 20ms).empty();
  }
  EXPECT_TRUE(delivered);
  EXPECT_EQ(cell.peeks.load(), 3);
}

TEST(BackendEventStream, TheSubscriptionHandsEachEventOnAsASessionEvent) {
  testing::TempDir dir;
  BackendHandle handle = start_backend_at(dir.path() / "home").value();
  LocalBackendCell cell;
  cell.settle(BackendSlotValue{handle});
  FakeClock clock;
  std::mutex mu;
  std::condition_variable cv;
  bool woken = false;
  ui::SubscriptionTracker tracker(clock, [&] {
    std::lock_guard lock(mu);
    woken = true;
    cv.notify_all();
  });
  tracker.update(backend_event_subscription(cell, clock));
  std::vector<Message> got;
  for (int i = 0; i < 500 && got.empty(); ++i) {
    publish_backend_event(*handle.state->event_queue, Json{{"type", "exit"}});
    std::unique_lock lock(mu);
    cv.wait_for(lock, 20ms, [&] { return woken; });
    woken = false;
    lock.unlock();
    got = tracker.poll();
  }
  ASSERT_FALSE(got.empty());
  EXPECT_TRUE(got.front().is(AppMsg::SessionEvent));
  EXPECT_EQ(*got.front().get<Json>(), (Json{{"type", "exit"}}));
}

}  // namespace
}  // namespace tarvik::app::test
