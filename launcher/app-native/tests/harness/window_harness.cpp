#include "harness/window_harness.h"

#include <fcntl.h>
#include <signal.h>
#include <spawn.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <fstream>
#include <set>
#include <stdexcept>
#include <thread>

#include "harness/accessibility_client.h"
#include "tarvik/json_io.h"
// The X headers' macros (None, Bool, Status) come after every C++ header.
#include "tarvik/testing/x_display.h"
#include <X11/XKBlib.h>
#include <X11/extensions/XTest.h>

extern char** environ;

namespace tarvik::harness {

namespace fs = std::filesystem;
using namespace std::chrono_literals;

namespace {

bool on_path(const char* program) {
  return std::system(("command -v " + std::string(program) + " >/dev/null 2>&1").c_str()) == 0;
}

// Starts a program in a process group of its own (so whatever it starts can be ended with it),
// standard output to `out_fd` when given, else /dev/null, errors appended to `error_log`.
pid_t spawn_program(const std::vector<std::string>& args, const std::vector<std::string>& env,
                    const std::string& error_log = "/dev/null", int out_fd = -1) {
  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  if (out_fd >= 0) posix_spawn_file_actions_adddup2(&actions, out_fd, 1);
  else posix_spawn_file_actions_addopen(&actions, 1, "/dev/null", O_WRONLY, 0);
  posix_spawn_file_actions_addopen(&actions, 2, error_log.c_str(), O_WRONLY | O_CREAT | O_APPEND, 0600);
  posix_spawnattr_t attrs;
  posix_spawnattr_init(&attrs);
  posix_spawnattr_setflags(&attrs, POSIX_SPAWN_SETPGROUP);
  posix_spawnattr_setpgroup(&attrs, 0);
  std::vector<char*> a, e;
  for (const auto& s : args) a.push_back(const_cast<char*>(s.c_str()));
  a.push_back(nullptr);
  for (const auto& s : env) e.push_back(const_cast<char*>(s.c_str()));
  e.push_back(nullptr);
  pid_t pid = -1;
  if (::posix_spawnp(&pid, a[0], &actions, &attrs, a.data(), e.data()) != 0) pid = -1;
  posix_spawnattr_destroy(&attrs);
  posix_spawn_file_actions_destroy(&actions);
  return pid;
}

void end_group(pid_t pid) {
  if (pid <= 0) return;
  ::kill(-pid, SIGKILL);
  ::waitpid(pid, nullptr, 0);
}

std::optional<int> wait_pid(pid_t pid, std::chrono::milliseconds limit) {
  const auto until = std::chrono::steady_clock::now() + limit;
  for (;;) {
    int status = 0;
    if (::waitpid(pid, &status, WNOHANG) == pid) return WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
    if (std::chrono::steady_clock::now() >= until) return std::nullopt;
    std::this_thread::sleep_for(10ms);
  }
}

std::vector<std::string> passed_through(std::vector<std::string> env) {
  for (const char* name : {"ASAN_OPTIONS", "LSAN_OPTIONS", "UBSAN_OPTIONS", "TSAN_OPTIONS"})
    if (const char* value = std::getenv(name)) env.push_back(std::string(name) + "=" + value);
  return env;
}

std::string test_file_stem() {
  std::string stem = "window";
  if (const auto* info = ::testing::UnitTest::GetInstance()->current_test_info())
    stem = std::string(info->test_suite_name()) + "." + info->name();
  std::replace(stem.begin(), stem.end(), '/', '_');
  return stem;
}

bool near(std::uint32_t a, std::uint32_t b, int tolerance) {
  for (int shift : {0, 8, 16}) {
    const int x = static_cast<int>((a >> shift) & 0xFF), y = static_cast<int>((b >> shift) & 0xFF);
    if (std::abs(x - y) > tolerance) return false;
  }
  return true;
}

}  // namespace

// ---- Screenshot ----

std::uint32_t Screenshot::pixel(int x, int y) const {
  if (image.isNull() || x < 0 || y < 0 || x >= image.width() || y >= image.height()) return 0xFFFFFFFFu;
  return static_cast<std::uint32_t>(image.pixel(x, y)) & 0xFFFFFFu;
}

double Screenshot::share_of(const Rect& area, std::uint32_t colour, int tolerance) const {
  long inside = 0, matching = 0;
  for (int y = area.y; y < area.y + area.height; ++y) {
    for (int x = area.x; x < area.x + area.width; ++x) {
      const std::uint32_t p = pixel(x, y);
      if (p == 0xFFFFFFFFu) continue;
      ++inside;
      if (near(p, colour, tolerance)) ++matching;
    }
  }
  return inside == 0 ? 0.0 : static_cast<double>(matching) / static_cast<double>(inside);
}

int Screenshot::distinct_colours(const Rect& area) const {
  std::set<std::uint32_t> seen;
  for (int y = area.y; y < area.y + area.height; ++y)
    for (int x = area.x; x < area.x + area.width; ++x)
      if (const std::uint32_t p = pixel(x, y); p != 0xFFFFFFFFu) seen.insert(p);
  return static_cast<int>(seen.size());
}

// ---- WindowSession ----

struct WindowSession::Impl {
  explicit Impl(const std::string& screen) : x(screen) {}
  testing::VirtualXServer x;
  testing::TempDir bus_home;  // the buses' HOME: the accessibility bus puts its socket there
  pid_t bus = -1;
  Display* input = nullptr;
};

WindowSession* WindowSession::shared(const std::string& screen) {
  static std::unique_ptr<WindowSession> session;
  static bool tried = false;
  if (!tried) {
    tried = true;
    if (!on_path("Xvfb")) return nullptr;
    try {
      session.reset(new WindowSession(screen));
    } catch (const std::exception& e) {
      ADD_FAILURE() << "the window session did not start: " << e.what();
    }
  }
  return session.get();
}

WindowSession::WindowSession(const std::string& screen) : impl_(std::make_unique<Impl>(screen)) {
  // The session bus, told the display so the accessibility bus it starts on demand finds it.
  int fds[2];
  if (::pipe(fds) != 0) throw std::runtime_error("pipe");
  const char* path = std::getenv("PATH");
  impl_->bus = spawn_program({"dbus-daemon", "--session", "--nofork", "--nopidfile", "--print-address=1"},
                             {"DISPLAY=" + impl_->x.name(), std::string("PATH=") + (path ? path : "/usr/bin:/bin"),
                              "HOME=" + impl_->bus_home.path().string()},
                             "/dev/null", fds[1]);
  ::close(fds[1]);
  std::string line;
  char c;
  while (::read(fds[0], &c, 1) == 1 && c != '\n') line += c;
  ::close(fds[0]);
  if (impl_->bus <= 0 || line.empty()) throw std::runtime_error("dbus-daemon did not start");
  bus_address_ = line;
  // This process's AT-SPI client uses the same buses.
  ::setenv("DBUS_SESSION_BUS_ADDRESS", bus_address_.c_str(), 1);
  ::setenv("DISPLAY", impl_->x.name().c_str(), 1);
  ::unsetenv("AT_SPI_BUS_ADDRESS");
  impl_->input = XOpenDisplay(impl_->x.name().c_str());
  if (impl_->input == nullptr) throw std::runtime_error("cannot open the display for input");
  int event_base, error_base, major, minor;
  if (!XTestQueryExtension(impl_->input, &event_base, &error_base, &major, &minor))
    throw std::runtime_error("the display has no XTest extension");
}

WindowSession::~WindowSession() {
  if (impl_->input != nullptr) XCloseDisplay(impl_->input);
  // The bus's group holds the accessibility bus launcher and registry it started.
  if (impl_->bus > 0) {
    ::kill(-impl_->bus, SIGTERM);
    if (!wait_pid(impl_->bus, 2s)) end_group(impl_->bus);
  }
}

const std::string& WindowSession::display() const { return impl_->x.name(); }

std::uint32_t WindowSession::pixel_on_screen(int x, int y) { return impl_->x.pixel_at(x, y); }

std::vector<Rect> WindowSession::windows_titled(const std::string& title) {
  std::vector<Rect> out;
  for (const auto& w : impl_->x.windows_titled(title)) out.push_back({w.x, w.y, w.width, w.height});
  return out;
}

bool wait_until(const std::function<bool()>& done, std::chrono::milliseconds limit) {
  const auto until = std::chrono::steady_clock::now() + limit;
  for (;;) {
    if (done()) return true;
    if (std::chrono::steady_clock::now() >= until) return false;
    std::this_thread::sleep_for(50ms);
  }
}

std::vector<std::string> WindowSession::environment() const {
  return {"DISPLAY=" + display(),
          "DBUS_SESSION_BUS_ADDRESS=" + bus_address_,
          "QT_QPA_PLATFORM=xcb",
          "QT_LINUX_ACCESSIBILITY_ALWAYS_ON=1",
          "QT_ACCESSIBILITY=1",
          "TARVIK_RENDERER=software"};
}

std::vector<Control> WindowSession::controls(pid_t pid) const { return read_accessibility_tree(pid); }

void WindowSession::move_to(int x, int y) {
  XTestFakeMotionEvent(impl_->input, -1, x, y, CurrentTime);
  XSync(impl_->input, False);
}

void WindowSession::click(int x, int y) {
  move_to(x, y);
  XTestFakeButtonEvent(impl_->input, 1, True, CurrentTime);
  XSync(impl_->input, False);
  XTestFakeButtonEvent(impl_->input, 1, False, CurrentTime);
  XSync(impl_->input, False);
}

namespace {

void send_keysym(Display* d, KeySym sym) {
  const KeyCode code = XKeysymToKeycode(d, sym);
  if (code == 0) {
    ADD_FAILURE() << "no key gives keysym " << sym;
    return;
  }
  const bool shift = XkbKeycodeToKeysym(d, code, 0, 0) != sym && XkbKeycodeToKeysym(d, code, 0, 1) == sym;
  const KeyCode shift_code = XKeysymToKeycode(d, XK_Shift_L);
  if (shift) XTestFakeKeyEvent(d, shift_code, True, CurrentTime);
  XTestFakeKeyEvent(d, code, True, CurrentTime);
  XTestFakeKeyEvent(d, code, False, CurrentTime);
  if (shift) XTestFakeKeyEvent(d, shift_code, False, CurrentTime);
  XSync(d, False);
}

}  // namespace

void WindowSession::type(const std::string& ascii) {
  for (char ch : ascii) {
    if (ch == '\n') send_keysym(impl_->input, XK_Return);
    else if (ch >= 0x20 && ch < 0x7F) send_keysym(impl_->input, static_cast<KeySym>(ch));
    else ADD_FAILURE() << "type() takes printable ASCII and '\\n'";
  }
}

void WindowSession::press_key(const std::string& keysym_name) {
  const KeySym sym = XStringToKeysym(keysym_name.c_str());
  if (sym == NoSymbol) {
    ADD_FAILURE() << "no keysym named " << keysym_name;
    return;
  }
  send_keysym(impl_->input, sym);
}

fs::path WindowSession::artefacts() { return TARVIK_WINDOW_ARTEFACTS; }

Screenshot WindowSession::screenshot(const std::string& tag) {
  Screenshot shot;
  std::error_code ec;
  fs::create_directories(artefacts(), ec);
  shot.file = artefacts() / (test_file_stem() + "-" + tag + ".png");
  fs::remove(shot.file, ec);
  const pid_t pid = spawn_program({(fs::path(TARVIK_WINDOW_PROGRAMS) / "tarvik-screen-grab").string(), shot.file.string()},
                                  {"DISPLAY=" + display(), "QT_QPA_PLATFORM=xcb", "PATH=/usr/bin:/bin",
                                   "HOME=" + fs::temp_directory_path().string()});
  const auto code = pid > 0 ? wait_pid(pid, 30s) : std::nullopt;
  if (!code) end_group(pid);
  if (code != 0) {
    ADD_FAILURE() << "the screen grab failed for " << shot.file;
    return shot;
  }
  shot.image = QImage(QString::fromStdString(shot.file.string())).convertToFormat(QImage::Format_RGB32);
  return shot;
}

// ---- LauncherHome ----

LauncherHome::LauncherHome() {
  for (const auto& p : {home() / ".pki" / "nssdb", backend(), user_data(), runtime(), root() / "tmp"})
    fs::create_directories(p);
  fs::permissions(runtime(), fs::perms::owner_all);
}

void LauncherHome::add_offline_account(const std::string& name, const std::string& uuid, bool active) {
  accounts_.push_back({uuid, name});
  if (active) active_ = uuid;
  Json list = Json::array();
  for (const auto& a : accounts_)
    list.push_back({{"accountType", "OFFLINE"},
                    {"uuid", a.uuid},
                    {"username", a.name},
                    {"minecraftAccessToken", "0"},
                    {"accessTokenExpiresAtEpochMillis", 0}});
  write_backend_file("config/account.json",
                     to_pretty(Json{{"accounts", list}, {"activeUuid", active_.empty() ? Json(nullptr) : Json(active_)}}));
}

void LauncherHome::add_profile(const std::string& id, const std::string& name, const std::string& version) {
  write_backend_file(fs::path("instances") / id / "instance.json",
                     to_pretty(Json{{"id", id}, {"name", name}, {"mcVersion", version}}));
}

void LauncherHome::write_backend_file(const fs::path& relative, const std::string& text) {
  fs::create_directories((backend() / relative).parent_path());
  testing::write_file(backend() / relative, text);
}

void LauncherHome::set_setting(const std::string& name, const std::string& value) {
  std::erase_if(settings_, [&](const std::string& s) { return s.starts_with(name + "="); });
  settings_.push_back(name + "=" + value);
}

void LauncherHome::route_to(const testing::FixtureServer& fixture, bool for_web_view) {
  const http::ConnectionRoute route = fixture.route();
  connect_to_.insert(connect_to_.end(), route.connect_to.begin(), route.connect_to.end());
  authorities_ += testing::read_file(fixture.ca_file());
  testing::write_file(root() / "authorities.pem", authorities_);
  if (!for_web_view) return;
  const std::string db = "sql:" + (home() / ".pki" / "nssdb").string();
  if (!fs::exists(home() / ".pki" / "nssdb" / "cert9.db")) {
    EXPECT_EQ(std::system(("certutil -N -d '" + db + "' --empty-password >/dev/null 2>&1").c_str()), 0);
  }
  static int n = 0;
  EXPECT_EQ(std::system(("certutil -A -d '" + db + "' -n tarvik-fixture-" + std::to_string(++n) + " -t C,, -i '" +
                         fixture.ca_file().string() + "' >/dev/null 2>&1")
                            .c_str()),
            0);
}

std::vector<std::string> LauncherHome::environment() const {
  std::string connect;
  for (const auto& entry : connect_to_) connect += entry + "\n";
  std::vector<std::string> env{"PATH=/usr/bin:/bin",
                               "HOME=" + home().string(),
                               "TMPDIR=" + (root() / "tmp").string(),
                               "XDG_RUNTIME_DIR=" + runtime().string(),
                               "XDG_CONFIG_HOME=" + (home() / ".config").string(),
                               "XDG_DATA_HOME=" + (home() / ".local" / "share").string(),
                               "XDG_CACHE_HOME=" + (home() / ".cache").string(),
                               "TARVIK_BACKEND_HOME=" + backend().string(),
                               "TARVIK_USER_DATA=" + user_data().string()};
  env.insert(env.end(), settings_.begin(), settings_.end());
  if (!connect.empty()) env.push_back("TARVIK_TEST_CONNECT_TO=" + connect);
  if (!authorities_.empty()) env.push_back("TARVIK_TEST_CA_FILE=" + (root() / "authorities.pem").string());
  return env;
}

// ---- LauncherRun ----

fs::path LauncherRun::program() { return fs::path(TARVIK_WINDOW_PROGRAMS) / "tarvik"; }

LauncherRun::LauncherRun(WindowSession& session, const LauncherHome& home, const std::vector<std::string>& args,
                         const std::vector<std::string>& extra_env)
    : session_(session), log_(home.root() / "launcher-errors.log") {
  std::vector<std::string> env = home.environment();
  for (const auto& e : session.environment()) env.push_back(e);
  for (const auto& e : extra_env) {
    // A later value of the same variable replaces the earlier one.
    const std::string key = e.substr(0, e.find('=') + 1);
    std::erase_if(env, [&](const std::string& v) { return v.starts_with(key); });
    env.push_back(e);
  }
  std::vector<std::string> argv{program().string()};
  argv.insert(argv.end(), args.begin(), args.end());
  pid_ = spawn_program(argv, passed_through(env), log_.string());
  EXPECT_GT(pid_, 0) << "could not start " << program();
}

LauncherRun::~LauncherRun() {
  if (!ended_) end_group(pid_);
  else if (pid_ > 0) ::kill(-pid_, SIGKILL);  // anything it left behind
}

std::string LauncherRun::errors() const { return fs::exists(log_) ? testing::read_file(log_) : std::string(); }

std::optional<Control> LauncherRun::find_control(const std::string& name, const std::string& role) const {
  for (auto& c : controls())
    if (c.name == name && (role.empty() || c.role == role)) return c;
  return std::nullopt;
}

std::optional<Control> LauncherRun::wait_for_control(const std::string& name, const std::string& role,
                                                     std::chrono::milliseconds limit) const {
  std::optional<Control> found;
  wait_until([&] { return (found = find_control(name, role)).has_value(); }, limit);
  return found;
}

std::optional<Control> LauncherRun::wait_for_text(const std::string& text, std::chrono::milliseconds limit) const {
  std::optional<Control> found;
  wait_until(
      [&] {
        found.reset();
        for (auto& c : controls()) {
          if (c.name.find(text) == std::string::npos && c.text.find(text) == std::string::npos &&
              c.description.find(text) == std::string::npos)
            continue;
          if (!found || (found->bounds.empty() && !c.bounds.empty())) found = c;
        }
        return found.has_value();
      },
      limit);
  return found;
}

bool LauncherRun::wait_until_gone(const std::string& name, std::chrono::milliseconds limit) const {
  return wait_until([&] { return !find_control(name); }, limit);
}

std::string LauncherRun::dump() const {
  std::string out;
  for (const auto& c : controls()) {
    out += c.role + " \"" + c.name + "\"";
    if (!c.text.empty()) out += " text \"" + c.text + "\"";
    out += " at " + std::to_string(c.bounds.x) + "," + std::to_string(c.bounds.y) + " " +
           std::to_string(c.bounds.width) + "x" + std::to_string(c.bounds.height) + "\n";
  }
  return out;
}

std::optional<int> LauncherRun::wait_exit(std::chrono::milliseconds limit) {
  if (ended_ || pid_ <= 0) return std::nullopt;
  auto code = wait_pid(pid_, limit);
  if (code) ended_ = true;
  return code;
}

// ---- ProgramRun ----

ProgramRun::ProgramRun(const std::vector<std::string>& argv, const std::vector<std::string>& env) {
  const int out = ::open((dir_.path() / "out").c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0600);
  pid_ = spawn_program(argv, passed_through(env), (dir_.path() / "errors").string(), out);
  ::close(out);
  EXPECT_GT(pid_, 0) << "could not start " << argv.front();
}

ProgramRun::~ProgramRun() {
  if (!ended_) end_group(pid_);
}

std::optional<int> ProgramRun::wait_exit(std::chrono::milliseconds limit) {
  if (ended_ || pid_ <= 0) return std::nullopt;
  auto code = wait_pid(pid_, limit);
  if (code) ended_ = true;
  return code;
}

std::string ProgramRun::output() const { return testing::read_file(dir_.path() / "out"); }

std::string ProgramRun::errors() const {
  return fs::exists(dir_.path() / "errors") ? testing::read_file(dir_.path() / "errors") : std::string();
}

}  // namespace tarvik::harness
