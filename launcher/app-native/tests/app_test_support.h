#pragma once
// Shared pieces of the launcher widget tests: a message family, and a fixture that
// puts the harness's fake clock behind the widgets and resets the motion state.
#include <gtest/gtest.h>

#include "motion/motion.h"
#include "tarvik/clock.h"
#include "tarvik/ui/message.h"
#include "tarvik/ui/testing/harness.h"
#include "theme/appearance.h"

namespace tarvik::app::test {

#define APP_TEST_MESSAGES(X) \
  X(0, Activate)             \
  X(1, Previous)             \
  X(2, Next)                 \
  X(3, Choose0)              \
  X(4, Choose1)              \
  X(5, Choose2)              \
  X(6, Clicked)              \
  X(7, Scrolled)
TARVIK_DECLARE_MESSAGES(TestMsg, APP_TEST_MESSAGES);

class WidgetTest : public ::testing::Test {
 protected:
  WidgetTest() : h(ui::Size{800, 600}) {
    reset_motion_for_tests();
    store_appearance(Appearance{});
    store_light_mode(false);
    set_default_clock(&h.clock());
  }
  ~WidgetTest() override {
    set_default_clock(nullptr);
    reset_motion_for_tests();
    store_appearance(Appearance{});
  }
  void advance_ms(int ms) { h.clock().advance(std::chrono::milliseconds(ms)); }

  ui::testing::Harness h;
};

}  // namespace tarvik::app::test
