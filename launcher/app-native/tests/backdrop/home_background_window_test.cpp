// The Home background in a real window on a virtual X server, as a new player sees it: one
// profile, the player's own picture chosen, animations off; the local hour is set by the
// time zone. At noon the picture shows with the page colour at the left edge; at 23:00 the
// top is darker and bluer and the upper half holds isolated bright stars.
#include <gtest/gtest.h>

#include <QGuiApplication>
#include <QImage>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <ctime>
#include <filesystem>
#include <string>
#include <thread>

#include "app/app.h"
#include "backdrop/page_background.h"
#include "motion/motion.h"
#include "pictures/picture_cache.h"
#include "pictures/picture_test_support.h"
#include "tarvik/testing/temp_dir.h"
#include "tarvik/ui/widgets/layout_widgets.h"
#include "window_test_support.h"

namespace tarvik::app {
namespace {

constexpr const char* kChildVariable = "TARVIK_HOME_BACKGROUND_WINDOW_CHILD";
const QColor kPicture(60, 170, 90);
const QColor kPage(0x0e, 0x0e, 0x12);

// A POSIX zone in which the wall clock now reads `hour`:00 (give or take the minutes).
void set_local_hour(int hour) {
  const auto now = std::chrono::system_clock::now();
  const long utc_minutes = static_cast<long>(
      std::chrono::duration_cast<std::chrono::minutes>(now.time_since_epoch()).count() % 1440);
  long offset = ((hour * 60 - utc_minutes) % 1440 + 1440) % 1440;
  if (offset >= 720) offset -= 1440;
  // POSIX zones count west of Greenwich as positive.
  char zone[32];
  std::snprintf(zone, sizeof zone, "TST%c%02ld:%02ld", offset > 0 ? '-' : '+', std::labs(offset) / 60,
                std::labs(offset) % 60);
  ::setenv("TZ", zone, 1);
  ::tzset();
}

class HomeBackgroundPage final : public test::OneWindowProgram {
 public:
  HomeBackgroundPage(App& app, PageBackdrop& cells) : OneWindowProgram(ui::Size{960, 600}, "Home"), app_(app), cells_(cells) {}
  ui::Element view(ui::WindowId) override {
    return ui::container(page_background(app_, cells_, kHomePageNumber, 1.f, default_clock()))
        .width(ui::Length::fill())
        .height(ui::Length::fill())
        .style([](const ui::Theme&) {
          ui::ContainerStyle s;
          s.background = ui::Background{ui::Color::hex(0x0e0e12)};
          return s;
        });
  }
  ui::Subscription subscription() const override { return picture_ready_stream(test::OneWindowMsg::Pressed); }

 private:
  App& app_;
  PageBackdrop& cells_;
};

// Screenshots stay after the test as its artefacts, outside the source tree.
QString artefact(const char* name) {
  const auto folder = std::filesystem::temp_directory_path() / "tarvik-test-screenshots";
  std::filesystem::create_directories(folder);
  return QString::fromStdString((folder / name).string());
}

bool near(QColor a, QColor b, int tolerance) {
  return std::abs(a.red() - b.red()) <= tolerance && std::abs(a.green() - b.green()) <= tolerance &&
         std::abs(a.blue() - b.blue()) <= tolerance;
}
int brightness(QColor c) { return c.red() + c.green() + c.blue(); }

TEST(HomeBackgroundWindowChild, NoonAndNightOverThePlayersPicture) {
  const char* dir = std::getenv(kChildVariable);
  if (dir == nullptr) GTEST_SKIP() << "runs under Xvfb only";
  static int argc = 1;
  static char name[] = "tarvik-home-background";
  static char* argv[] = {name, nullptr};
  QGuiApplication qt(argc, argv);

  testing::TempDir home;
  test::write_file(home.path() / "own.jpg", test::solid_picture(1200, 800, kPicture, "JPEG"));
  App app;
  app.profiles.push_back(ProfileEntry{"p1", "First", "1.20.1", "", Json(), 0, 0});
  app.profiles_loaded = true;
  app.settings = Json{{"ui", {{"background", "own"}, {"backgroundFile", (home.path() / "own.jpg").string()},
                              {"motion", "off"}}}};
  set_motion_mode("off");
  PageBackdrop cells;
  cells.shown_page = kHomePageNumber;
  cells.user_data = home.path();

  set_local_hour(12);
  HomeBackgroundPage program(app, cells);
  ui::qt::Runtime runtime(program);
  runtime.start();

  auto shoot = [&](auto ready) {
    // Bounded by time rather than rounds: on a busy machine the window takes a while to show.
    QImage shot;
    const auto until = std::chrono::steady_clock::now() + std::chrono::seconds(20);
    while (std::chrono::steady_clock::now() < until) {
      QCoreApplication::processEvents(QEventLoop::AllEvents, 50);
      ui::qt::WindowHost* w = program.window != 0 ? runtime.host(program.window) : nullptr;
      if (w != nullptr && w->isExposed()) {
        shot = test::grab_window(w);
        if (!shot.isNull() && ready(shot)) break;
      }
      std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    return shot;
  };
  // Where the Home controls leave the picture bare: right of the middle, near the top.
  auto bare = [](const QImage& s) { return QPoint(s.width() * 3 / 4, s.height() / 5); };
  auto top = [](const QImage& s) { return QPoint(s.width() * 3 / 4, 4); };

  const QImage noon = shoot([&](const QImage& s) { return near(s.pixel(bare(s)), kPicture, 30); });
  ASSERT_FALSE(noon.isNull());
  noon.save(QString::fromStdString(std::string(dir) + "/home-noon.png"));
  noon.save(artefact("home-background-noon.png"));
  EXPECT_TRUE(near(noon.pixel(bare(noon)), kPicture, 30)) << QColor(noon.pixel(bare(noon))).name().toStdString();
  const QPoint left(1, noon.height() / 2);
  EXPECT_TRUE(near(noon.pixel(left), kPage, 20)) << QColor(noon.pixel(left)).name().toStdString();

  set_local_hour(23);
  signal_pictures_changed();  // the window draws again
  const QColor noon_top = noon.pixel(top(noon));
  const QImage night = shoot([&](const QImage& s) { return brightness(s.pixel(top(s))) < brightness(noon_top) - 30; });
  ASSERT_FALSE(night.isNull());
  night.save(QString::fromStdString(std::string(dir) + "/home-night.png"));
  night.save(artefact("home-background-night.png"));
  const QColor night_top = night.pixel(top(night));
  EXPECT_LT(brightness(night_top), brightness(noon_top) - 30) << night_top.name().toStdString();
  EXPECT_GT(night_top.blue() - night_top.green(), noon_top.blue() - noon_top.green()) << "bluer";

  // Stars: single bright points well above their neighbourhood, only in the upper half.
  auto stars = [&](int from, int to) {
    int n = 0;
    for (int y = std::max(from, 3); y < to - 3; ++y)
      for (int x = 3; x < night.width() - 3; ++x) {
        const int b = brightness(night.pixel(x, y));
        if (b > brightness(night.pixel(x - 3, y)) + 90 && b > brightness(night.pixel(x + 3, y)) + 90 &&
            b > brightness(night.pixel(x, y - 3)) + 90 && b > brightness(night.pixel(x, y + 3)) + 90)
          ++n;
      }
    return n;
  };
  EXPECT_GE(stars(0, night.height() / 2), 5);
  EXPECT_EQ(stars(night.height() / 2 + 4, night.height()), 0);
}

TEST(HomeBackgroundWindow, NoonAndNightInARealWindow) {
  if (!test::xvfb_available()) GTEST_SKIP() << "Xvfb is not installed";
  test::expect_window_child_passes(kChildVariable, "tarvik-home-background", "HomeBackgroundWindowChild.*",
                                   "1280x800x24");
}

}  // namespace
}  // namespace tarvik::app
