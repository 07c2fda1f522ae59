// The one status line: a start under way, a running game, a failed start, or the
// launcher's own update with its eased bar.
#include "home/launch_status_line.h"

#include <gtest/gtest.h>

#include <chrono>

#include "i18n/translation.h"
#include "motion/motion.h"
#include "tarvik/clock.h"
#include "theme/appearance.h"

namespace tarvik::app {
namespace {

using namespace std::chrono_literals;

class LaunchStatusLineTest : public ::testing::Test {
 protected:
  LaunchStatusLineTest() {
    set_current_language(kEnglish);
    reset_motion_for_tests();
    app.clock = &clock;
  }
  ~LaunchStatusLineTest() override { reset_motion_for_tests(); }
  LaunchProgress launch(std::string status) {
    LaunchProgress p;
    p.stage = LaunchProgress::Stage::Phase;
    p.profile_id = "a";
    p.profile_name = "E2E World";
    p.status = std::move(status);
    p.fraction = 0.4f;
    return p;
  }
  FakeClock clock;
  App app;
};

TEST_F(LaunchStatusLineTest, NothingWithoutALaunchOrAnUpdate) { EXPECT_FALSE(launch_status_line(app)); }

TEST_F(LaunchStatusLineTest, AStartUnderWayCanBeCancelled) {
  app.launch_progress = launch("Getting the game files");
  auto line = launch_status_line(app);
  ASSERT_TRUE(line);
  EXPECT_EQ(line->title, "Starting E2E World");
  EXPECT_EQ(line->detail, "Getting the game files") << "no download numbers: the phase alone";
  EXPECT_TRUE(line->show_progress);
  EXPECT_FLOAT_EQ(line->progress, 0.4f);
  EXPECT_EQ(line->icon, kStartingLineIcon);
  EXPECT_EQ(line->colour, accent_strong_color());
  ASSERT_TRUE(line->action && line->dismiss);
  EXPECT_EQ(app_tag(*line->action), AppMsg::StopGame);
  EXPECT_EQ(app_tag(*line->dismiss), AppMsg::StopGame);
}

TEST_F(LaunchStatusLineTest, DownloadAmountsAreWholeMegabytesRoundedDown) {
  // The session events turn the byte counts into whole megabytes as they arrive.
  App events;
  events.launch_progress = launch("Downloading");
  events.hooks = {};
  struct Case {
    std::uint64_t done, total;
    const char* detail;
  };
  for (const Case& c : {Case{125'829'120, 471'859'200, "Downloading \xC2\xB7 120 of 450 MB"},
                        Case{1'048'575, 471'859'200, "Downloading \xC2\xB7 0 of 450 MB"}}) {
    events.update(Message(AppMsg::SessionEvent,
                          Json{{"type", "bytes"}, {"instanceId", "a"}, {"done", c.done}, {"total", c.total}}));
    auto line = launch_status_line(events);
    ASSERT_TRUE(line);
    EXPECT_EQ(line->detail, c.detail);
  }
}

TEST_F(LaunchStatusLineTest, AnErrorWinsOverTheRunningFlag) {
  LaunchProgress p = launch("Starting");
  p.finished = true;
  p.error = "The client file did not arrive.";
  app.launch_progress = p;
  auto failed = launch_status_line(app);
  ASSERT_TRUE(failed);
  EXPECT_EQ(failed->title, "Couldn't start E2E World");
  EXPECT_EQ(failed->detail, "The client file did not arrive.");
  EXPECT_EQ(failed->icon, kFailedLineIcon);
  EXPECT_EQ(failed->colour, resolve_pair(kFailedLineColor));
  EXPECT_FALSE(failed->show_progress);
  EXPECT_FALSE(failed->action) << "no Cancel on a failed start";
  EXPECT_TRUE(failed->dismiss);

  app.launch_progress->error.reset();
  auto running = launch_status_line(app);
  ASSERT_TRUE(running);
  EXPECT_EQ(running->title, "E2E World is running");
  EXPECT_EQ(running->icon, kRunningLineIcon);
  EXPECT_EQ(running->colour, resolve_pair(kRunningLineColor));
  EXPECT_FALSE(running->show_progress);
  EXPECT_FALSE(running->action);
  EXPECT_TRUE(running->dismiss);
}

TEST_F(LaunchStatusLineTest, TheUpdateLineEasesItsBarUnlessMotionIsOff) {
  UpdateLineSource update;
  update.title = "Downloading the update";
  update.show_progress = true;
  update.previous = 0.4f;
  update.target = 0.8f;
  update.changed_at = clock.monotonic_now();
  set_motion_mode("on");
  EXPECT_FLOAT_EQ(launch_status_line(app, update)->progress, 0.4f);
  clock.advance(160ms);
  EXPECT_NEAR(launch_status_line(app, update)->progress, 0.75f, 1e-5);
  clock.advance(160ms);
  EXPECT_FLOAT_EQ(launch_status_line(app, update)->progress, 0.8f);
  auto line = launch_status_line(app, update);
  EXPECT_EQ(line->title, "Downloading the update");
  EXPECT_FALSE(line->action);
  EXPECT_FALSE(line->dismiss) << "the update line is not dismissed here";
  EXPECT_EQ(line->icon, kStartingLineIcon);

  update.changed_at = clock.monotonic_now();
  set_motion_mode("off");
  EXPECT_FLOAT_EQ(launch_status_line(app, update)->progress, 0.8f) << "at once with motion Off";

  update.updates_section_open = true;
  EXPECT_FALSE(launch_status_line(app, update)) << "the Updates section says it already";
  app.launch_progress = launch("Starting");
  EXPECT_EQ(launch_status_line(app, update)->title, "Starting E2E World") << "a launch comes first";
}

}  // namespace
}  // namespace tarvik::app
