#include "text/status_texts.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <ctime>
#include <limits>

#include "i18n/translation.h"
#include "tarvik/clock.h"
#include "text/text_width.h"

namespace tarvik::app {
namespace {

using std::chrono::milliseconds;

TEST(StatusTexts, SettingsSaveReplies) {
  auto slow = settings_save_reply(Json::parse(R"({"status": 0, "timedOut": true, "data": {}})"));
  EXPECT_EQ(slow.title, "Your settings are slow to save");
  EXPECT_EQ(slow.body, "The last change may not be kept. Newer changes are saved as you make them.");
  struct Case {
    const char* reply;
    const char* body;
  } cases[] = {
      {R"({"status": 500, "data": {"error": "  "}})", "Try again in a moment."},
      {R"({"status": 500, "data": {"error": " Disk full "}})", " Disk full "},
      {R"({"status": 500, "timedOut": "true", "data": {"error": 3}})", "Try again in a moment."},
      {R"([])", "Try again in a moment."},
  };
  for (const auto& c : cases) {
    auto reply = settings_save_reply(Json::parse(c.reply));
    EXPECT_EQ(reply.title, "Couldn't save your settings") << c.reply;
    EXPECT_EQ(reply.body, c.body) << c.reply;
  }
}

TEST(StatusTexts, CloudErrors) {
  constexpr const char* kUnavailable = "Tarvik's online services aren't available right now. Try again later.";
  struct Case {
    const char* reply;
    const char* text;
  } cases[] = {
      {R"({"status": 401})", "Sign in with a Microsoft account to keep profiles on every PC."},
      {R"({"status": 404})", kUnavailable},
      {R"({"status": 502})", kUnavailable},
      {R"({"status": 503})", kUnavailable},
      {R"({"status": 409, "data": {"error": "Limit reached"}})", "Limit reached"},
      {R"({"status": 409, "data": {}})", "You can keep up to 20 profiles on every PC."},
      {R"({"status": 409.0, "data": {"error": "Limit reached"}})", "Try again in a moment."},
      {R"({"status": 429})", "Too many changes at once. Try again in a moment."},
      {R"({"status": -401})", "Try again in a moment."},
      {R"({})", "Try again in a moment."},
  };
  for (const auto& c : cases) EXPECT_EQ(cloud_error_text(Json::parse(c.reply)), c.text) << c.reply;
}

class ClockTest : public ::testing::Test {
 protected:
  void TearDown() override {
    if (old_tz_) setenv("TZ", old_tz_->c_str(), 1);
    else unsetenv("TZ");
    tzset();
  }
  void set_now(std::int64_t ms) { clock_.set_wall(Clock::WallTime(milliseconds(ms))); }
  void set_zone(const char* tz) {
    if (const char* old = std::getenv("TZ"); old && !old_tz_) old_tz_ = old;
    setenv("TZ", tz, 1);
    tzset();
  }

  FakeClock clock_;
  std::optional<std::string> old_tz_;
};

TEST_F(ClockTest, RelativeTimeLabels) {
  constexpr std::int64_t kNow = 1741305600000, kDay = 86400000;
  set_now(kNow);
  const std::pair<std::int64_t, const char*> cases[] = {
      {59999, "just now"},         {60000, "1 min ago"},        {3599999, "59 min ago"},
      {3600000, "1 h ago"},        {kDay, "1 day ago"},         {29 * kDay, "29 days ago"},
      {30 * kDay, "1 month ago"},  {61 * kDay, "2 months ago"}, {-5000, "just now"},
  };
  for (auto [ago, text] : cases) EXPECT_EQ(relative_time_label(static_cast<std::uint64_t>(kNow - ago), clock_), text) << ago;
  set_now(-1000);
  EXPECT_EQ(relative_time_label(0, clock_), "just now");
}

TEST_F(ClockTest, LocalOffsetFromTheZone) {
  set_zone("IST-5:30");
  set_now(1741305600000 + 3600000);  // 01:00 UTC, 06:30 local
  EXPECT_EQ(local_utc_offset(clock_), 330);
  set_now(1741305600000 - 3600000);  // 23:00 UTC, 04:30 local on the next day
  EXPECT_EQ(local_utc_offset(clock_), 330);
  set_zone("HST10");
  set_now(1741305600000 + 3600000);  // 01:00 UTC, 15:00 local on the day before
  EXPECT_EQ(local_utc_offset(clock_), -600);
  set_zone("FAR-15");
  EXPECT_EQ(local_utc_offset(clock_), 0);
}

TEST(StatusTexts, CapitalizeFirst) {
  const std::pair<const char*, const char*> cases[] = {
      {"fabric", "Fabric"}, {"\xc3\x9fig", "SSig"}, {"\xc2\xb5s", "\xce\x9cs"}, {"\xc3\xbf", "\xc5\xb8"},
      {"", ""},             {"1st", "1st"},          {"\xff" "abc", "\xff" "abc"},
  };
  for (auto [text, capital] : cases) EXPECT_EQ(capitalize_first(text), capital) << text;
}

TEST(TextWidth, FitsByEstimate) {
  // 100 px at size 10 and factor 0.5: 20 characters a line.
  EXPECT_EQ(fit_text_to_width("exactly twenty chars", 100, 10, 0.5f, 1), "exactly twenty chars");
  EXPECT_EQ(fit_text_to_width("twenty-one characters", 100, 10, 0.5f, 1), "twenty-one characte\u2026");
  EXPECT_EQ(fit_text_to_width("abcdefghijklmno qrstuvwxyz", 100, 10, 0.5f, 1), "abcdefghijklmno\u2026");
  EXPECT_EQ(fit_text_to_width("abcdefghijklmnop: qrstuvwxyz", 100, 10, 0.5f, 1), "abcdefghijklmnop\u2026");
  EXPECT_EQ(fit_text_to_width("abcdefghijklmnopqrstuvwxyz", 100, 10, 0.5f, 1), "abcdefghijklmnopqrs\u2026");
  EXPECT_EQ(fit_text_to_width("ab cdefghijklmnopqrstuvwxyz", 100, 10, 0.5f, 1), "ab cdefghijklmnopqr\u2026");
  // Too narrow still allows 4 a line; two lines give 0.85 x 8 = 6.8, so 6.
  EXPECT_EQ(fit_text_to_width("abcdefg", 1, 10, 0.5f, 2), "abcde\u2026");
  EXPECT_EQ(fit_text_to_width("abcdef", 1, 10, 0.5f, 2), "abcdef");
  EXPECT_EQ(fit_text_to_width(",. -:,. -:", 1, 10, 0.5f, 1), "\u2026");
  EXPECT_EQ(fit_text_to_width("\u00e9\u00e9\u00e9\u00e9\u00e9", 1, 10, 0.5f, 1), "\u00e9\u00e9\u00e9\u2026");
  EXPECT_EQ(fit_text_to_width("abc", 1, 10, 0.5f, 0), "\u2026");
}

TEST(TextWidth, ShortTimes) {
  constexpr std::int64_t kNoon = 1741348800000;  // 2025-03-07 12:00 UTC
  const std::pair<std::int64_t, const char*> same_day[] = {
      {59999, "Just now"}, {60000, "1 min ago"}, {61 * 60000, "1 h ago"}, {-60000, "Just now"}};
  for (auto [ago, text] : same_day) EXPECT_EQ(relative_time_text(kNoon - ago, kNoon, 0), text) << ago;
  // Yesterday 23:59 local, in a zone 2 hours ahead.
  EXPECT_EQ(relative_time_text(kNoon - 12 * 3600000 - 2 * 3600000 - 60000, kNoon, 120), "23:59");
  EXPECT_EQ(relative_time_text(kNoon - 86400000 + 1800000, kNoon, -330), "07:00");
  EXPECT_EQ(relative_time_text(-60000, kNoon, 0), "23:59");
  // Timestamps at the ends of the range shift by the zone without overflowing.
  constexpr auto kMax = std::numeric_limits<std::int64_t>::max(), kMin = std::numeric_limits<std::int64_t>::min();
  EXPECT_EQ(relative_time_text(kMax, kMax, 840), "Just now");
  EXPECT_EQ(relative_time_text(kMin, kMin, -840), "Just now");
}

}  // namespace
}  // namespace tarvik::app
