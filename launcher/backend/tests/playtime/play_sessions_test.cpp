// After a game: the profile's play counters and the session log.
#include <gtest/gtest.h>

#include <limits>

#include "../profiles/profile_route_fixture.h"
#include "tarvik/backend/playtime/play_sessions.h"
#include "tarvik/clock.h"
#include "tarvik/testing/lock_in_other_process.h"

namespace tarvik::testing {
namespace {

namespace fs = std::filesystem;

constexpr std::uint64_t kEnd = 1767225600000;
constexpr std::uint64_t kMax = std::numeric_limits<std::uint64_t>::max();

class PlaySessionTest : public ProfileRouteTest {
 protected:
  void SetUp() override {
    ProfileRouteTest::SetUp();
    clock_.set_wall(Clock::WallTime{} + std::chrono::milliseconds(kEnd));
    id_ = create("Main");
  }
  Json log() const {
    auto parsed = parse_json(read_file(home() / "config" / "playtime.json"));
    return parsed ? *parsed : Json();
  }
  Status append(std::uint64_t length, std::string_view version = "1.21.1",
                std::optional<std::string_view> server = std::nullopt) {
    return append_playtime_session(home(), id_, kEnd, length, version, server);
  }
  FakeClock clock_;
  ScopedDefaultClock use_clock_{clock_};
  std::string id_;
};

TEST_F(PlaySessionTest, TheFirstRunCreatesTheLogAndTheProfileCounters) {
  ASSERT_TRUE(record_play_session(*handle_.state, id_, 90000).ok());
  ASSERT_TRUE(append(90000, "1.21.1", std::string_view(" Play.Example.ORG:25565 ")).ok());
  Json doc = document(id_);
  EXPECT_EQ(doc["sessions"], 1);
  EXPECT_EQ(doc["lastPlayedAt"], kEnd);
  EXPECT_EQ(doc["playMillis"], 90000);
  EXPECT_EQ(log(), (Json{{"sessions", Json::array({Json{{"p", id_},
                                                         {"s", kEnd - 90000},
                                                         {"ms", 90000},
                                                         {"v", "1.21.1"},
                                                         {"srv", "play.example.org"}}})}}));
}

TEST_F(PlaySessionTest, StoredCountersThatAreNotCountsStartOverAndMaximaStay) {
  struct Case {
    Json sessions, play_millis;
    Json want_sessions, want_play_millis;
  } cases[] = {
      {"3", 1.5, 1, 500},
      {-4, -1, 1, 500},
      {nullptr, Json::object(), 1, 500},
      {7, 100, 8, 600},
      {kMax, kMax, kMax, kMax},
      {kMax - 1, kMax - 100, kMax, kMax},
  };
  for (const Case& c : cases) {
    Json doc = document(id_);
    doc["sessions"] = c.sessions;
    doc["playMillis"] = c.play_millis;
    write_file(profile_dir(id_) / "instance.json", to_pretty(doc));
    ASSERT_TRUE(record_play_session(*handle_.state, id_, 500).ok());
    Json after = document(id_);
    EXPECT_EQ(after["sessions"], c.want_sessions) << c.sessions;
    EXPECT_EQ(after["playMillis"], c.want_play_millis) << c.play_millis;
  }
  // A document that cannot take the keys is left as it is.
  write_file(profile_dir(id_) / "instance.json", "[1]");
  auto refused = record_play_session(*handle_.state, id_, 500);
  ASSERT_FALSE(refused.ok());
  EXPECT_EQ(refused.error(), (BackendError{"Profile files could not be accessed safely.", 500}));
  EXPECT_EQ(read_file(profile_dir(id_) / "instance.json"), "[1]");
}

TEST_F(PlaySessionTest, EntriesKeepServerAndVersionOnlyInTheirStoredForm) {
  const std::string long_name = std::string(79, 'a') + "\u00e9\u00e9";  // 81 characters, 83 bytes
  struct Case {
    std::string version;
    std::optional<std::string> server;
    Json want_v, want_srv;  // null: absent
  } cases[] = {
      {"1.21.1", " Play.Example.ORG:25565 ", "1.21.1", "play.example.org"},
      {"1.21.1", "Play.Example.org:25566", "1.21.1", "play.example.org:25566"},
      {"1.21.1", ":25565", "1.21.1", nullptr},
      {"1.21.1", " \t\u3000", "1.21.1", nullptr},
      {"1.21.1", long_name, "1.21.1", std::string(79, 'a') + "\u00e9"},
      {std::string(64, 'v'), std::nullopt, std::string(64, 'v'), nullptr},
      {std::string(65, 'v'), std::nullopt, nullptr, nullptr},
      {"", std::nullopt, nullptr, nullptr},
  };
  for (const Case& c : cases) {
    std::optional<std::string_view> server;
    if (c.server) server = *c.server;
    ASSERT_TRUE(append(0, c.version, server).ok());
    Json entry = log()["sessions"].back();
    EXPECT_EQ(entry.value("v", Json(nullptr)), c.want_v) << c.version;
    EXPECT_EQ(entry.value("srv", Json(nullptr)), c.want_srv) << c.server.value_or("-");
    EXPECT_EQ(entry["s"], kEnd);
  }
}

TEST_F(PlaySessionTest, TheLogKeepsTheNewest5000AndItsOtherKeys) {
  Json sessions = Json::array();
  for (int i = 0; i < 5000; ++i) sessions.push_back(Json{{"p", "old-" + std::to_string(i)}, {"s", i}, {"ms", 1}});
  write_file(home() / "config" / "playtime.json", to_pretty(Json{{"sessions", sessions}, {"note", "kept"}}));
  ASSERT_TRUE(append(10).ok());
  Json after = log();
  ASSERT_EQ(after["sessions"].size(), 5000u);
  EXPECT_EQ(after["sessions"].front()["p"], "old-1");
  EXPECT_EQ(after["sessions"].back()["p"], id_);
  EXPECT_EQ(after["note"], "kept");

  write_file(home() / "config" / "playtime.json", R"({"sessions": {"not": "a list"}, "note": 1})");
  ASSERT_TRUE(append(10).ok());
  EXPECT_EQ(log()["sessions"].size(), 1u);
  EXPECT_EQ(log()["note"], 1);
}

TEST_F(PlaySessionTest, ADamagedLogIsSetAsideAndListedOnce) {
  write_file(home() / "config" / "playtime.json", "{not json");
  ASSERT_TRUE(append(10).ok());
  const std::string aside = "playtime.json.damaged-" + std::to_string(kEnd / 1000);
  EXPECT_EQ(read_file(home() / "config" / aside), "{not json");
  EXPECT_EQ(log()["sessions"].size(), 1u);
  Json files = request("GET", "/recovered")["data"]["files"];
  EXPECT_EQ(std::count(files.begin(), files.end(), Json("config/playtime.json")), 1);
  EXPECT_EQ(request("GET", "/recovered")["data"]["files"], Json::array());
}

TEST_F(PlaySessionTest, ARunIsRecordedOnceTheLockHeldElsewhereIsFree) {
  ASSERT_TRUE(append(1).ok());  // makes the config folder and the lock file
  auto holder = std::make_unique<LockInOtherProcess>(home() / "config" / "playtime.json.lock");
  ASSERT_TRUE(holder->held());
  int pauses = 0;
  GameRunRecord run{id_, kEnd, 4000, "1.21.1", std::nullopt};
  GameRunWrites writes = record_game_run(handle_.state, run, [&](std::chrono::milliseconds) {
    if (++pauses == 2) holder.reset();  // the other process lets go while the run waits
  });
  EXPECT_TRUE(writes.profile.get().ok());
  Status logged = writes.log.get();
  EXPECT_TRUE(logged.ok()) << logged.error().message;
  EXPECT_EQ(pauses, 2);
  ASSERT_EQ(log()["sessions"].size(), 2u);
  EXPECT_EQ(log()["sessions"].back()["ms"], 4000);
  EXPECT_EQ(document(id_)["playMillis"], 4000);
}

}  // namespace
}  // namespace tarvik::testing
