// The sky over the Home pictures: the phase of the day, its tint, the dots of a frame and
// when the canvas asks for its next tick.
#include "backdrop/sky.h"

#include <chrono>

#include <gtest/gtest.h>

#include "app_test_support.h"
#include "motion/motion.h"
#include "toasts/toast_views.h"

namespace tarvik::app {
namespace {

using namespace std::chrono_literals;

// The colour of a dot's centre pixel, 0xRRGGBB.
std::uint32_t dot_colour(const SkySprite& s) {
  const auto& px = *s.image.rgba;
  const std::size_t n = static_cast<std::size_t>(s.image.width);
  const std::size_t at = ((n / 2) * n + n / 2) * 4;
  return (std::uint32_t{px[at]} << 16) | (std::uint32_t{px[at + 1]} << 8) | px[at + 2];
}
constexpr std::uint32_t kStar = 0xecf0ff;
std::size_t count_of(const std::vector<SkySprite>& v, bool stars) {
  std::size_t n = 0;
  for (const auto& s : v) n += (dot_colour(s) == kStar) == stars;
  return n;
}

TEST(SkyPhase, HoursOfTheDay) {
  struct Case {
    float hour, night, glow, intensity, red, green, blue;
  } cases[] = {
      {5.25f, 0.5f, 0.625f, 0.43f, (0x08 + 0xFF) / 2.f, (0x0C + 0xA6) / 2.f, (0x24 + 0x78) / 2.f},
      {12.f, 0.f, 0.f, 0.f, 0xFF, 0xA6, 0x78},  // no tint: the colour is not used
      {6.f, 0.f, 1.f, 0.28f, 0xFF, 0xA6, 0x78},
      {18.75f, 0.f, 1.f, 0.32f, (0xFF + 0xEC) / 2.f, (0x92 + 0x62) / 2.f, (0x3C + 0x46) / 2.f},
      {17.f, 0.f, 0.2222f, 0.28f / 3, 0xFF, 0x92, 0x3C},  // from no tint toward dusk: the dusk colour whole
      {20.25f, 0.5f, 1.f / 3, 0.47f, (0xEC + 0x08) / 2.f, (0x62 + 0x0C) / 2.f, (0x46 + 0x24) / 2.f},
      {23.f, 1.f, 0.f, 0.58f, 0x08, 0x0C, 0x24},
      {0.f, 1.f, 0.f, 0.58f, 0x08, 0x0C, 0x24},
  };
  for (const auto& c : cases) {
    const SkyPhase p = sky_phase(c.hour);
    EXPECT_NEAR(p.night, c.night, 1e-4) << c.hour;
    EXPECT_NEAR(p.glow, c.glow, 1e-4) << c.hour;
    EXPECT_NEAR(p.intensity, c.intensity, 1e-4) << c.hour;
    EXPECT_NEAR(p.red, c.red, 1e-3) << c.hour;
    EXPECT_NEAR(p.green, c.green, 1e-3) << c.hour;
    EXPECT_NEAR(p.blue, c.blue, 1e-3) << c.hour;
  }
}

TEST(SkyPhase, TheHourFromTheClockOrTheOverride) {
  EXPECT_FLOAT_EQ(sky_hour(25.5f, 0, 0), 1.5f);
  EXPECT_FLOAT_EQ(sky_hour(-1.f, 0, 0), 23.f);
  // 23:30 UTC one hour ahead of UTC is 00:30; 00:30 UTC two hours behind is 22:30.
  EXPECT_FLOAT_EQ(sky_hour(std::nullopt, (23 * 60 + 30) * 60000LL, 60), 0.5f);
  EXPECT_FLOAT_EQ(sky_hour(std::nullopt, 30 * 60000LL, -120), 22.5f);
}

TEST(SkyTint, StrengthLightThemeAndTheSwitch) {
  const auto dawn = sky_tint(sky_phase(5.25f), 1.f, false, true, 1.f);
  ASSERT_TRUE(dawn);
  EXPECT_FLOAT_EQ(dawn->angle, static_cast<float>(M_PI));
  ASSERT_EQ(dawn->stops.size(), 3u);
  EXPECT_NEAR(dawn->stops[0].color.a, 0.43f, 1e-5);
  EXPECT_NEAR(dawn->stops[1].color.a, 0.55f * 0.43f, 1e-5);
  EXPECT_NEAR(dawn->stops[2].color.a, 0.2f * 0.43f, 1e-5);
  EXPECT_FLOAT_EQ(dawn->stops[1].offset, 0.6f);
  EXPECT_NEAR(sky_tint(sky_phase(5.25f), 1.f, true, true, 0.5f)->stops[0].color.a, 0.43f * 0.6f * 0.5f, 1e-5);

  EXPECT_FALSE(sky_tint(sky_phase(12.f), 1.f, false, true, 1.f)) << "by day only the canvas";
  // At 7:54 the tint is 0.014: it shows on a dark theme and is too faint on a light one.
  EXPECT_TRUE(sky_tint(sky_phase(7.9f), 1.f, false, true, 1.f));
  EXPECT_FALSE(sky_tint(sky_phase(7.9f), 1.f, true, true, 1.f));
  for (float hour : {0.f, 5.25f, 19.f, 23.f}) EXPECT_FALSE(sky_tint(sky_phase(hour), 1.f, false, false, 1.f));
}

TEST(SkySprites, StarsAndMotesByNightGlowOpacityAndMotion) {
  const ui::Size canvas{1280, 800};
  const auto day = sky_sprites(canvas, {0.f, 0.f, 1.f, false, 3.f, true});
  EXPECT_EQ(count_of(day, true), 0u);
  EXPECT_GT(count_of(day, false), 10u) << "motes drift by day";
  EXPECT_LE(day.size(), 96u);
  for (const auto& s : day) EXPECT_EQ(dot_colour(s), 0xfff6deu);

  EXPECT_TRUE(sky_sprites(canvas, {0.05f, 0.f, 1.f, false, 0.f, false}).empty()) << "no stars at 0.05";
  const auto faint = sky_sprites(canvas, {0.06f, 0.f, 1.f, false, 0.f, false});
  const auto night = sky_sprites(canvas, {1.f, 0.f, 1.f, false, 0.f, false});
  EXPECT_GT(faint.size(), 0u) << "just above 0.05 stars show";
  for (const auto& s : faint) EXPECT_GE(s.opacity, 0.004f);
  for (const auto& s : night) EXPECT_LE(s.bounds.y + s.bounds.height / 2, 400.f) << "upper half";
  EXPECT_TRUE(sky_sprites(canvas, {1.f, 0.f, 0.f, false, 0.f, false}).empty()) << "opacity 0";
  EXPECT_TRUE(sky_sprites({0.5f, 800}, {1.f, 0.f, 1.f, false, 0.f, true}).empty());

  // Motion off: no motes and no twinkle, whatever the time.
  EXPECT_EQ(count_of(night, false), 0u);
  const auto later = sky_sprites(canvas, {1.f, 0.f, 1.f, false, 7.f, false});
  ASSERT_EQ(later.size(), night.size());
  for (std::size_t i = 0; i < night.size(); ++i) EXPECT_EQ(later[i].opacity, night[i].opacity);
  const auto twinkling = sky_sprites(canvas, {1.f, 0.f, 1.f, false, 7.f, true});
  const auto twinkling2 = sky_sprites(canvas, {1.f, 0.f, 1.f, false, 8.f, true});
  EXPECT_NE(twinkling.front().opacity, twinkling2.front().opacity);

  const auto dusk = sky_sprites(canvas, {0.f, 1.f, 1.f, false, 3.f, true});
  ASSERT_FALSE(dusk.empty());
  for (const auto& s : dusk) EXPECT_EQ(dot_colour(s), 0xffb878u);
  // Light mode: motes at 0.22 against 0.38, stars at 0.5 against 0.9.
  const auto light_day = sky_sprites(canvas, {0.f, 0.f, 1.f, true, 3.f, true});
  ASSERT_EQ(light_day.size(), day.size());
  EXPECT_NEAR(light_day[0].opacity / day[0].opacity, 0.22f / 0.38f, 1e-4);
  const auto light_night = sky_sprites(canvas, {1.f, 0.f, 1.f, true, 0.f, false});
  EXPECT_NEAR(light_night[0].opacity / night[0].opacity, 0.5f / 0.9f, 1e-4);
  // Opacity 0: the motes are there, fully transparent.
  for (const auto& s : sky_sprites(canvas, {0.f, 0.f, 0.f, false, 3.f, true})) EXPECT_EQ(s.opacity, 0.f);
}

TEST(SkySprites, NoMoteAtOrAboveTheTopEdge) {
  for (float t = 0; t < 200; t += 0.7f) {
    for (const auto& s : sky_sprites({400, 300}, {0.f, 0.5f, 1.f, false, t, true})) {
      EXPECT_GT(s.bounds.y + s.bounds.height / 2, 0.f) << t;
      EXPECT_LT(s.bounds.y + s.bounds.height / 2, 320.f) << t;
    }
  }
}

class SkyTicks : public test::WidgetTest {
 protected:
  SkyTicks() {
    set_motion_mode("on");
    set_window_hidden_probe([this] { return hidden; });
    h.view(SkyBackdrop(1.f, 0.f, 1.f, false));
  }
  ~SkyTicks() override { set_window_hidden_probe(nullptr); }
  // The instant of the tick asked for, or nothing.
  std::optional<ui::Instant> frame() {
    h.redraw_event();
    const auto r = h.take_redraw();
    if (r.kind() != ui::RedrawRequest::Kind::At) return std::nullopt;
    return r.instant();
  }
  bool hidden = false;
};

TEST_F(SkyTicks, TicksForFourSecondsAfterInputThenStill) {
  const auto first = frame();
  ASSERT_TRUE(first);
  EXPECT_EQ(*first, next_animation_tick(h.clock().monotonic_now()));
  const auto before = h.draw().all<ui::draw::DrawImage>();
  advance_ms(3900);
  EXPECT_TRUE(frame());
  EXPECT_NE(h.draw().all<ui::draw::DrawImage>(), before) << "the sky moved";
  advance_ms(200);
  EXPECT_FALSE(frame());
  const auto still = h.draw().all<ui::draw::DrawImage>();
  advance_ms(1000);
  EXPECT_FALSE(frame());
  EXPECT_EQ(h.draw().all<ui::draw::DrawImage>(), still);

  h.move_to({10, 10});
  const auto restart = h.take_redraw();
  ASSERT_EQ(restart.kind(), ui::RedrawRequest::Kind::At);
  EXPECT_EQ(restart.instant(), next_animation_tick(h.clock().monotonic_now()));
  EXPECT_TRUE(frame());
  h.move_to({20, 10});
  EXPECT_EQ(h.take_redraw().kind(), ui::RedrawRequest::Kind::Wait) << "already ticking";
}

TEST_F(SkyTicks, UnfocusedOrHiddenSchedulesNothing) {
  h.event(ui::make_event(ui::window::Unfocused{}));
  EXPECT_FALSE(frame());
  h.move_to({10, 10});
  EXPECT_EQ(h.take_redraw().kind(), ui::RedrawRequest::Kind::Wait);
  h.event(ui::make_event(ui::window::Focused{}));
  EXPECT_EQ(h.take_redraw().kind(), ui::RedrawRequest::Kind::At);

  hidden = true;
  EXPECT_FALSE(frame());
  advance_ms(5000);
  h.move_to({30, 10});
  EXPECT_EQ(h.take_redraw().kind(), ui::RedrawRequest::Kind::Wait);
  hidden = false;
  h.move_to({40, 10});
  EXPECT_EQ(h.take_redraw().kind(), ui::RedrawRequest::Kind::Wait) << "input was given 0 s ago: still running";
  EXPECT_TRUE(frame());
}

TEST_F(SkyTicks, MotionOffNeverTicks) {
  set_motion_mode("off");
  EXPECT_FALSE(frame());
  h.event(ui::make_event(ui::window::Focused{}));
  h.move_to({10, 10});
  EXPECT_EQ(h.take_redraw().kind(), ui::RedrawRequest::Kind::Wait);
}

}  // namespace
}  // namespace tarvik::app
