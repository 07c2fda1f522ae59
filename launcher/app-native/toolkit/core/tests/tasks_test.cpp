#include <gtest/gtest.h>

#include "test_messages.h"
#include "tarvik/ui/subscription.h"
#include "tarvik/ui/task.h"

namespace tarvik::ui {
namespace {

using namespace std::chrono_literals;
using test::AppMsg;
using test::PageMsg;

class RecordingHost final : public TaskHost {
 public:
  std::optional<Message> run_widget_operation(WindowId, const OperationFactory& make,
                                              const std::function<std::optional<Message>(std::any)>& out) override {
    ++operations;
    auto op = make();
    if (out) return out(std::any(42));
    return std::nullopt;
  }
  std::optional<Message> run_window_operation(const WindowOp& op) override {
    window_ops.push_back(op.kind);
    return std::nullopt;
  }
  void write_clipboard(const std::string& text) override { clipboard = text; }
  void wake() override {}

  int operations = 0;
  std::vector<WindowOp::Kind> window_ops;
  std::string clipboard;
};

std::vector<std::string> names(const std::vector<Message>& ms) {
  std::vector<std::string> out;
  for (const auto& m : ms) out.push_back(m.name());
  return out;
}

TEST(Task, ValuesCanBeLookedInto) {
  Task t = Task::batch({Task::done(AppMsg::Tick), Task::none(), Task::delayed(80ms, AppMsg::Later),
                        Task::write_clipboard("code")});
  ASSERT_EQ(t.kind(), Task::Kind::Batch);
  ASSERT_EQ(t.children().size(), 3u);  // the empty task is dropped
  EXPECT_TRUE(t.children()[0].message()->is(AppMsg::Tick));
  EXPECT_EQ(t.children()[1].delay(), 80ms);
  EXPECT_EQ(*t.children()[2].clipboard_text(), "code");
  EXPECT_TRUE(Task::batch({}).is_none());

  Task mapped = Task::done(PageMsg::Opened).map(Message::into(AppMsg::Library));
  EXPECT_TRUE(mapped.message()->is(AppMsg::Library));
  EXPECT_TRUE(mapped.message()->inner()->is(PageMsg::Opened));
}

TEST(TaskRunner, DelayedMessageIsNeverEarlyAndChainsRunInOrder) {
  FakeClock clock;
  RecordingHost host;
  TaskRunner runner(clock, host, 2);
  runner.spawn(Task::delayed(80ms, AppMsg::Later));
  runner.spawn(Task::chain({Task::delayed(30ms, AppMsg::Tick), Task::done(AppMsg::Pressed),
                            Task::window(WindowOp::focus(1))}));
  EXPECT_TRUE(runner.drain().empty());
  clock.advance(29ms);
  EXPECT_TRUE(runner.drain().empty());
  clock.advance(1ms);
  // The chain's second step starts only after the first has finished.
  EXPECT_EQ(names(runner.drain()), (std::vector<std::string>{"AppMsg::Tick", "AppMsg::Pressed"}));
  EXPECT_EQ(host.window_ops, (std::vector<WindowOp::Kind>{WindowOp::Kind::Focus}));
  clock.advance(49ms);
  EXPECT_TRUE(runner.drain().empty());
  EXPECT_EQ(runner.next_deadline(), clock.monotonic_now() + 1ms);
  clock.advance(1ms);
  EXPECT_EQ(names(runner.drain()), (std::vector<std::string>{"AppMsg::Later"}));
  EXPECT_FALSE(runner.next_deadline().has_value());
}

TEST(TaskRunner, BlockingJobsWidgetOperationsAndFailures) {
  FakeClock clock;
  RecordingHost host;
  TaskRunner runner(clock, host, 2);
  runner.spawn(Task::perform([] { return Message(AppMsg::Loaded, std::string("data")); }));
  runner.spawn(Task::perform([]() -> Message { throw std::runtime_error("disk gone"); }));
  runner.spawn(Task::widget([] { return operation::focus_next(); }, 0,
                            [](std::any v) -> std::optional<Message> { return Message(AppMsg::Loaded, std::any_cast<int>(v)); }));
  runner.wait_for_jobs();
  auto out = runner.drain();
  ASSERT_EQ(out.size(), 2u);  // the failed job yields nothing and takes nothing down
  EXPECT_EQ(host.operations, 1);
  int found = 0;
  for (auto& m : out) {
    if (m.get<int>()) found += *m.get<int>();
    if (m.get<std::string>()) found += 1000;
  }
  EXPECT_EQ(found, 1042);
}

TEST(Subscriptions, TimersAreDiffedByIdentity) {
  FakeClock clock;
  SubscriptionTracker tracker(clock, [] {});
  auto timer = [](std::chrono::nanoseconds period) {
    return Subscription::every(period, [](Instant) { return Message(AppMsg::Tick); });
  };
  // Two identical timers are one source.
  tracker.update(Subscription::batch({timer(5s), timer(5s)}));
  EXPECT_EQ(tracker.running(), 1u);
  clock.advance(3s);
  EXPECT_TRUE(tracker.poll().empty());
  // Still returned after another update: it keeps running on its own schedule.
  tracker.update(Subscription::batch({timer(5s), timer(1s)}));
  clock.advance(2s);
  auto ticks = tracker.poll();
  EXPECT_EQ(ticks.size(), 2u);  // the 5 s timer at 5 s, the 1 s timer at 1 s after its start
  EXPECT_EQ(tracker.starts("every:5000000000:"), 1u);
  // Gone from the result: stopped.
  tracker.update(timer(1s));
  EXPECT_FALSE(tracker.is_running("every:5000000000:"));
  clock.advance(10s);
  EXPECT_EQ(tracker.poll().size(), 1u);  // missed ticks are not made up
}

TEST(Subscriptions, OneShotFramesEventsAndStreams) {
  FakeClock clock;
  std::atomic<int> wakes{0};
  SubscriptionTracker tracker(clock, [&] { ++wakes; });
  std::mutex mu;
  std::condition_variable cv;
  bool produced = false;
  auto sub = Subscription::batch({
      Subscription::at(clock.monotonic_now() + 2s, AppMsg::Later),
      Subscription::frames([](Instant) { return Message(AppMsg::Tick); }),
      Subscription::events("keys",
                           [](const Event& e, EventStatus status, WindowId) -> std::optional<Message> {
                             if (status == EventStatus::Ignored && e.is<keyboard::KeyPressed>()) return Message(AppMsg::Pressed);
                             return std::nullopt;
                           }),
      Subscription::channel("feed", 2,
                            [&](Sender& s) {
                              s.send(Message(AppMsg::Loaded, 1));
                              s.send(Message(AppMsg::Loaded, 2));
                              {
                                std::lock_guard lock(mu);
                                produced = true;
                              }
                              cv.notify_all();
                              while (s.send(Message(AppMsg::Loaded, 3))) {
                              }
                            }),
  }).map([](Message m) { return m; });
  tracker.update(sub);
  EXPECT_TRUE(tracker.wants_frames());
  EXPECT_EQ(tracker.frame(clock.monotonic_now()).size(), 1u);
  Event key = make_event(keyboard::KeyPressed{keyboard::Key::named_key(keyboard::Named::Escape), {}, {}, false});
  EXPECT_EQ(tracker.event(key, EventStatus::Ignored, 1).size(), 1u);
  EXPECT_TRUE(tracker.event(key, EventStatus::Captured, 1).empty());
  {
    std::unique_lock lock(mu);
    cv.wait(lock, [&] { return produced; });
  }
  auto first = tracker.poll();  // the buffer holds two; the producer waits for room
  ASSERT_GE(first.size(), 2u);
  EXPECT_EQ(*first[0].get<int>(), 1);
  EXPECT_EQ(*first[1].get<int>(), 2);
  EXPECT_GT(wakes.load(), 0);
  clock.advance(2s);
  bool later = false;
  for (auto& m : tracker.poll()) later = later || m.is(AppMsg::Later);
  EXPECT_TRUE(later);
  tracker.update(Subscription::none());  // stops the stream; its producer returns
  EXPECT_EQ(tracker.running(), 0u);
}

}  // namespace
}  // namespace tarvik::ui
