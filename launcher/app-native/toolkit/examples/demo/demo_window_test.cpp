#include <gtest/gtest.h>

#include <QGuiApplication>
#include <QImage>
#include <cstdlib>
#include <filesystem>
#include <string>

#include "tarvik/ui/qt/raster.h"

namespace {

bool have_program(const char* name) {
  std::string cmd = std::string("command -v ") + name + " >/dev/null 2>&1";
  return std::system(cmd.c_str()) == 0;
}

// A real window on a virtual X server: a synthetic click on the demo's button
// changes its text, and screenshots of the window show it.
TEST(DemoWindow, ClickChangesWhatTheWindowShows) {
  if (!have_program("xvfb-run") || !have_program("Xvfb")) GTEST_SKIP() << "Xvfb is not installed";
  auto dir = std::filesystem::temp_directory_path() / ("tarvik-demo-" + std::to_string(::getpid()));
  std::filesystem::create_directories(dir);
  std::string cmd = std::string("env -u QT_QPA_PLATFORM QT_QPA_PLATFORM=xcb xvfb-run -a -s '-screen 0 800x600x24' '") +
                    TARVIK_UI_DEMO + "' --self-test '" + dir.string() + "' > '" + (dir / "log.txt").string() +
                    "' 2>&1";
  int rc = std::system(cmd.c_str());
  ASSERT_EQ(rc, 0) << "see " << (dir / "log.txt");
  QImage before((dir / "before.png").string().c_str());
  QImage after((dir / "after.png").string().c_str());
  ASSERT_FALSE(before.isNull());
  ASSERT_FALSE(after.isNull());
  ASSERT_EQ(before.size(), after.size());
  // Something was drawn (not a blank window), and the click changed part of it.
  QColor bg(before.pixel(2, 2));
  EXPECT_FALSE(tarvik::ui::qt::ink_bounds(before, bg).isEmpty());
  QRect changed;
  for (int y = 0; y < before.height(); ++y) {
    for (int x = 0; x < before.width(); ++x) {
      if (before.pixel(x, y) != after.pixel(x, y)) changed |= QRect(x, y, 1, 1);
    }
  }
  EXPECT_FALSE(changed.isEmpty());
  EXPECT_LT(changed.height(), before.height() / 2);  // the label changed, not the whole window
  std::filesystem::remove_all(dir);
}

}  // namespace
