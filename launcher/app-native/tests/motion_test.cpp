#include <nlohmann/json.hpp>

#include "app_test_support.h"

namespace tarvik::app {
namespace {

using namespace std::chrono_literals;

// The motion state is process-wide: every test starts from, and leaves, the defaults.
class Motion : public ::testing::Test {
 protected:
  Motion() { reset_motion_for_tests(); }
  ~Motion() override { reset_motion_for_tests(); }
};

struct ModeCase {
  std::optional<std::string_view> text;
  unsigned slow_glides;
  MotionSetting setting;
  bool allowed;
};

TEST_F(Motion, SettingAndSlowGlidesDecideWhetherAnythingMoves) {
  const ModeCase cases[] = {
      {"on", 0, MotionSetting::On, true},
      {"on", 5, MotionSetting::On, true},
      {"off", 0, MotionSetting::Off, false},
      {"On", 0, MotionSetting::Automatic, true},
      {"ON", 1, MotionSetting::Automatic, true},
      {"Off", 0, MotionSetting::Automatic, true},
      {"auto", 1, MotionSetting::Automatic, true},
      {"", 2, MotionSetting::Automatic, false},
      {std::nullopt, 0, MotionSetting::Automatic, true},
      {std::nullopt, 1, MotionSetting::Automatic, true},
      {std::nullopt, 2, MotionSetting::Automatic, false},
      {"On", 2, MotionSetting::Automatic, false},
      {"x", 3, MotionSetting::Automatic, false},
  };
  for (const auto& c : cases) {
    reset_motion_for_tests();
    for (unsigned i = 0; i < c.slow_glides; ++i) raise_slow_glide_count();
    set_motion_mode(c.text);
    SCOPED_TRACE(std::string(c.text.value_or("<none>")) + " after " + std::to_string(c.slow_glides));
    EXPECT_EQ(motion_setting(), c.setting);
    EXPECT_EQ(motion_allowed(), c.allowed);
  }
}

TEST_F(Motion, SwitchingToAutomaticAfterSlowGlidesStopsAtOnceAndTheCountStopsAt255) {
  set_motion_mode("on");
  for (int i = 0; i < 300; ++i) raise_slow_glide_count();
  EXPECT_EQ(slow_glide_count(), 255);
  EXPECT_TRUE(motion_allowed());
  set_motion_mode(std::nullopt);
  EXPECT_FALSE(motion_allowed());
}

TEST_F(Motion, MotionMemberIsTakenOnlyWhenItIsAString) {
  using nlohmann::json;
  EXPECT_EQ(motion_member(json::parse(R"({"ui":{"motion":"off"}})")), "off");
  EXPECT_EQ(motion_member(json::parse(R"({"ui":{"motion":3}})")), std::nullopt);
  EXPECT_EQ(motion_member(json::parse(R"({"ui":{"motion":true}})")), std::nullopt);
  EXPECT_EQ(motion_member(json::parse(R"({"ui":{}})")), std::nullopt);
  EXPECT_EQ(motion_member(json::parse(R"({"ui":"motion"})")), std::nullopt);
  EXPECT_EQ(motion_member(json::parse(R"([1])")), std::nullopt);
}

TEST_F(Motion, NextAnimationTickFollowsOneGridFromTheFirstUse) {
  FakeClock clock;
  ScopedDefaultClock use_clock(clock);
  const Instant before = clock.monotonic_now() - 1ms;
  const Instant epoch = clock.monotonic_now();
  EXPECT_EQ(next_animation_tick(before), epoch);  // the first use sets the grid
  EXPECT_EQ(next_animation_tick(epoch + 250ms), epoch + 300ms);
  EXPECT_EQ(next_animation_tick(epoch + 300ms), epoch + 400ms);
  EXPECT_EQ(next_animation_tick(epoch), epoch + 100ms);
  clock.advance(5s);  // the grid does not move with the clock
  EXPECT_EQ(next_animation_tick(epoch + 299'999'999ns), epoch + 300ms);
}

TEST_F(Motion, TransitionEasesReversesFromWhereItStandsAndJumpsWithoutMotion) {
  const Instant t0{std::chrono::hours(1)};
  EXPECT_FLOAT_EQ(ease_out_cubic(0.5f), 0.875f);
  Transition tr;
  tr.retarget(true, t0, 0.2f);
  EXPECT_FLOAT_EQ(tr.value(t0 + 100ms, 0.2f), 0.875f);
  tr.retarget(false, t0 + 100ms, 0.2f);
  EXPECT_FLOAT_EQ(tr.from, 0.875f);
  EXPECT_FLOAT_EQ(tr.value(t0 + 100ms, 0.2f), 0.875f);
  EXPECT_TRUE(tr.settle(t0 + 250ms, 0.2f));
  EXPECT_FALSE(tr.settle(t0 + 300ms, 0.2f));
  EXPECT_FALSE(tr.start.has_value());
  EXPECT_FLOAT_EQ(tr.value(t0 + 300ms, 0.2f), 0.f);

  set_motion_mode("off");
  tr.retarget(true, t0 + 400ms, 0.2f);
  EXPECT_FALSE(tr.start.has_value());
  EXPECT_FLOAT_EQ(tr.value(t0 + 400ms, 0.2f), 1.f);
  EXPECT_FALSE(tr.settle(t0 + 410ms, 0.2f));
}

}  // namespace
}  // namespace tarvik::app
