// GET /stats/playtime: the query, the range and the figures over fixture logs.
#include <gtest/gtest.h>

#include "../profiles/profile_route_fixture.h"
#include "tarvik/backend/playtime/playtime_stats.h"
#include "tarvik/clock.h"

namespace tarvik::testing {
namespace {

constexpr std::int64_t kDay = 86'400'000;
constexpr std::int64_t kHour = 3'600'000;
constexpr std::int64_t kMinute = 60'000;
// 2026-01-01 12:00 UTC, a Thursday.
constexpr std::int64_t kToday = 20454;
constexpr std::int64_t kNow = kToday * kDay + 12 * kHour;

Json session(std::string p, std::int64_t s, std::int64_t ms) { return Json{{"p", std::move(p)}, {"s", s}, {"ms", ms}}; }

Json stats(const Json& sessions, int days = 30, int tz = 0, const ProfileTable& profiles = {}) {
  return compute_playtime_stats(sessions, profiles, kNow, PlaytimeQuery{days, tz});
}

class PlaytimeRouteTest : public ProfileRouteTest {
 protected:
  void SetUp() override {
    ProfileRouteTest::SetUp();
    clock_.set_wall(Clock::WallTime{} + std::chrono::milliseconds(kNow));
  }
  FakeClock clock_;
  ScopedDefaultClock use_clock_{clock_};
};

TEST_F(PlaytimeRouteTest, WithoutALogTheRangeIsEmptyAndAllTimeHasNoPreviousRange) {
  Json reply = request("GET", "/stats/playtime?tz=0");
  ASSERT_EQ(status(reply), 200) << reply;
  const Json& d = reply["data"];
  EXPECT_EQ(d["days"], 30);
  EXPECT_EQ(d["span"], 30);
  ASSERT_EQ(d["perDay"].size(), 30u);
  for (const Json& day : d["perDay"]) EXPECT_EQ(day["ms"], 0);
  EXPECT_EQ(d["perDay"].back()["date"], "2026-01-01");
  EXPECT_EQ(d["perDay"].front()["date"], "2025-12-03");
  EXPECT_TRUE(d["peakHour"].is_null());
  EXPECT_TRUE(d["peakWeekday"].is_null());
  EXPECT_TRUE(d["since"].is_null());
  EXPECT_EQ(d["prevMs"], 0);

  Json all = request("GET", "/stats/playtime?days=all&tz=0")["data"];
  EXPECT_EQ(all["days"], 0);
  EXPECT_EQ(all["span"], 7);
  EXPECT_TRUE(all["prevMs"].is_null());
  EXPECT_TRUE(all["prevSessions"].is_null());
  EXPECT_TRUE(all["prevActiveDays"].is_null());
}

TEST_F(PlaytimeRouteTest, ProfilesNameTheirSessionsAndADeletedOneHasNoName) {
  const std::string id = create("Main", "1.20.1");
  Json log = Json::array({session(id, kNow - 2 * kHour, kHour), session("0f8fad5b-d9cb-469f-a165-70867728950e", kNow - kHour, 2 * kHour)});
  write_file(home() / "config" / "playtime.json", to_pretty(Json{{"sessions", log}}));
  Json d = request("GET", "/stats/playtime?days=1&tz=0")["data"];
  ASSERT_EQ(d["perProfile"].size(), 2u);
  // The deleted profile played longer, so it comes first; a run past now counts to the end of today.
  EXPECT_EQ(d["perProfile"][0]["name"], nullptr);
  EXPECT_EQ(d["perProfile"][0]["ms"], 2 * kHour);
  EXPECT_EQ(d["perProfile"][1]["name"], "Main");
  EXPECT_EQ(d["perVersion"], Json::array({Json{{"version", "1.20.1"}, {"ms", kHour}, {"sessions", 1}}}));
}

TEST_F(PlaytimeRouteTest, TheQueryIsCheckedDaysFirst) {
  struct Case {
    std::string query;
    int status;
    std::string error;
  } cases[] = {
      {"days=7&tz=840", 200, ""},
      {"days=0&tz=-840", 200, ""},
      {"days=365&tz=%2B840", 200, ""},
      {"tz=841", 400, "Invalid time zone offset."},
      {"tz=", 400, "Invalid time zone offset."},
      {"tz=-", 400, "Invalid time zone offset."},
      {"tz=1.5", 400, "Invalid time zone offset."},
      {"tz=99999999999", 400, "Invalid time zone offset."},
      {"days=14", 400, "Choose today, 7, 30, 90 or 365 days, or all time."},
      {"days=14&tz=x", 400, "Choose today, 7, 30, 90 or 365 days, or all time."},
      {"days=", 400, "Choose today, 7, 30, 90 or 365 days, or all time."},
  };
  for (const Case& c : cases) {
    Json reply = request("GET", "/stats/playtime?" + c.query);
    EXPECT_EQ(status(reply), c.status) << c.query;
    EXPECT_EQ(error(reply), c.error) << c.query;
  }
}

TEST(PlaytimeStats, ASessionOverMidnightSplitsOverDaysAndHoursAndCountsOnce) {
  const int tz = 60;  // local midnight is 23:00 UTC
  const std::int64_t local_midnight = kToday * kDay - tz * kMinute;
  Json d = stats(Json::array({session("p", local_midnight - 30 * kMinute, kHour)}), 7, tz);
  EXPECT_EQ(d["sessions"], 1);
  EXPECT_EQ(d["perDay"][5]["ms"], 30 * kMinute);
  EXPECT_EQ(d["perDay"][6]["ms"], 30 * kMinute);
  EXPECT_EQ(d["perHour"][23], 30 * kMinute);
  EXPECT_EQ(d["perHour"][0], 30 * kMinute);
  EXPECT_EQ(d["perWeekday"][2], 30 * kMinute);  // Wednesday
  EXPECT_EQ(d["perWeekday"][3], 30 * kMinute);  // Thursday
  EXPECT_EQ(d["activeDays"], 2);
  EXPECT_EQ(d["streak"], 2);
  // The same play measured at UTC lies on one day.
  EXPECT_EQ(stats(Json::array({session("p", local_midnight - 30 * kMinute, kHour)}), 7, 0)["activeDays"], 1);
}

TEST(PlaytimeStats, PeaksBucketsAndWhatCountsAsASession) {
  const std::int64_t midnight = kToday * kDay;
  Json log = Json::array({
      session("p", midnight - kDay + 20 * kHour, kHour),  // yesterday 20:00
      session("p", midnight - kDay + 21 * kHour, kHour),  // yesterday 21:00: equal total, later hour wins
      session("p", midnight - kDay + 3 * kHour, 0),       // 0 ms: counts nowhere but `since`
      session("p", midnight - kDay + 5 * kHour, 15 * kMinute),
      Json{{"p", 1}, {"s", midnight - 40 * kDay}, {"ms", 5}},  // unusable, still the earliest `s`
      Json{{"p", "p"}, {"s", midnight}, {"ms", -5}},
      "not an object",
  });
  Json d = stats(log, 7);
  EXPECT_EQ(d["peakHour"], 21);
  EXPECT_EQ(d["sessions"], 3);
  EXPECT_EQ(d["lengths"], Json::array({0, 1, 0, 2, 0, 0}));
  EXPECT_EQ(d["longestMs"], kHour);
  EXPECT_EQ(d["since"], midnight - 40 * kDay);
  EXPECT_EQ(d["streak"], 1);  // played yesterday, not today
  EXPECT_EQ(d["avgMs"], (2 * kHour + 15 * kMinute) / 3);
  EXPECT_EQ(d["perProfile"][0]["sessions"], 3);
}

TEST(PlaytimeStats, AllTimeRangeAndStreakWalksAreBounded) {
  const std::int64_t midnight = kToday * kDay;
  Json d = stats(Json::array({session("p", midnight - 2000 * kDay, kHour), session("p", midnight, kHour)}), 0);
  EXPECT_EQ(d["span"], 1100);
  EXPECT_EQ(d["sessions"], 1);
  EXPECT_EQ(d["since"], midnight - 2000 * kDay);
  EXPECT_EQ(d["bestStreak"], 1);

  // A stored run that claims years adds at most 1,100 played days; real runs before it still
  // join the streak it ends.
  const std::int64_t years = 3650 * kDay;
  Json long_run = stats(Json::array({session("p", kNow - years, years)}), 7);
  EXPECT_EQ(long_run["bestStreak"], 1100);
  EXPECT_EQ(long_run["streak"], 1100);
  EXPECT_EQ(long_run["totalMs"], 6 * kDay + 12 * kHour);
}

}  // namespace
}  // namespace tarvik::testing
