// The toast inbox, adding and ending toasts, the centre's entries and the messages
// that reach them.
#include "app/toasts.h"

#include <gtest/gtest.h>

#include <condition_variable>
#include <future>
#include <map>
#include <thread>

#include "app/app.h"
#include "tarvik/clock.h"

namespace tarvik::app {
namespace {

using namespace std::chrono_literals;
using Instant = Clock::Instant;

class ToastsTest : public ::testing::Test {
 protected:
  ToastsTest() {
    take_toast_requests();
    state.clock = &clock;
    app.clock = &clock;
  }
  ~ToastsTest() override { take_toast_requests(); }

  void add(ToastKind kind, std::string title, std::string body = "",
           NotificationTopic topic = NotificationTopic::Other) {
    const KindLook look = kind_look(kind);
    add_toast(state, kind, topic, look.icon, look.colour, std::move(title), std::move(body), std::nullopt,
              look.keep_unread, look.lifetime_s);
  }
  Instant now() { return clock.monotonic_now(); }
  std::size_t live() const {
    return static_cast<std::size_t>(
        std::count_if(state.toasts.begin(), state.toasts.end(), [](const Toast& t) { return t.live(); }));
  }

  FakeClock clock;
  ScopedDefaultClock use_clock{clock};
  NotificationState state;
  App app;
};

TEST_F(ToastsTest, PushesFromThreeThreadsAllDrainInEachThreadsOrder) {
  constexpr int kEach = 200;
  std::vector<std::thread> threads;
  for (int t = 0; t < 3; ++t) {
    threads.emplace_back([t] {
      for (int i = 0; i < kEach; ++i) {
        std::string title = std::to_string(t) + ":" + std::to_string(i);
        if (i % 2 == 0) {
          push_toast(ToastKind::Info, title, "");
        } else {
          push_toast_owned(ToastKind::Warning, std::move(title), std::string("b"));
        }
      }
    });
  }
  std::vector<ToastRequest> got;
  while (got.size() < 3 * kEach) {  // drains race the pushers on purpose
    for (auto& r : take_toast_requests()) got.push_back(std::move(r));
    if (got.size() < 3 * kEach) std::this_thread::yield();
  }
  for (auto& th : threads) th.join();
  EXPECT_TRUE(take_toast_requests().empty());
  std::map<int, int> next;
  for (const auto& r : got) {
    const int t = r.title[0] - '0';
    const int i = std::stoi(r.title.substr(2));
    EXPECT_EQ(i, next[t]) << r.title;
    next[t] = i + 1;
    EXPECT_EQ(r.kind, i % 2 == 0 ? ToastKind::Info : ToastKind::Warning);
  }
}

TEST_F(ToastsTest, ADrainWithTheFlagClearTakesNoLockAndSuccessPushesAreKindTwo) {
  {
    std::lock_guard held(toast_inbox_lock());
    auto drained = std::async(std::launch::async, [] { return take_toast_requests().size(); });
    ASSERT_EQ(drained.wait_for(10s), std::future_status::ready) << "the drain waited for the lock";
    EXPECT_EQ(drained.get(), 0u);
  }
  push_success_toast("Saved", "");
  std::string title = "Gone";
  push_toast_owned_title(ToastKind::Error, std::move(title), "body");
  push_toast_owned_body(ToastKind::Error, "Kept", std::string("moved"));
  auto r = take_toast_requests();
  ASSERT_EQ(r.size(), 3u);
  EXPECT_EQ(r[0].kind, ToastKind::Success);
  EXPECT_EQ(r[0].body, "");
  EXPECT_EQ(r[1].title, "Gone");
  EXPECT_EQ(r[2].body, "moved");
}

// A worker's toast must show on a window that gets no other message: the push wakes
// the runtime through the inbox source, whose message runs an update that drains it.
TEST_F(ToastsTest, APushWakesTheRuntimeSoAnIdleWindowShowsTheToast) {
  std::mutex m;
  std::condition_variable cv;
  int wakes = 0;
  ui::SubscriptionTracker tracker(clock, [&] {
    std::lock_guard l(m);
    ++wakes;
    cv.notify_all();
  });
  tracker.update(toast_inbox_subscription());
  std::thread worker([] { push_toast(ToastKind::Error, "Download failed", "The server did not answer."); });
  worker.join();
  std::vector<ui::Message> heard;
  {
    std::unique_lock l(m);
    ASSERT_TRUE(cv.wait_for(l, 10s, [&] { return wakes > 0; })) << "the push did not wake the runtime";
  }
  for (int i = 0; i < 1000 && heard.empty(); ++i) {
    heard = tracker.poll();
    if (heard.empty()) std::this_thread::yield();
  }
  ASSERT_FALSE(heard.empty());
  for (auto& msg : heard) app.update(std::move(msg));
  ASSERT_EQ(app.toasts.toasts.size(), 1u);
  EXPECT_EQ(app.toasts.toasts[0].title, "Download failed");
  tracker.update(ui::Subscription::none());
}

TEST_F(ToastsTest, RepeatsFoldTitlesReplaceAndFiveLiveToastsPushTheOldestOut) {
  add(ToastKind::Error, "Failed", "disk");
  clock.advance(3s);
  clock.set_wall(clock.wall_now() + 3s);
  add(ToastKind::Error, "Failed", "disk");
  ASSERT_EQ(state.toasts.size(), 1u);
  EXPECT_EQ(state.toasts[0].repeat_count, 2u);
  EXPECT_EQ(*state.toasts[0].end, now() + 10s);
  ASSERT_EQ(state.notes.size(), 1u);
  EXPECT_EQ(state.notes[0].time_ms, static_cast<std::uint64_t>(clock.unix_millis()));
  EXPECT_FALSE(state.notes[0].read);

  add(ToastKind::Error, "Failed", "network");
  ASSERT_EQ(state.toasts.size(), 1u) << "the same title with another body replaces at once";
  EXPECT_EQ(state.toasts[0].body, "network");
  EXPECT_EQ(state.toasts[0].repeat_count, 1u);

  add(ToastKind::Info, "Alex is online", "", NotificationTopic::Online);
  add(ToastKind::Info, "Alex is online", "", NotificationTopic::Online);
  EXPECT_EQ(state.toasts.back().repeat_count, 1u);

  state = {};
  state.clock = &clock;
  for (const char* t : {"a", "b", "c", "d"}) add(ToastKind::Info, t);
  add(ToastKind::Info, "e");
  EXPECT_EQ(live(), 4u);
  ASSERT_EQ(state.toasts.size(), 5u);
  EXPECT_EQ(state.toasts[0].leaving_since, now());
  clock.advance(310ms);
  expire_toasts(state.toasts, now());
  EXPECT_EQ(state.toasts.size(), 5u);
  clock.advance(10ms);
  expire_toasts(state.toasts, now());
  ASSERT_EQ(state.toasts.size(), 4u);
  EXPECT_EQ(state.toasts[0].title, "b");
}

TEST_F(ToastsTest, DoNotDisturbAndShownToastsDecideTheEntries) {
  struct Case {
    ToastKind kind;
    NotificationTopic topic;
    bool dnd;
    bool toast;
    std::optional<bool> entry_read;  // none: no entry
  };
  const Case cases[] = {
      {ToastKind::Error, NotificationTopic::Other, true, true, false},
      {ToastKind::Warning, NotificationTopic::Other, true, false, false},
      {ToastKind::Info, NotificationTopic::Game, true, false, false},
      {ToastKind::Success, NotificationTopic::Other, true, false, std::nullopt},
      {ToastKind::Info, NotificationTopic::Online, true, false, std::nullopt},
      {ToastKind::Success, NotificationTopic::Other, false, true, std::nullopt},
      {ToastKind::Warning, NotificationTopic::Other, false, true, true},
  };
  for (const Case& c : cases) {
    state = {};
    state.clock = &clock;
    state.prefs.dnd_on = c.dnd;
    add(c.kind, "t", "", c.topic);
    const std::string what = std::to_string(static_cast<int>(c.kind)) + " dnd " + std::to_string(c.dnd);
    EXPECT_EQ(state.toasts.size(), c.toast ? 1u : 0u) << what;
    ASSERT_EQ(state.notes.size(), c.entry_read ? 1u : 0u) << what;
    if (c.entry_read) {
      EXPECT_EQ(state.notes[0].read, *c.entry_read) << what;
    }
  }
}

TEST_F(ToastsTest, AHoveredToastIsHeldInStepsButNeverPastItsLimit) {
  add(ToastKind::Success, "Saved");  // lifetime 4 s
  const Instant created = now();
  Toast& t = state.toasts[0];
  clock.advance(3800ms);  // the end is 0.2 s away
  set_toast_hovered(state.toasts, t.id, true, now());
  expire_toasts(state.toasts, now());
  EXPECT_EQ(*t.end, now() + 1500ms);
  clock.advance(1s);
  set_toast_hovered(state.toasts, t.id, false, now());
  EXPECT_EQ(*t.end, now() + 1500ms) << "leaving holds it 1.5 s too";
  set_toast_hovered(state.toasts, t.id, true, now());
  for (int i = 0; i < 15; ++i) {  // timer steps up to 19.8 s after it was raised
    clock.advance(1s);
    expire_toasts(state.toasts, now());
  }
  ASSERT_EQ(state.toasts.size(), 1u);
  EXPECT_EQ(*t.end, created + 4s + 15s);
  EXPECT_EQ(t.leaving_since, created + 19800ms);
  EXPECT_EQ(next_toast_tick(state.toasts), *t.leaving_since + 320ms);
}

TEST_F(ToastsTest, CloseAndClearMessagesChangeOnlyWhatTheySay) {
  app.toasts.clock = &clock;
  add_toast(app.toasts, ToastKind::Info, NotificationTopic::Other, 10, {}, "Hi", "", std::nullopt, false, 6);
  const std::uint64_t id = app.toasts.toasts[0].id;
  app.update(Message(AppMsg::CloseToast, id + 7));
  EXPECT_TRUE(app.toasts.toasts[0].live());
  app.update(Message(AppMsg::CloseToast, id));
  const Instant first = now();
  clock.advance(100ms);
  app.update(Message(AppMsg::CloseToast, id));
  EXPECT_EQ(app.toasts.toasts[0].leaving_since, first);

  app.toasts.notes.clear();
  app.toasts.notes_changed = false;
  app.update(Message(AppMsg::ClearNotifications));
  EXPECT_TRUE(app.toasts.notes_changed);

  app.update(Message(AppMsg::ToggleNotifications));
  EXPECT_TRUE(app.toasts.centre_open);
  EXPECT_EQ(app.toasts.centre_changed_at, now());
}

TEST_F(ToastsTest, EntriesFallIntoGroupsAndTheCentreCommandsKeepToThem) {
  struct Case {
    std::optional<ToastKind> kind;
    NotificationTopic topic;
    NotificationGroup group;
  };
  const Case cases[] = {
      {ToastKind::Warning, NotificationTopic::Game, NotificationGroup::Problems},
      {ToastKind::Info, NotificationTopic::Game, NotificationGroup::Game},
      {ToastKind::Error, NotificationTopic::Requests, NotificationGroup::Problems},
      {ToastKind::Info, NotificationTopic::Messages, NotificationGroup::Friends},
      {std::nullopt, NotificationTopic::Other, NotificationGroup::Launcher},
  };
  for (const Case& c : cases) EXPECT_EQ(note_group(c.kind, c.topic), c.group);

  auto note = [](std::string title, std::optional<ToastKind> kind, NotificationTopic topic) {
    NotificationNote n;
    n.title = std::move(title);
    n.kind = kind;
    n.topic = topic;
    return n;
  };
  using K = NotificationsAction::Kind;
  state.notes = {note("g1", ToastKind::Info, NotificationTopic::Game),
                 note("p1", ToastKind::Error, NotificationTopic::Other),
                 note("f1", ToastKind::Info, NotificationTopic::Online),
                 note("g2", ToastKind::Success, NotificationTopic::Game)};
  notifications_handle(state, {K::Filter, 2, 0}, now());
  const Instant picked = *state.centre_changed_at;
  clock.advance(1s);
  notifications_handle(state, {K::Filter, 2, 0}, now());
  EXPECT_EQ(state.centre_changed_at, picked) << "picking the same filter is no change";
  notifications_handle(state, {K::Filter, 0, 0}, now());
  notifications_handle(state, {K::MarkShownRead, 0, 0}, now());
  EXPECT_TRUE(state.notes[2].read);
  EXPECT_FALSE(state.notes[1].read) << "problems stay unread under Friends";

  notifications_handle(state, {K::Filter, 1, 0}, now());
  notifications_handle(state, {K::ClearShown, 0, 0}, now());
  ASSERT_EQ(state.notes.size(), 2u);
  EXPECT_EQ(state.notes[0].title, "p1");
  EXPECT_EQ(state.filter_group, 1) << "other entries are left, so the filter stays";
  notifications_handle(state, {K::Filter, kAllGroups, 0}, now());
  notifications_handle(state, {K::Remove, 0, 0}, now());
  notifications_handle(state, {K::Filter, 0, 0}, now());
  notifications_handle(state, {K::ClearShown, 0, 0}, now());
  EXPECT_TRUE(state.notes.empty());
  EXPECT_EQ(state.filter_group, kAllGroups);

  state.notes = {note("x", ToastKind::Info, NotificationTopic::Other)};
  for (K k : {K::MarkRead, K::Remove}) {
    state.notes_changed = false;
    notifications_handle(state, {k, 0, 1}, now());
    EXPECT_TRUE(state.notes_changed);
    ASSERT_EQ(state.notes.size(), 1u);
    EXPECT_FALSE(state.notes[0].read);
  }
}

}  // namespace
}  // namespace tarvik::app
