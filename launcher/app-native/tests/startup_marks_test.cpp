#include "startup/startup_marks.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdlib>
#include <future>
#include <regex>
#include <utility>

#include "tarvik/testing/temp_dir.h"

namespace tarvik::app {
namespace {

using testing::TempDir;

// Sets an environment variable for one test and puts the old state back.
class ScopedEnv {
 public:
  ScopedEnv(const char* name, const std::string& value) : name_(name) {
    if (const char* old = std::getenv(name)) old_ = old;
    setenv(name, value.c_str(), 1);
  }
  ~ScopedEnv() {
    if (old_) setenv(name_, old_->c_str(), 1);
    else unsetenv(name_);
  }

 private:
  const char* name_;
  std::optional<std::string> old_;
};

TEST(StartupMarks, DriveLogAppendsInCallOrder) {
  TempDir dir;
  auto log = dir / "drive.log";
  testing::write_file(log, "earlier\n");
  {
    ScopedEnv env("TARVIK_DRIVE_LOG", log.string());
    write_drive_log("opened https://example.invalid/a");
    write_drive_log("update dry run: verified 1.0.1, the installer is not run");
  }
  write_drive_log("not written without the variable");
  EXPECT_EQ(testing::read_file(log),
            "earlier\nopened https://example.invalid/a\nupdate dry run: verified 1.0.1, the installer is not run\n");

  ScopedEnv missing("TARVIK_DRIVE_LOG", (dir / "no-such-folder" / "drive.log").string());
  write_drive_log("lost without a report");
}

TEST(StartupMarks, EmptyTourVariableIsOff) {
  ScopedEnv env("TARVIK_NATIVE_TOUR", "");
  EXPECT_FALSE(read_native_tour_flag());
}

TEST(StartupMarks, UiThreadIdIsTheFirstAskersThread) {
  auto id = remember_ui_thread_id();
  EXPECT_EQ(id, static_cast<std::uint32_t>(::gettid()));
  std::uint32_t from_other = 0;
  std::thread([&] { from_other = remember_ui_thread_id(); }).join();
  EXPECT_EQ(from_other, id);
}

TEST(StartupMarks, FirstViewMarksOnceAndStartsTheUpkeep) {
  if (first_view_shown()) GTEST_SKIP() << "the first view is marked once per process";
  TempDir dir;
  auto log = dir / "startup.log";
  ScopedEnv env("TARVIK_STARTUP_LOG", log.string());
  std::promise<void> upkeep_ran;
  int upkeeps = 0;
  set_post_start_upkeep([&] {
    ++upkeeps;
    upkeep_ran.set_value();
  });
  record_process_start_instant(std::chrono::steady_clock::now());
  startup_log_mark("app boot");
  mark_first_view();
  mark_first_view();
  ASSERT_EQ(upkeep_ran.get_future().wait_for(std::chrono::seconds(30)), std::future_status::ready);
  set_post_start_upkeep(nullptr);

  EXPECT_TRUE(first_view_shown());
  EXPECT_GE(time_to_first_view_ms(), 1u);  // under a millisecond still counts as 1
  EXPECT_EQ(upkeeps, 1);
  std::regex lines(R"( {5}\d ms  app boot\n {0,5}\d+ ms  first view\n)");
  EXPECT_TRUE(std::regex_match(testing::read_file(log), lines)) << testing::read_file(log);
}

TEST(StartupMarks, ArtThreadRunsThePictureLoopOnce) {
  static bool started = false;
  if (std::exchange(started, true)) GTEST_SKIP() << "the picture thread starts once per process";
  std::promise<std::string> name;
  set_picture_loop([&] {
    char buf[32] = {};
    pthread_getname_np(pthread_self(), buf, sizeof buf);
    name.set_value(buf);
  });
  spawn_art_thread();
  spawn_art_thread();
  auto f = name.get_future();
  ASSERT_EQ(f.wait_for(std::chrono::seconds(30)), std::future_status::ready);
  EXPECT_EQ(f.get(), "tarvik-art");
  set_picture_loop(nullptr);
}

}  // namespace
}  // namespace tarvik::app
