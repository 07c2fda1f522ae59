// The launcher's own program in a real window on a virtual X server, its runtime on a fake
// clock and motion off: the window shows the root view, and once the start-up work is done
// an idle window builds no further frame, also with a dialog open.
#include <gtest/gtest.h>

#include <QGuiApplication>
#include <QEventLoop>
#include <QImage>
#include <QTimer>
#include <chrono>
#include <cstdlib>
#include <functional>
#include <stdlib.h>

#include "bridge/backend_cell.h"
#include "bridge/bridge.h"
#include "motion/motion.h"
#include "root/modal_table.h"
#include "startup/launcher_program.h"
#include "window_test_support.h"

namespace tarvik::app {
namespace {

using namespace std::chrono_literals;
constexpr const char* kChildVariable = "TARVIK_LAUNCHER_WINDOW_CHILD";

// Runs the event loop for `span` of real time, so that the window's frame requests arrive.
void run_loop_for(std::chrono::milliseconds span) {
  QEventLoop loop;
  QTimer::singleShot(static_cast<int>(span.count()), &loop, &QEventLoop::quit);
  loop.exec();
}

// Lets the event loop run until `done` holds or 20 real seconds have passed.
bool spin_until(const std::function<bool()>& done) {
  const auto until = std::chrono::steady_clock::now() + 20s;
  while (std::chrono::steady_clock::now() < until) {
    if (done()) return true;
    QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
  }
  return done();
}

TEST(LauncherWindowChild, ShowsThePageAndDrawsNothingWhileIdle) {
  const char* dir = std::getenv(kChildVariable);
  if (dir == nullptr) GTEST_SKIP() << "runs under Xvfb only";
  set_motion_mode("off");
  // A runtime folder of its own, so that the single-instance listener shares no name.
  const std::filesystem::path run = std::filesystem::path(dir) / "run";
  std::filesystem::create_directories(run);
  std::filesystem::permissions(run, std::filesystem::perms::owner_all, std::filesystem::perm_options::replace);
  ::setenv("XDG_RUNTIME_DIR", run.c_str(), 1);
  static int argc = 1;
  static char name[] = "tarvik-launcher-window";
  static char* argv[] = {name, nullptr};
  QGuiApplication qt_app(argc, argv);

  FakeClock clock;
  LocalBackendCell cell;
  cell.settle(BackendSlotValue{});  // no back end: every request answers at once
  BackendBridge bridge(cell);
  LauncherOptions options;
  options.args = {"--verbose", "--profile=survival"};
  options.clock = &clock;
  options.bridge = &bridge;
  options.user_data = std::filesystem::path(dir) / "user-data";
  LauncherProgram program(std::move(options));
  ui::qt::Runtime runtime(program, clock);
  program.attach(runtime);
  runtime.start();

  QImage shot;
  ASSERT_TRUE(spin_until([&] {
    ui::qt::WindowHost* w = runtime.host(program.main_window());
    if (w == nullptr || !w->isExposed()) return false;
    shot = test::grab_window(w);
    return !shot.isNull() && (shot.pixel(shot.width() / 2, shot.height() / 2) & 0xFFFFFF) != 0;
  }));
  shot.save(QString::fromStdString(std::string(dir) + "/launcher.png"));
  // The title strip's window buttons sit on their dark band at the top right.
  const QRgb band = shot.pixel(shot.width() - 145, 40);
  EXPECT_LT(qRed(band) + qGreen(band) + qBlue(band), 3 * 0x40) << std::hex << band;
  EXPECT_EQ(runtime.windows().size(), 1u);
  EXPECT_EQ(program.app().startup_profile, "survival");
  // The profile list was asked of the back end, whose absence came back as the page's error.
  EXPECT_TRUE(spin_until([&] { return program.app().profiles_loaded; }));
  EXPECT_TRUE(program.app().profiles_error.has_value());

  // The start-up's delayed checks fall due on the fake clock; then the window settles.
  for (int i = 0; i < 10; ++i) {
    clock.advance(1s);
    runtime.wake();
    run_loop_for(20ms);
  }
  // Waits until no frame came for ten rounds; then true when two seconds of the fake clock
  // built no frame.
  const auto idle_for_two_seconds = [&] {
    std::uint64_t seen = program.views_built();
    for (int quiet = 0, round = 0; quiet < 10 && round < 100; ++round) {
      run_loop_for(20ms);
      quiet = program.views_built() == seen ? quiet + 1 : 0;
      seen = program.views_built();
    }
    for (int step = 0; step < 20; ++step) {
      clock.advance(100ms);
      runtime.wake();
      run_loop_for(20ms);
    }
    return program.views_built() == seen;
  };
  EXPECT_TRUE(idle_for_two_seconds()) << "an idle window drew frames";

  // With a dialog open (drawn at once without motion) the idle window stays still too.
  program.update(Message(AppMsg::OpenFeedback, true));
  runtime.on_event(program.main_window(), ui::make_event(ui::mouse::CursorMoved{{640, 400}}));
  ASSERT_TRUE(active_modal_kind(program.app()).has_value());
  EXPECT_TRUE(idle_for_two_seconds()) << "an idle window with a dialog drew frames";

  runtime.run_window_operation(ui::WindowOp::close(program.main_window()));
  run_loop_for(50ms);
  EXPECT_TRUE(runtime.windows().empty());
}

TEST(LauncherWindow, ShowsThePageAndStaysIdleInARealWindow) {
  if (!test::xvfb_available()) GTEST_SKIP() << "Xvfb is not installed";
  test::expect_window_child_passes(kChildVariable, "tarvik-launcher", "LauncherWindowChild.*", "1280x800x24");
}

}  // namespace
}  // namespace tarvik::app
