#pragma once
// Puts the live look, the pending change, the palette flags and the motion state back
// to their start around each test of the look.
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>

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

// Runs this test program again as `<prefix> <self> --gtest_filter=<filter>` (a child under a
// private bus or a virtual X server) and expects its one test to pass.
inline void expect_child_passes(const std::string& prefix, const std::string& filter,
                                const std::filesystem::path& dir) {
  const std::string self = std::filesystem::read_symlink("/proc/self/exe").string();
  const std::string log = (dir / "log.txt").string();
  const std::string cmd = prefix + " '" + self + "' --gtest_filter=" + filter + " > '" + log + "' 2>&1";
  const int rc = std::system(cmd.c_str());
  std::ifstream in(log);
  const std::string out((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  EXPECT_EQ(rc, 0) << out;
  EXPECT_NE(out.find("[  PASSED  ] 1 test"), std::string::npos) << out;
}

}  // namespace tarvik::app::test
