// The launcher's start-up pieces that need no window: flavours, the environment it settles,
// what a second start forwards and what the listener makes of it, the back end's one start,
// window labels and scales, and the frame log on a fake clock.
#include <fcntl.h>
#include <pthread.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <atomic>
#include <cstdio>
#include <future>
#include <thread>

#include "i18n/translation.h"
#include "perf/frame_log.h"
#include "startup/backend_start.h"
#include "startup/flavor.h"
#include "startup/launch_environment.h"
#include "startup/run_main.h"
#include "startup/single_instance.h"
#include "startup/startup_marks.h"
#include "startup/window_glue.h"
#include "tarvik/platform/single_instance.h"
#include "tarvik/testing/scoped_env.h"
#include "tarvik/testing/temp_dir.h"
#include "tarvik/ui/qt/gpu.h"
#include "tarvik/ui/widgets/layout_widgets.h"

namespace tarvik::app {
namespace {

namespace fs = std::filesystem;
using testing::TempDir;
using namespace std::chrono_literals;

using Env = testing::ScopedEnv;

std::string run_child(const std::string& command) {
  std::string out;
  FILE* p = ::popen(command.c_str(), "r");
  if (p == nullptr) return out;
  char buf[512];
  std::size_t n;
  while ((n = std::fread(buf, 1, sizeof buf, p)) > 0) out.append(buf, n);
  ::pclose(p);
  return out;
}

TEST(Flavors, EntriesAndFallback) {
  Flavor canary = read_flavors("canary");
  EXPECT_EQ(canary.id, "canary");
  EXPECT_EQ(canary.name, "Tarvik Canary");
  EXPECT_EQ(canary.user_data, "Tarvik Canary");
  EXPECT_EQ(canary.updates_temp, "Tarvik Canary Updates");
  EXPECT_EQ(canary.product, "tarvik-canary");
  EXPECT_EQ(canary.channel, "canary");
  EXPECT_TRUE(canary.requires_sign_in);
  EXPECT_EQ(canary.app_user_model_id, "com.wendrake.tarvik.launcher.canary");

  for (const char* id : {"stable", "Canary", "beta", ""}) {
    Flavor f = read_flavors(id);
    EXPECT_EQ(f.id, "stable") << id;
    EXPECT_EQ(f.name, "Tarvik") << id;
    EXPECT_EQ(f.updates_temp, "Tarvik Updates") << id;
    EXPECT_EQ(f.product, "tarvik-launcher") << id;
    EXPECT_FALSE(f.requires_sign_in) << id;
    EXPECT_FALSE(f.app_user_model_id) << id;
  }
  Env flavor("TARVIK_FLAVOR", "canary");
  EXPECT_EQ(current_flavor().id, "stable");
}

TEST(LaunchEnvironment, ChildrenSeeTheBuildsOwnValues) {
  Env flavor("TARVIK_FLAVOR", "canary");
  Env version("TARVIK_LAUNCHER_VERSION", "9");
  Env discord("TARVIK_DISCORD_APPLICATION_ID", "42");
  Env renderer(ui::qt::kRendererVariable, "software");
  Env gpu(ui::qt::kGpuBackendVariable, std::nullopt);
  ui::qt::apply_renderer_defaults();
  settle_launcher_environment();
  const std::string seen = run_child(
      "printf '%s|%s|%s|%s' \"$TARVIK_FLAVOR\" \"$TARVIK_LAUNCHER_VERSION\" \"$TARVIK_DISCORD_APPLICATION_ID\" "
      "\"${TARVIK_GPU_BACKEND-unset}\"");
  EXPECT_EQ(seen, std::string("stable|1.0.0|") + kDiscordApplicationId + "|unset");
  EXPECT_EQ(std::string(kDiscordApplicationId).size(), 19u);
  EXPECT_EQ(std::string(kDiscordApplicationId).find_first_not_of("0123456789"), std::string::npos);
}

TEST(LaunchEnvironment, SystemTimeZone) {
  TempDir dir;
  fs::create_directories(dir / "zoneinfo/Europe");
  testing::write_file(dir / "zoneinfo/Europe/Berlin", "TZif");
  fs::create_symlink(dir / "zoneinfo/Europe/Berlin", dir / "localtime");
  fs::create_symlink(dir / "zoneinfo/posix/Asia/Tokyo", dir / "posix-link");
  testing::write_file(dir / "timezone", "America/New_York\n");
  testing::write_file(dir / "copied", "TZif");
  testing::write_file(dir / "bad-timezone", "../../etc/passwd\n");
  struct Case {
    const char* localtime;
    const char* timezone;
    std::optional<std::string> zone;
  } cases[] = {
      {"localtime", "missing", "Europe/Berlin"},
      {"posix-link", "missing", "Asia/Tokyo"},
      {"copied", "timezone", "America/New_York"},  // not a link: the zone file names it
      {"copied", "bad-timezone", std::nullopt},
      {"missing", "missing", std::nullopt},
  };
  for (const auto& c : cases) EXPECT_EQ(system_time_zone(dir / c.localtime, dir / c.timezone), c.zone) << c.localtime;
}

TEST(SingleInstance, ArgumentsAStartForwards) {
  const std::string id109(109, 'p');  // "--profile=" + 109 bytes: 119 in all
  std::vector<std::string> argv{"/opt/tarvik/tarvik", "--verbose", "--profile=b", "--profile", "x", "--PROFILE=x",
                                "--profile=" + id109, "--profile=" + id109 + "q", "--profile=a", "--profile="};
  EXPECT_EQ(kept_profile_args(argv),
            (std::vector<std::string>{"--profile=b", "--profile=" + id109, "--profile=a", "--profile="}));
  EXPECT_TRUE(kept_profile_args({"--profile=the-program-path-is-skipped"}).empty());
}

TEST(SingleInstance, WhatTheListenerHandsOver) {
  struct Case {
    std::string bytes;
    std::vector<std::string> lines;
  } cases[] = {
      {"", {}},
      {"--profile=a\r\n--profile=b\r\n", {"--profile=a", "--profile=b"}},
      {"--profile=a\n--profile=b\r", {"--profile=a", "--profile=b\r"}},  // a final CR stays
      {"junk\n--profile=a\n\nx--profile=b\n--profile=c", {"--profile=a", "--profile=c"}},
      {"--profile=\xff\xfe" "a", {"--profile=\xEF\xBF\xBD\xEF\xBF\xBD" "a"}},
  };
  for (const auto& c : cases) EXPECT_EQ(read_forwarded_lines(c.bytes), c.lines) << c.bytes;
}

TEST(SingleInstance, WhenTheCheckIsSkipped) {
  struct Case {
    std::optional<std::string> tour, drive;
    bool skipped;
  } cases[] = {
      {std::nullopt, std::nullopt, false}, {"", std::nullopt, false}, {"1", std::nullopt, true},
      {std::nullopt, "1", true},           {std::nullopt, "true", false}, {std::nullopt, "01", false},
      {"", "", false},
  };
  for (const auto& c : cases) {
    FakeEnvironment env;
    if (c.tour) env.set("TARVIK_NATIVE_TOUR", *c.tour);
    if (c.drive) env.set("TARVIK_DRIVE", *c.drive);
    EXPECT_EQ(single_instance_check_skipped(env), c.skipped) << c.tour.value_or("-") << " " << c.drive.value_or("-");
  }
  EXPECT_NE(single_instance_socket_name(read_flavors("stable").id, 1000),
            single_instance_socket_name(read_flavors("canary").id, 1000));
}

TEST(BackendStart, OnceUnderConcurrentFirstUseAndNeverAgainAfterAFailure) {
  std::atomic<int> starts{0};
  BackendOnce ok([&]() -> Result<BackendHandle, IoError> {
    ++starts;
    std::this_thread::sleep_for(20ms);  // keeps the other callers waiting on the first start
    return BackendHandle{std::make_shared<BackendState>()};
  });
  std::vector<std::future<std::optional<BackendHandle>>> users;
  for (int i = 0; i < 8; ++i) users.push_back(std::async(std::launch::async, [&] { return ok.get(); }));
  std::shared_ptr<BackendState> first;
  for (auto& u : users) {
    auto h = u.get();
    ASSERT_TRUE(h);
    if (!first) first = h->state;
    EXPECT_EQ(h->state, first);
  }
  EXPECT_EQ(starts.load(), 1);

  int failures = 0;
  BackendOnce failing([&]() -> Result<BackendHandle, IoError> {
    ++failures;
    return fail(IoError{{}, "no data folder"});
  });
  EXPECT_FALSE(failing.get());
  EXPECT_FALSE(failing.get());
  EXPECT_EQ(failures, 1);
}

TEST(BackendStart, TheStartThreadIsNamed) {
  std::promise<std::string> name;
  ASSERT_TRUE(spawn_named_thread(kBackendStartThread, [&] {
    char buf[32] = {};
    ::pthread_getname_np(::pthread_self(), buf, sizeof buf);
    name.set_value(buf);
  }));
  EXPECT_EQ(name.get_future().get(), "tarvik-backend-");
}

TEST(BackendStart, WithoutAThreadTheSlotIsSetBeforeTheDuties) {
  if (read_backend_slot()) GTEST_SKIP() << "the back-end slot is set once per process";
  TempDir dir;
  Env home("TARVIK_BACKEND_HOME", dir.path().string());
  Env drive("TARVIK_DRIVE", "1");
  Env log("TARVIK_STARTUP_LOG", (dir / "startup.log").string());
  bool slot_set_at_duties = false;
  StartupHooks hooks;
  hooks.spawn_thread = [](const char*, std::function<void()>) { return false; };
  hooks.startup_duties = [&] { slot_set_at_duties = read_backend_slot().has_value(); };
  EXPECT_EQ(run_startup_sequence({"tarvik"}, hooks), std::nullopt);
  EXPECT_TRUE(slot_set_at_duties);
  ASSERT_TRUE(read_backend_slot());
  EXPECT_TRUE(read_backend_slot()->handle);
  const std::string marks = testing::read_file(dir / "startup.log");
  EXPECT_NE(marks.find("ms  main\n"), std::string::npos) << marks;
  EXPECT_LT(marks.find("one launcher checked"), marks.find("duties started")) << marks;
}

TEST(WindowGlue, PageLabels) {
  set_current_language(0);
  const std::optional<std::string> none;
  struct Case {
    PageLabelInput in;
    std::string label;
  } cases[] = {
      // page, settings section, profile name, sign-in screen, setup title
      {{0xFF, "", none, false, none}, "Home"},
      {{1, "", none, false, none}, "Library"},
      {{13, "", none, false, none}, "Texture editor"},
      {{2, "Memory guard", none, false, none}, "Settings · Game"},
      {{2, "Not a section", none, false, none}, "Settings · Game"},
      {{2, "Your PC", none, false, none}, "Settings · Your PC"},
      {{4, "", none, false, none}, "Profile"},
      {{4, "", "Survival", false, none}, "Survival"},
      {{4, "", none, true, none}, "Sign in"},
      {{0, "", none, false, "@setup:Welcome"}, "Welcome"},
  };
  for (const auto& c : cases) EXPECT_EQ(main_window_label(c.in), c.label) << c.label;
}

TEST(WindowGlue, ScalesAndWrappers) {
  EXPECT_EQ(secondary_window_scale(0.f), 1.f);
  EXPECT_EQ(secondary_window_scale(-2.f), 1.f);
  EXPECT_EQ(secondary_window_scale(1.25f), 1.25f);

  ui::A11yTreeBuilder builder;
  for (WindowRole role : {WindowRole::Main, WindowRole::PopOut, WindowRole::Companion}) {
    ui::Element content = ui::Space(ui::Length::fill(), ui::Length::fill());
    const ui::Widget* inner = &content.widget();
    ui::Element wrapped = wrap_window_content(std::move(content), {role, "Tarvik", "Home", 1.f}, 7, builder);
    const bool has_root = dynamic_cast<const ui::A11yRoot*>(&wrapped.widget()) != nullptr;
    EXPECT_EQ(has_root, role == WindowRole::Main);
    if (role != WindowRole::Main) {
      EXPECT_EQ(&wrapped.widget(), inner);
    }
  }

  MonitorArea a = monitor_area(10, 20, 1280, 760, 1.5);
  EXPECT_EQ(a.left, 15);
  EXPECT_EQ(a.top, 30);
  EXPECT_EQ(a.width, 1920);
  EXPECT_EQ(a.height, 1140);
  EXPECT_EQ(a.scale, 1.5);
  EXPECT_EQ(monitor_area(0, 0, 800, 600, 0).scale, 1.0);
}

// A frame log on a fake clock writing into a temporary file.
struct FrameLogFixture {
  TempDir dir;
  FakeClock clock;
  std::uint64_t cpu = 0;
  std::unique_ptr<FrameLog> log;
  FrameLogFixture() {
    UniqueFd fd(::open((dir / "frames.log").c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644));
    log = std::make_unique<FrameLog>(clock, std::move(fd), [this] { return cpu; }, [this] { return cpu * 2; });
  }
  std::string text() const { return testing::read_file(dir / "frames.log"); }
  void frames(std::initializer_list<double> intervals_ms) {
    log->record_frame();
    for (double ms : intervals_ms) {
      clock.advance(std::chrono::microseconds(static_cast<long>(ms * 1000)));
      log->record_frame();
    }
  }
};

TEST(FrameLog, ReportsOnlyOnceAWholeSecondHasPassed) {
  FrameLogFixture f;
  f.log->set_label("home");
  f.log->add_view(3.f);
  f.clock.advance(400ms);
  f.log->add_update(2.f);
  f.clock.advance(400ms);
  f.log->add_update(5.f);
  EXPECT_EQ(f.text(), "");
  f.clock.advance(200ms);
  f.cpu = 7;
  f.log->add_update(1.f);
  EXPECT_EQ(f.text(),
            "second [home] frames 0 interval p50 0.00 p95 0.00 worst 0.00 | update worst 5.00 total 8.0 | view 1 worst "
            "3.00 total 3.0 | layout 0.0 draw 0.0 | cpu window 7 ms process 14 ms | tree events 0 redraws 0 took 0.0 "
            "| posted ; sent \n");
  // Updates alone never raise the view count, and an idle window writes nothing.
  f.clock.advance(5s);
  f.log->add_update(1.f);
  f.clock.advance(5s);
  f.log->set_label("home");
  const std::string text = f.text();
  EXPECT_EQ(std::count(text.begin(), text.end(), '\n'), 1) << text;
}

TEST(FrameLog, IntervalsAndSlowFrames) {
  FrameLogFixture f;
  f.log->set_label("p");
  f.frames({250, 249.9, 12, 13});
  EXPECT_EQ(f.text(), "slow frame 249.9 ms [p]\nslow frame 13.0 ms [p]\n");

  FrameLogFixture g;
  g.frames({5});  // one interval is p50, p95 and the worst
  g.clock.advance(1s);
  g.log->set_label("x");
  EXPECT_NE(g.text().find("frames 1 interval p50 5.00 p95 5.00 worst 5.00 |"), std::string::npos) << g.text();

  FrameLogFixture h;
  h.frames({1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 11.5, 11.6, 11.7, 11.8, 11.9, 2, 3, 4});  // 20 intervals
  h.clock.advance(1s);
  h.log->add_view(0.f);
  // Sorted: index 10 is 8, index 18 is 11.9, the last 12.
  EXPECT_NE(h.text().find("frames 20 interval p50 8.00 p95 11.90 worst 12.00 |"), std::string::npos) << h.text();
}

TEST(FrameLog, AFolderAsTheLogLeavesItOff) {
  // The log is opened once per process, on the first ask.
  TempDir dir;
  Env log("TARVIK_FRAME_LOG", dir.path().string());
  EXPECT_EQ(frame_log(), nullptr);
  record_frame_time();
  set_frame_log_label("x");
  EXPECT_EQ(timed_update([] { return 3; }), 3);
}

}  // namespace
}  // namespace tarvik::app
