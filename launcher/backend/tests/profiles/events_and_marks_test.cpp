// The back end's event queue and the per-profile marks of game starts.
#include <gtest/gtest.h>

#include "tarvik/backend/backend_state.h"
#include "tarvik/backend/event_queue.h"
#include "tarvik/backend/profiles/running_marks.h"
#include "tarvik/clock.h"

namespace tarvik::testing {
namespace {

std::vector<std::uint64_t> sequences(const std::vector<BackendEvent>& events) {
  std::vector<std::uint64_t> out;
  for (const auto& e : events) out.push_back(e.sequence);
  return out;
}

std::vector<std::uint64_t> range(std::uint64_t from, std::uint64_t to) {
  std::vector<std::uint64_t> out;
  for (auto s = from; s <= to; ++s) out.push_back(s);
  return out;
}

TEST(EventQueue, KeepsTheNewest1024AndTellsLateReaders) {
  BackendEventQueue q;
  for (int i = 1; i <= 1024; ++i) ASSERT_TRUE(q.publish(Json{{"type", "n"}, {"n", i}}).ok());
  EXPECT_EQ(sequences(*read_backend_events(q, 0)), range(1, 1024));
  ASSERT_TRUE(q.publish(Json{{"type", "n"}, {"n", 1025}}).ok());

  auto gone = read_backend_events(q, 0);
  ASSERT_FALSE(gone.ok());
  EXPECT_EQ(gone.error().message, "Event cursor no longer available");
  auto late = read_backend_events(q, 1);
  ASSERT_TRUE(late.ok());
  EXPECT_EQ(sequences(*late), range(2, 1025));
  EXPECT_EQ((*late).back().event["n"], 1025);

  EXPECT_TRUE(read_backend_events(q, 1025)->empty());
  EXPECT_EQ(read_backend_events(q, 1026).error().message, "Event cursor no longer available");
  EXPECT_EQ(read_backend_events(q, UINT64_MAX).error().message, "Event cursor no longer available");
  // The reader that was told starts again from the newest.
  EXPECT_EQ(*current_event_cursor(q), 1025u);
}

TEST(EventQueue, LateSubscriberSeesOnlyWhatFollows) {
  BackendEventQueue q;
  EXPECT_TRUE(read_backend_events(q, 0)->empty());
  for (int i = 0; i < 10; ++i) publish_backend_event(q, Json{{"type", "old"}});
  std::uint64_t cursor = *current_event_cursor(q);
  publish_backend_event(q, Json{{"type", "new"}});
  auto events = *read_backend_events(q, cursor);
  ASSERT_EQ(events.size(), 1u);
  EXPECT_EQ(events[0].sequence, 11u);
  EXPECT_EQ(events[0].event["type"], "new");
}

TEST(EventQueue, WithheldProfilesAreNeitherQueuedNorCounted) {
  BackendEventQueue q;
  const std::string id = "00000000-0000-4000-8000-000000000001";
  withhold_profile_events(q, id);
  publish_backend_event(q, Json{{"type", "a"}});
  publish_backend_event(q, Json{{"type", "phase"}, {"instanceId", id}});
  publish_backend_event(q, Json{{"type", "upper"}, {"instanceId", "00000000-0000-4000-8000-00000000000A"}});
  publish_backend_event(q, Json{{"type", "numeric"}, {"instanceId", 7}});
  publish_backend_event(q, Json::array({id}));
  auto events = *read_backend_events(q, 0);
  EXPECT_EQ(sequences(events), range(1, 4));
  EXPECT_EQ(events[1].event["type"], "upper");

  stop_withholding_events(q, id);
  stop_withholding_events(q, id);  // both the take-over and the game's end may call it
  publish_backend_event(q, Json{{"type", "phase"}, {"instanceId", id}});
  EXPECT_EQ(read_backend_events(q, 4)->at(0).sequence, 5u);

  // A broken set lock skips the check: the profile's events are queued anyway.
  withhold_profile_events(q, id);
  q.poison_withheld_for_tests();
  publish_backend_event(q, Json{{"type", "phase"}, {"instanceId", id}});
  EXPECT_EQ(*current_event_cursor(q), 6u);
  stop_withholding_events(q, id);  // changes nothing on a broken lock
}

TEST(EventQueue, BrokenLogLockFailsEveryCallButNotThePublisher) {
  BackendEventQueue q;
  publish_backend_event(q, Json{{"type", "a"}});
  q.poison_log_for_tests();
  auto published = q.publish(Json{{"type", "b"}});
  ASSERT_FALSE(published.ok());
  EXPECT_EQ(published.error().message, "Event state unavailable");
  publish_backend_event(q, Json{{"type", "c"}});  // dropped without a word
  EXPECT_EQ(current_event_cursor(q).error().message, "Event state unavailable");
  EXPECT_EQ(read_backend_events(q, 0).error().message, "Event state unavailable");
}

TEST(EventQueue, WakeTicketCatchesAPublishBeforeTheWait) {
  BackendEventQueue q;
  auto ticket = q.wake_ticket();
  EXPECT_FALSE(q.wait_for_publish_since(ticket, std::chrono::milliseconds(0)));
  // Published after the reader's read but before it waits: the wait must not sleep through it.
  publish_backend_event(q, Json{{"type", "a"}});
  EXPECT_TRUE(q.wait_for_publish_since(ticket, std::chrono::milliseconds(0)));
  EXPECT_FALSE(q.wait_for_publish_since(q.wake_ticket(), std::chrono::milliseconds(0)));
}

// ----- running-game marks -------------------------------------------------------------------

TEST(RunningMarks, TakeGameEntry) {
  GameTableMap table;
  table["a"] = nullptr;
  EXPECT_EQ(take_game_entry(table, "b"), std::nullopt);
  EXPECT_EQ(table.size(), 1u);
  auto taken = take_game_entry(table, "a");
  ASSERT_TRUE(taken.has_value());
  EXPECT_TRUE(table.empty());
  EXPECT_EQ(take_game_entry(table, "a"), std::nullopt);
}

TEST(RunningMarks, PendingLaunchesAreBoundedByAgeAndCount) {
  FakeClock clock;
  PendingLaunchTable table;
  auto stamp = [&](std::chrono::seconds ago) { return PendingLaunch{clock.wall_now() - ago, Json::object()}; };
  for (int i = 0; i < 32; ++i)
    ASSERT_TRUE(store_pending_launch(table, "p" + std::to_string(i), stamp(std::chrono::seconds(100 - i)), clock).ok());

  // Replacing a profile's own record evicts nobody, even when full.
  ASSERT_TRUE(store_pending_launch(table, "p5", PendingLaunch{clock.wall_now(), Json{{"v", 2}}}, clock).ok());
  EXPECT_EQ(table.lock()->size(), 32u);
  EXPECT_EQ(table.lock()->find("p5")->second.profile_document, (Json{{"v", 2}}));
  // A 33rd profile evicts the oldest record (p0, stored 100 seconds ago).
  ASSERT_TRUE(store_pending_launch(table, "new", stamp(std::chrono::seconds(0)), clock).ok());
  EXPECT_EQ(table.lock()->size(), 32u);
  EXPECT_FALSE(table.lock()->count("p0"));

  // After 30 minutes of quiet every older record goes, except one stamped in the future.
  table.lock()->emplace("future", PendingLaunch{clock.wall_now() + std::chrono::hours(2), Json::object()});
  clock.advance(std::chrono::seconds(1800));
  ASSERT_TRUE(store_pending_launch(table, "fresh", stamp(std::chrono::seconds(0)), clock).ok());
  auto map = table.lock();
  EXPECT_EQ(map->size(), 2u);
  EXPECT_TRUE(map->count("future"));
  EXPECT_TRUE(map->count("fresh"));
  map.release();

  // 1,799 whole seconds is still young.
  PendingLaunchTable young;
  ASSERT_TRUE(store_pending_launch(young, "a", PendingLaunch{clock.wall_now() - std::chrono::milliseconds(1799999), Json()}, clock).ok());
  ASSERT_TRUE(store_pending_launch(young, "b", stamp(std::chrono::seconds(0)), clock).ok());
  EXPECT_EQ(young.lock()->size(), 2u);

  table.mark_poisoned();
  auto refused = store_pending_launch(table, "x", stamp(std::chrono::seconds(0)), clock);
  ASSERT_FALSE(refused.ok());
  EXPECT_EQ(refused.error(), (BackendError{"Game process state is unavailable.", 500}));
}

}  // namespace
}  // namespace tarvik::testing
