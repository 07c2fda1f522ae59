// When Home invites a player with only offline names to sign in, and how long "Not now"
// keeps the card away.
#include "home/signin_card_rule.h"

#include <gtest/gtest.h>

#include <limits>

namespace tarvik::app {
namespace {

constexpr std::uint64_t kDay = 86'400'000;
constexpr std::uint64_t kNow = 1'800'000'000'000;

App offline_player(std::optional<Json> later) {
  App app;
  app.accounts.loaded = true;
  app.accounts.list.push_back(AccountEntry{"u", "Steve2", "offline", true});
  app.settings = Json{{"ui", Json::object()}};
  if (later) app.settings["ui"]["signin.later"] = *later;
  return app;
}

TEST(SignInCardRule, WhoSeesTheCard) {
  EXPECT_TRUE(shows_signin_card(offline_player(std::nullopt), kNow));
  App none = offline_player(std::nullopt);
  none.accounts.list.clear();
  EXPECT_FALSE(shows_signin_card(none, kNow)) << "no account at all";
  App unloaded = offline_player(std::nullopt);
  unloaded.accounts.loaded = false;
  EXPECT_FALSE(shows_signin_card(unloaded, kNow));
  App microsoft = offline_player(std::nullopt);
  microsoft.accounts.list.push_back(AccountEntry{"m", "Alex", "microsoft", false});
  EXPECT_FALSE(shows_signin_card(microsoft, kNow));
  App tour = offline_player(std::nullopt);
  tour.tour_active = 1;
  EXPECT_FALSE(shows_signin_card(tour, kNow));
  App no_settings = offline_player(std::nullopt);
  no_settings.settings = nullptr;
  EXPECT_TRUE(shows_signin_card(no_settings, kNow));
}

TEST(SignInCardRule, NotNowPutsTheCardOffForLongerEachTime) {
  auto at = [](std::uint64_t days_ago, std::uint32_t count) {
    return std::to_string(kNow - days_ago * kDay) + ":" + std::to_string(count);
  };
  struct Case {
    Json later;
    bool shown;
  };
  const Case cases[] = {
      {at(2, 1), false},
      {at(3, 1), true},
      {at(2, 0), false},
      {at(3, 0), true},
      {at(11, 3), false},
      {at(12, 3), true},
      {at(23, 4), false},
      {at(24, 4), true},
      {at(23, 4'000'000'000u), false},
      {"+" + at(2, 1), false},
      {std::to_string(std::numeric_limits<std::uint64_t>::max() - 5) + ":1", false},
      {"x:1:2", true},
      {std::to_string(kNow) + ":1:2", true},
      {"1800000000000", true},
      {"-5:1", true},
      {"+:1", true},
      {std::to_string(kNow) + ":4294967296", true},
      {"18446744073709551616:1", true},
      {Json(kNow), true},
  };
  for (const Case& c : cases) EXPECT_EQ(shows_signin_card(offline_player(c.later), kNow), c.shown) << c.later.dump();
}

}  // namespace
}  // namespace tarvik::app
