#pragma once
// Window tests of the real launcher, driven as a player would drive it.
//
//   #include "harness/window_harness.h"
//   using namespace tarvik::harness;
//
//   TEST(HomeWindow, PlayIsOffered) {
//     WindowSession* session = WindowSession::shared();    // one Xvfb + buses per test program
//     if (session == nullptr) GTEST_SKIP() << "needs Xvfb";
//     LauncherHome home;                                   // temporary HOME, back end data, user data
//     home.add_offline_account("Steve");
//     testing::FixtureServer fixture;                      // any loopback fixtures the run may reach
//     home.route_to(fixture);                              // their host names and test authority
//     // (harness/mirror_home.h points a home at a whole game mirror; harness/sign_in_services.h
//     // stands in for the Microsoft sign-in's services)
//     LauncherRun run(*session, home);                     // the test build of `tarvik`, started
//     auto play = run.wait_for_control("Play");            // by accessible name, within a time limit
//     ASSERT_TRUE(play) << run.errors();
//     session->click(*play);                               // generated X pointer events
//     session->type("Steve2\n");                           // generated key events (ASCII, '\n' is Enter)
//     ASSERT_TRUE(run.wait_for_text("In use"));
//     Screenshot shot = session->screenshot("play");       // PNG under <build>/test-artefacts/window
//     EXPECT_GT(shot.share_of(play->bounds, 0x3C8527), 0.5);
//   }
//
// Controls come from the launcher's accessibility tree over AT-SPI: name, role, screen bounds and
// text. Every wait has a time limit and polls the real program; nothing waits out a timer.
// `LauncherHome::set_setting()` and LauncherRun's `extra_env` take a test's own variables (the
// sign-in window's Chromium flags, for one); `ProgramRun` starts any other program on the display.
// The tests that drive the whole launcher live in tests/window/ (the tarvik_window_tests program).
#include <sys/types.h>

#include <QImage>
#include <chrono>
#include <cstdint>
#include <filesystem>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "tarvik/testing/fixture_server.h"
#include "tarvik/testing/temp_dir.h"

namespace tarvik::harness {

struct Rect {
  int x = 0, y = 0, width = 0, height = 0;  // screen pixels
  bool empty() const { return width <= 0 || height <= 0; }
  int centre_x() const { return x + width / 2; }
  int centre_y() const { return y + height / 2; }
};

// One node of a program's accessibility tree.
struct Control {
  std::string name;
  std::string role;  // AT-SPI's role name: "push button", "label", "text", "heading", ...
  std::string text;  // the text of a text node (an input's value), else empty
  std::string description;
  Rect bounds;
  bool enabled = true;
  bool showing = true;
  bool focused = false;  // has the keyboard focus (for a window: is the active window)
  bool checked = false;
};

// Polls `done` until it holds or `limit` passes; true when it held.
bool wait_until(const std::function<bool()>& done, std::chrono::milliseconds limit = std::chrono::seconds(60));

// A screen grab kept as a PNG under the build folder's test artefacts.
struct Screenshot {
  std::filesystem::path file;
  QImage image;
  bool valid() const { return !image.isNull(); }
  // 0xRRGGBB at a screen point; 0xFFFFFFFF outside the image.
  std::uint32_t pixel(int x, int y) const;
  // The share (0..1) of the pixels inside `area` within `tolerance` of `colour` on each channel.
  double share_of(const Rect& area, std::uint32_t colour, int tolerance = 6) const;
  // How many distinct colours `area` holds (text and icons give many, an empty area one).
  int distinct_colours(const Rect& area) const;
};

// The shared display: Xvfb, a private session bus started with the display's name (the
// accessibility bus and its registry start on it on demand), and an X connection for input.
class WindowSession {
 public:
  // The program's session, made on first use; nullptr when Xvfb is not installed. Other failures
  // to start fail the calling test.
  static WindowSession* shared(const std::string& screen = "1280x800x24");
  ~WindowSession();
  WindowSession(const WindowSession&) = delete;
  WindowSession& operator=(const WindowSession&) = delete;

  const std::string& display() const;
  const std::string& bus_address() const { return bus_address_; }
  // DISPLAY, the session bus, the xcb platform with accessibility always on, software drawing.
  std::vector<std::string> environment() const;

  // The accessibility tree of the program with that process id, depth first; empty while the
  // program is not on the accessibility bus.
  std::vector<Control> controls(pid_t pid) const;

  // Pointer and keys, as a player's.
  void move_to(int x, int y);
  void click(int x, int y);
  void click(const Control& c) { click(c.bounds.centre_x(), c.bounds.centre_y()); }
  void type(const std::string& ascii);
  void press_key(const std::string& keysym_name);  // "Escape", "Return", "Tab", "BackSpace", ...

  // The mapped top-level windows with that title (a helper program's window, for one).
  std::vector<Rect> windows_titled(const std::string& title);
  // 0xRRGGBB at a screen point, read straight from the X server (to check a grab against).
  std::uint32_t pixel_on_screen(int x, int y);

  // Grabs the screen through Qt into `<artefacts>/<test suite>.<test name>-<tag>.png`.
  Screenshot screenshot(const std::string& tag);
  static std::filesystem::path artefacts();

 private:
  struct Impl;
  explicit WindowSession(const std::string& screen);
  std::unique_ptr<Impl> impl_;
  std::string bus_address_;
};

// A temporary home for one launcher run: HOME with an NSS database the sign-in window reads, a
// private runtime folder, the back end's data folder (TARVIK_BACKEND_HOME) and the window's user
// data (TARVIK_USER_DATA), and the fixtures the run's connections are routed to.
class LauncherHome {
 public:
  LauncherHome();
  const std::filesystem::path& root() const { return dir_.path(); }
  std::filesystem::path home() const { return root() / "home"; }
  std::filesystem::path backend() const { return root() / "backend"; }
  std::filesystem::path user_data() const { return root() / "user-data"; }
  std::filesystem::path runtime() const { return root() / "run"; }

  // An offline account in the back end's account file, made the active one when `active`.
  void add_offline_account(const std::string& name, const std::string& uuid = "5c0ff1ee0000400080000000000000aa",
                           bool active = true);
  // A profile folder with its profile document, for the back end's profile list.
  void add_profile(const std::string& id, const std::string& name, const std::string& version = "1.20.1");
  // Writes a back-end settings document (merged over what is there).
  void write_backend_file(const std::filesystem::path& relative, const std::string& text);

  // A setting of the run (an environment variable: a service's base address, for one).
  void set_setting(const std::string& name, const std::string& value);
  // Connections to the fixture's host names go to it, and its authority is trusted; with
  // `for_web_view` the authority also goes into HOME's NSS database (needs certutil).
  void route_to(const testing::FixtureServer& fixture, bool for_web_view = false);
  // The run's variables: HOME, XDG folders, data folders, the route.
  std::vector<std::string> environment() const;

 private:
  testing::TempDir dir_;
  std::vector<std::string> connect_to_;
  std::string authorities_;
  std::vector<std::string> settings_;
  struct Account {
    std::string uuid, name;
  };
  std::vector<Account> accounts_;
  std::string active_;
};

// The test build of the launcher, started in a home on the session's display; killed (with what
// it started) when destroyed if it is still running.
class LauncherRun {
 public:
  LauncherRun(WindowSession& session, const LauncherHome& home, const std::vector<std::string>& args = {},
              const std::vector<std::string>& extra_env = {});
  ~LauncherRun();
  LauncherRun(const LauncherRun&) = delete;
  LauncherRun& operator=(const LauncherRun&) = delete;

  pid_t pid() const { return pid_; }
  static std::filesystem::path program();  // the test build, beside tarvik-signin and tarvik-game
  std::string errors() const;              // what the program wrote to its error stream

  std::vector<Control> controls() const { return session_.controls(pid_); }
  // The first control whose accessible name is `name` (and whose role is `role` when given).
  std::optional<Control> find_control(const std::string& name, const std::string& role = {}) const;
  std::optional<Control> wait_for_control(const std::string& name, const std::string& role = {},
                                          std::chrono::milliseconds limit = std::chrono::seconds(60)) const;
  // Waits until some control's name, text or description contains `text`; of several, the first
  // with bounds on the screen.
  std::optional<Control> wait_for_text(const std::string& text,
                                       std::chrono::milliseconds limit = std::chrono::seconds(60)) const;
  // Waits until no control's name equals `name`.
  bool wait_until_gone(const std::string& name, std::chrono::milliseconds limit = std::chrono::seconds(60)) const;
  // Every name and text of the tree, one per line, for failure messages.
  std::string dump() const;

  // The exit code, or nothing when it still runs after `limit`.
  std::optional<int> wait_exit(std::chrono::milliseconds limit = std::chrono::seconds(30));

 private:
  WindowSession& session_;
  std::filesystem::path log_;
  pid_t pid_ = -1;
  bool ended_ = false;
};

// Another program on the session's display (a helper window on its own, for one), its standard
// output kept; killed with what it started when destroyed if it still runs.
class ProgramRun {
 public:
  ProgramRun(const std::vector<std::string>& argv, const std::vector<std::string>& env);
  ~ProgramRun();
  ProgramRun(const ProgramRun&) = delete;
  ProgramRun& operator=(const ProgramRun&) = delete;
  pid_t pid() const { return pid_; }
  // The exit code, or nothing when it still runs after `limit`.
  std::optional<int> wait_exit(std::chrono::milliseconds limit = std::chrono::seconds(60));
  // Everything it wrote to its standard output (complete once it has ended).
  std::string output() const;
  std::string errors() const;

 private:
  testing::TempDir dir_;
  pid_t pid_ = -1;
  bool ended_ = false;
};

}  // namespace tarvik::harness
