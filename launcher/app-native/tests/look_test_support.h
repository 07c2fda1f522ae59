#pragma once
// Puts the live look, the pending change, the palette flags and the motion state back
// to their start around each test of the look.
#include <gtest/gtest.h>

#include "motion/motion.h"
#include "tarvik/ui/draw_context.h"
#include "theme/appearance.h"

namespace tarvik::app::test {

inline void reset_look() {
  set_motion_mode("off");
  take_theme_change();
  reset_motion_for_tests();
  store_appearance(Appearance{});
  store_light_mode(false);
  set_high_contrast(false);
}

class LookTest : public ::testing::Test {
 protected:
  LookTest() { reset_look(); }
  ~LookTest() override { reset_look(); }
  // Dark unless a test forces another palette.
  ui::ThemeModeScope dark_{ui::ThemeMode::Dark};
};

inline ui::Color rgb(std::uint32_t hex, float alpha = 1.f) { return ui::Color::hex(hex, alpha); }

}  // namespace tarvik::app::test
