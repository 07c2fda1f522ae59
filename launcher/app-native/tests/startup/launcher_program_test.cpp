// The real `tarvik` program: a second start against a listener the test runs, and the window on
// a virtual X server.
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <array>
#include <future>
#include <thread>

#include "startup/single_instance.h"
#include "tarvik/platform/single_instance.h"
#include "tarvik/testing/temp_dir.h"
#include "tarvik/testing/x_display.h"

namespace tarvik::app {
namespace {

namespace fs = std::filesystem;
using namespace std::chrono_literals;
using testing::TempDir;

// A temporary home and runtime folder, and the program started in them.
class LauncherRun {
 public:
  LauncherRun() {
    fs::create_directories(dir_ / "home");
    fs::create_directories(dir_ / "run");
    ::chmod((dir_ / "run").c_str(), 0700);
  }
  ~LauncherRun() {
    for (pid_t pid : running_) {
      ::kill(pid, SIGKILL);
      ::waitpid(pid, nullptr, 0);
    }
  }
  fs::path socket(const std::string& flavor = "stable") const {
    return dir_ / "run" / single_instance_socket_name(flavor, ::geteuid());
  }
  fs::path log() const { return dir_ / "startup.log"; }
  std::string marks() const { return fs::exists(log()) ? testing::read_file(log()) : std::string(); }
  std::string errors() const { return fs::exists(dir_ / "stderr") ? testing::read_file(dir_ / "stderr") : ""; }

  pid_t start(const std::vector<std::string>& args, std::vector<std::string> env) {
    env.insert(env.end(), {"PATH=/usr/bin:/bin", "HOME=" + (dir_ / "home").string(),
                           "XDG_RUNTIME_DIR=" + (dir_ / "run").string(), "TARVIK_STARTUP_LOG=" + log().string()});
    // A sanitizer build's options (suppressions among them) reach the program as they reach the test.
    for (const char* name : {"ASAN_OPTIONS", "LSAN_OPTIONS", "UBSAN_OPTIONS", "TSAN_OPTIONS"})
      if (const char* value = std::getenv(name)) env.push_back(std::string(name) + "=" + value);
    if (std::none_of(env.begin(), env.end(), [](const std::string& e) { return e.starts_with("DISPLAY="); }))
      env.push_back("QT_QPA_PLATFORM=offscreen");
    std::vector<std::string> argv{TARVIK_PROGRAM};
    argv.insert(argv.end(), args.begin(), args.end());
    std::vector<char*> a, e;
    for (auto& s : argv) a.push_back(s.data());
    a.push_back(nullptr);
    for (auto& s : env) e.push_back(s.data());
    e.push_back(nullptr);
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_addopen(&actions, 1, "/dev/null", O_WRONLY, 0);
    posix_spawn_file_actions_addopen(&actions, 2, (dir_ / "stderr").c_str(), O_WRONLY | O_CREAT | O_APPEND, 0600);
    pid_t pid = -1;
    EXPECT_EQ(::posix_spawn(&pid, a[0], &actions, nullptr, a.data(), e.data()), 0);
    posix_spawn_file_actions_destroy(&actions);
    running_.push_back(pid);
    return pid;
  }
  // The exit code, or nothing when the program is still running after `limit`.
  std::optional<int> wait_exit(pid_t pid, std::chrono::seconds limit = 60s) {
    const auto until = std::chrono::steady_clock::now() + limit;
    while (std::chrono::steady_clock::now() < until) {
      int status = 0;
      if (::waitpid(pid, &status, WNOHANG) == pid) {
        std::erase(running_, pid);
        return WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
      }
      std::this_thread::sleep_for(10ms);
    }
    return std::nullopt;
  }
  bool wait_for_mark(const std::string& mark, std::chrono::seconds limit = 60s) const {
    const auto until = std::chrono::steady_clock::now() + limit;
    while (std::chrono::steady_clock::now() < until) {
      if (marks().find("  " + mark + "\n") != std::string::npos) return true;
      std::this_thread::sleep_for(10ms);
    }
    return false;
  }

 private:
  TempDir dir_;
  std::vector<pid_t> running_;
};

// The marks of the log, without their times.
std::vector<std::string> mark_names(const std::string& log) {
  std::vector<std::string> out;
  std::size_t at = 0;
  while (at < log.size()) {
    std::size_t end = log.find('\n', at);
    std::string line = log.substr(at, end - at);
    if (auto sep = line.find(" ms  "); sep != std::string::npos) out.push_back(line.substr(sep + 5));
    at = end == std::string::npos ? log.size() : end + 1;
  }
  return out;
}

TEST(LauncherProgram, SecondStartForwardsItsProfileArguments) {
  const std::string id109(109, 'i');
  struct Case {
    std::vector<std::string> args;
    std::vector<std::string> lines;
  } cases[] = {
      {{}, {}},
      {{"--verbose", "--profile=b", "--profile", "x", "--PROFILE=x", "--profile=a"}, {"--profile=b", "--profile=a"}},
      {{"--profile=" + id109}, {"--profile=" + id109}},
      {{"--profile=" + id109 + "j"}, {}},
  };
  for (const auto& c : cases) {
    LauncherRun run;
    auto listener = SingleInstanceListener::listen_at(run.socket());
    ASSERT_TRUE(listener);
    pid_t pid = run.start(c.args, {});
    auto got = listener->accept_one(60s);
    ASSERT_EQ(got.outcome, SingleInstanceListener::Outcome::Client);
    EXPECT_EQ(read_forwarded_lines(got.bytes), c.lines);
    got.connection.reset();
    EXPECT_EQ(run.wait_exit(pid), 0);
    EXPECT_EQ(mark_names(run.marks()), std::vector<std::string>{"main"});
  }
}

TEST(LauncherProgram, AutomationAndTourNeverContactTheRunningLauncher) {
  struct Case {
    std::string variable;
    bool connects;
  } cases[] = {
      {"TARVIK_DRIVE=1", false},
      {"TARVIK_NATIVE_TOUR=yes", false},
      {"TARVIK_DRIVE=true", true},
      {"TARVIK_DRIVE=01", true},
      {"TARVIK_NATIVE_TOUR=", true},
  };
  for (const auto& c : cases) {
    LauncherRun run;
    auto listener = SingleInstanceListener::listen_at(run.socket());
    ASSERT_TRUE(listener);
    pid_t pid = run.start({"--profile=a"}, {c.variable});
    if (c.connects) {
      auto got = listener->accept_one(60s);
      EXPECT_EQ(got.outcome, SingleInstanceListener::Outcome::Client) << c.variable;
      got.connection.reset();
      EXPECT_EQ(run.wait_exit(pid), 0) << c.variable;
    } else {
      // It goes on as a launcher of its own.
      EXPECT_TRUE(run.wait_for_mark("duties started")) << c.variable << run.errors();
      EXPECT_EQ(listener->accept_one(0ms).outcome, SingleInstanceListener::Outcome::Timeout) << c.variable;
    }
  }
}

TEST(LauncherProgram, AnotherFlavoursListenerIsNotThisOnes) {
  LauncherRun run;
  auto canary = SingleInstanceListener::listen_at(run.socket("canary"));
  ASSERT_TRUE(canary);
  run.start({"--profile=a"}, {});
  EXPECT_TRUE(run.wait_for_mark("one launcher checked")) << run.errors();
  EXPECT_EQ(canary->accept_one(0ms).outcome, SingleInstanceListener::Outcome::Timeout);
}

TEST(LauncherProgram, ALauncherThatNeverClosesFailsTheSecondStart) {
  LauncherRun run;
  auto listener = SingleInstanceListener::listen_at(run.socket());
  ASSERT_TRUE(listener);
  pid_t pid = run.start({"--profile=a"}, {});
  auto held = listener->accept_one(60s);  // taken, never closed
  ASSERT_EQ(held.outcome, SingleInstanceListener::Outcome::Client);
  EXPECT_EQ(run.wait_exit(pid), 1);
  const std::string errors = run.errors();
  EXPECT_EQ(std::count(errors.begin(), errors.end(), '\n'), 1) << errors;
}

bool have_xvfb() { return std::system("command -v Xvfb >/dev/null 2>&1") == 0; }

TEST(LauncherProgram, OpensOneWindowOnAVirtualDisplay) {
  if (!have_xvfb()) GTEST_SKIP() << "needs Xvfb";
  testing::VirtualXServer x;
  LauncherRun run;
  // The software renderer keeps Mesa's OpenGL probe (and its leaks at exit) out of sanitizer runs.
  const std::vector<std::string> env{"DISPLAY=" + x.name(), "QT_QPA_PLATFORM=xcb", "TARVIK_RENDERER=software"};
  pid_t first = run.start({}, env);

  std::vector<testing::VirtualXServer::TopWindow> windows;
  const auto until = std::chrono::steady_clock::now() + 60s;
  while (std::chrono::steady_clock::now() < until) {
    windows = x.windows_titled("Tarvik");
    // The first frame covers the white root background.
    if (!windows.empty() && x.pixel_at(windows[0].x + windows[0].width / 2, windows[0].y + windows[0].height / 2) !=
                                0xFFFFFF)
      break;
    std::this_thread::sleep_for(20ms);
  }
  ASSERT_EQ(windows.size(), 1u) << run.errors();
  EXPECT_EQ(windows[0].width, 1280);
  EXPECT_EQ(windows[0].height, 800);
  EXPECT_FALSE(windows[0].decorated);
  EXPECT_NE(x.pixel_at(windows[0].x + 640, windows[0].y + 400), 0xFFFFFFu);
  EXPECT_TRUE(run.wait_for_mark("first view"));
  EXPECT_EQ(mark_names(run.marks()), (std::vector<std::string>{"main", "one launcher checked", "duties started",
                                                                "window toolkit starting", "first view"}));

  // A second start hands over and opens no window.
  pid_t second = run.start({"--profile=x"}, env);
  EXPECT_EQ(run.wait_exit(second), 0);
  EXPECT_EQ(x.windows_titled("Tarvik").size(), 1u);

  x.request_close(windows[0].id);
  EXPECT_EQ(run.wait_exit(first), 0) << run.errors();
  EXPECT_EQ(run.errors().find("built-in fonts missing"), std::string::npos) << run.errors();
}

// On a screen smaller than the window's own size the window opens to fit the monitor's work
// area, centred across, and closing it ends the launcher.
TEST(LauncherProgram, FitsASmallScreenAndEndsWhenClosed) {
  if (!have_xvfb()) GTEST_SKIP() << "needs Xvfb";
  testing::VirtualXServer x("1366x768x24");
  LauncherRun run;
  const pid_t pid =
      run.start({}, {"DISPLAY=" + x.name(), "QT_QPA_PLATFORM=xcb", "TARVIK_RENDERER=software"});
  std::vector<testing::VirtualXServer::TopWindow> windows;
  const auto until = std::chrono::steady_clock::now() + 60s;
  while (std::chrono::steady_clock::now() < until) {
    windows = x.windows_titled("Tarvik");
    if (windows.size() == 1 && windows[0].height == 768 && windows[0].x == 43) break;
    std::this_thread::sleep_for(20ms);
  }
  ASSERT_EQ(windows.size(), 1u) << run.errors();
  EXPECT_EQ((std::array{windows[0].x, windows[0].y, windows[0].width, windows[0].height}),
            (std::array{43, 0, 1280, 768}));

  x.request_close(windows[0].id);
  EXPECT_EQ(run.wait_exit(pid, 10s), 0) << run.errors();
}

}  // namespace
}  // namespace tarvik::app
