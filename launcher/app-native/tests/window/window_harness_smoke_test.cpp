// The window-test harness on the launcher as it opens: the window is found by accessible name on
// the accessibility bus with the X window's bounds, a generated click activates it, and the grab
// through Qt shows what the X server shows.
#include <gtest/gtest.h>

#include "harness/window_harness.h"

namespace tarvik::harness {
namespace {

TEST(WindowHarness, FindsClicksAndGrabsTheLauncherWindow) {
  WindowSession* session = WindowSession::shared();
  if (session == nullptr) GTEST_SKIP() << "needs Xvfb";
  LauncherHome home;
  home.add_offline_account("Steve_h");
  LauncherRun run(*session, home);

  auto window = run.wait_for_control("Tarvik", "frame");
  ASSERT_TRUE(window) << run.errors();
  EXPECT_EQ((std::array{window->bounds.x, window->bounds.y, window->bounds.width, window->bounds.height}),
            (std::array{0, 0, 1280, 800}));
  EXPECT_TRUE(run.wait_for_control("Home", "heading")) << run.dump();

  session->click(*window);
  EXPECT_TRUE(wait_until([&] {
    auto w = run.find_control("Tarvik", "frame");
    return w && w->focused;
  })) << "a click activates the window";

  // The grab shows what the X server shows (a grab taken while something moves may differ, the
  // next one not).
  const std::pair<int, int> points[] = {{5, 5}, {640, 400}, {1270, 20}, {20, 790}, {1275, 795}};
  Screenshot shot;
  EXPECT_TRUE(wait_until(
      [&] {
        shot = session->screenshot("opened");
        for (auto [x, y] : points)
          if (shot.pixel(x, y) != session->pixel_on_screen(x, y)) return false;
        return true;
      },
      std::chrono::seconds(10)));
  ASSERT_TRUE(shot.valid());
  EXPECT_TRUE(std::filesystem::exists(shot.file));
  EXPECT_EQ(shot.image.size(), QSize(1280, 800));
  // The window covers the display's white root everywhere.
  EXPECT_LT(shot.share_of(window->bounds, 0xFFFFFF, 0), 0.01);
}

}  // namespace
}  // namespace tarvik::harness
