// The real tarvik-signin window under Xvfb: a loopback HTTPS fixture stands in for the sign-in
// host (the web view resolves the host to it and trusts the test authority through the user
// certificate database of a temporary home), the screen is read back from Xvfb's frame buffer.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <poll.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <fstream>
#include <iostream>
#include <optional>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "tarvik/sign_in_settings.h"
#include "x11_close_request.h"
#include "tarvik/testing/fixture_server.h"
#include "tarvik/testing/temp_dir.h"

extern char** environ;

namespace tarvik::signin {
namespace {

namespace fs = std::filesystem;
using testing::FixtureRequest;
using testing::FixtureResponse;
using testing::FixtureServer;

const std::string kHost(kSignInHost);
constexpr const char* kState = "st8-ABC_def";
constexpr const char* kElsewhere = "elsewhere.example.test";
// The page's colour block, looked for on the screen.
constexpr unsigned kBlockRed = 0x1f, kBlockGreen = 0x8a, kBlockBlue = 0x4c;

std::string redirect_address(const std::string& state_query) {
  return "https://" + kHost + "/common/oauth2/nativeclient?code=c0de&" + state_query;
}

// The page: a full-window colour block and, by its "mode", a navigation of its own.
std::string page_html() {
  return std::string(R"(<!doctype html><html><body style="margin:0">
<div style="position:fixed;inset:0;background:#1f8a4c"></div>
<script>
const q = new URLSearchParams(location.search);
const state = q.get("state");
const back = "https://)") + kHost + R"(/common/oauth2/nativeclient?code=c0de&";
const mode = q.get("mode");
if (mode === "script") setTimeout(() => { location.href = back + "state=" + state; }, 300);
if (mode === "twice") setTimeout(() => {
  location.href = back + "state=" + state + "&state=" + state;
  setTimeout(() => { fetch("/attempted"); }, 300);
}, 300);
if (mode === "302") setTimeout(() => { location.href = "/go302?state=" + state; }, 300);
if (mode === "link") {
  setTimeout(() => { location.href = "https://)" + kElsewhere + R"(/away"; }, 200);
  setTimeout(() => { location.href = back + "state=" + state; }, 1500);
}
</script></body></html>)";
}

std::string authorization_address(const std::string& mode) {
  return "https://" + kHost + "/consumers/oauth2/v2.0/authorize?client_id=" + std::string(kMicrosoftClientId) +
         "&response_type=code&response_mode=query&redirect_uri=https%3A%2F%2F" + kHost +
         "%2Fcommon%2Foauth2%2Fnativeclient&scope=XboxLive.signin+offline_access&prompt=select_account&state=" +
         kState + "&code_challenge_method=S256&code_challenge=ch&mode=" + mode;
}

struct Child {
  pid_t pid = -1;
  int out = -1;
};

Child spawn(const std::vector<std::string>& args, const std::vector<std::string>& env, bool capture,
            const std::string& error_log = "/dev/null") {
  int pipe_fds[2] = {-1, -1};
  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  if (capture) {
    EXPECT_EQ(::pipe2(pipe_fds, O_CLOEXEC), 0);
    posix_spawn_file_actions_adddup2(&actions, pipe_fds[1], 1);
  }
  int devnull = ::open(error_log.c_str(), O_WRONLY | O_CREAT | O_APPEND | O_CLOEXEC, 0600);
  posix_spawn_file_actions_adddup2(&actions, devnull, 2);
  if (!capture) posix_spawn_file_actions_adddup2(&actions, devnull, 1);
  std::vector<char*> argv, envp;
  for (const auto& a : args) argv.push_back(const_cast<char*>(a.c_str()));
  argv.push_back(nullptr);
  for (const auto& e : env) envp.push_back(const_cast<char*>(e.c_str()));
  envp.push_back(nullptr);
  Child c;
  if (posix_spawnp(&c.pid, argv[0], &actions, nullptr, argv.data(), envp.data()) != 0) c.pid = -1;
  posix_spawn_file_actions_destroy(&actions);
  ::close(devnull);
  if (capture) {
    ::close(pipe_fds[1]);
    c.out = pipe_fds[0];
  }
  return c;
}

// Waits for the process to end (no timer is waited out: the loop ends with the process).
std::optional<int> wait_exit(pid_t pid, std::chrono::seconds limit = std::chrono::seconds(90)) {
  auto until = std::chrono::steady_clock::now() + limit;
  while (std::chrono::steady_clock::now() < until) {
    int status = 0;
    pid_t r = ::waitpid(pid, &status, WNOHANG);
    if (r == pid) return WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
    std::this_thread::sleep_for(std::chrono::milliseconds(20));
  }
  ::kill(pid, SIGKILL);
  ::waitpid(pid, nullptr, 0);
  return std::nullopt;
}

std::string read_all(int fd) {
  std::string out;
  char buf[4096];
  ssize_t n;
  while ((n = ::read(fd, buf, sizeof buf)) > 0) out.append(buf, static_cast<std::size_t>(n));
  ::close(fd);
  return out;
}

std::uint32_t be32(const std::string& s, std::size_t at) {
  auto b = [&](std::size_t i) { return static_cast<std::uint32_t>(static_cast<unsigned char>(s[at + i])); };
  return (b(0) << 24) | (b(1) << 16) | (b(2) << 8) | b(3);
}

// Pixels of the colour block in Xvfb's frame buffer file (XWD, 32 bits per pixel).
long count_block_pixels(const fs::path& frame_buffer) {
  std::ifstream in(frame_buffer, std::ios::binary);
  std::string data((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  if (data.size() < 100) return 0;
  const std::uint32_t header = be32(data, 0), width = be32(data, 16), height = be32(data, 20),
                      byte_order = be32(data, 28), bpp = be32(data, 44), line = be32(data, 48),
                      ncolors = be32(data, 76);
  if (bpp != 32) return 0;
  const std::size_t start = header + ncolors * 12;
  long count = 0;
  for (std::uint32_t y = 0; y < height; ++y) {
    for (std::uint32_t x = 0; x < width; ++x) {
      std::size_t at = start + static_cast<std::size_t>(y) * line + x * 4;
      if (at + 4 > data.size()) return count;
      auto p = [&](std::size_t i) { return static_cast<unsigned>(static_cast<unsigned char>(data[at + i])); };
      unsigned r, g, b;
      if (byte_order == 0) r = p(2), g = p(1), b = p(0);
      else r = p(1), g = p(2), b = p(3);
      if (r == kBlockRed && g == kBlockGreen && b == kBlockBlue) ++count;
    }
  }
  return count;
}

bool have(const char* program) { return std::system(("command -v " + std::string(program) + " >/dev/null 2>&1").c_str()) == 0; }

class SignInWindowTest : public ::testing::Test {
 protected:
  void SetUp() override {
    if (!have("Xvfb") || !have("certutil")) GTEST_SKIP() << "needs Xvfb and certutil";
    home_ = dir_.path() / "home";
    temp_ = dir_.path() / "tmp";
    fb_ = dir_.path() / "fb";
    for (const auto& p : {home_ / ".pki" / "nssdb", temp_, fb_, dir_.path() / "runtime"}) fs::create_directories(p);
    fs::permissions(dir_.path() / "runtime", fs::perms::owner_all);
    const std::string db = "sql:" + (home_ / ".pki" / "nssdb").string();
    ASSERT_EQ(std::system(("certutil -N -d " + db + " --empty-password >/dev/null 2>&1").c_str()), 0);
    ASSERT_EQ(std::system(("certutil -A -d " + db + " -n tarvik-test -t C,, -i '" + server_.ca_file().string() + "'")
                              .c_str()),
              0);
    server_.on("/consumers/oauth2/v2.0/authorize", [](const FixtureRequest&) {
      return FixtureResponse::ok(page_html(), "text/html; charset=utf-8");
    });
    server_.on("/go302", [](const FixtureRequest& r) {
      return FixtureResponse::redirect(302, redirect_address(r.query));
    });
    server_.on("/away", [](const FixtureRequest&) { return FixtureResponse::ok("away", "text/html"); });
    server_.on("/attempted", [](const FixtureRequest&) { return FixtureResponse::ok("", "text/plain"); });
    server_.on("/common/oauth2/nativeclient", [](const FixtureRequest&) { return FixtureResponse::ok("loaded", "text/html"); });

    int fds[2];
    ASSERT_EQ(::pipe2(fds, 0), 0);
    std::vector<std::string> env;
    for (char** e = environ; *e; ++e) env.emplace_back(*e);
    xvfb_ = spawn({"Xvfb", "-displayfd", std::to_string(fds[1]), "-screen", "0", "1024x800x24", "-fbdir", fb_.string(),
                   "-nolisten", "tcp"},
                  env, false);
    ::close(fds[1]);
    ASSERT_GT(xvfb_.pid, 0);
    display_ = ":" + [&] {
      std::string n;
      char c;
      while (::read(fds[0], &c, 1) == 1 && c != '\n') n += c;
      return n;
    }();
    ::close(fds[0]);
    ASSERT_GT(display_.size(), 1u) << "Xvfb did not start";
  }
  void TearDown() override {
    if (HasFailure()) {
      std::ifstream log(dir_.path() / "signin.log");
      std::cerr << log.rdbuf();
    }
    if (xvfb_.pid > 0) {
      ::kill(xvfb_.pid, SIGTERM);
      ::waitpid(xvfb_.pid, nullptr, 0);
    }
  }

  Child run(const std::string& address) {
    std::vector<std::string> env = {
        "PATH=/usr/bin:/bin", "HOME=" + home_.string(), "TMPDIR=" + temp_.string(), "DISPLAY=" + display_,
        "XDG_RUNTIME_DIR=" + (dir_.path() / "runtime").string(),
        "QTWEBENGINE_CHROMIUM_FLAGS=--no-sandbox --disable-gpu \"--host-resolver-rules=MAP " + kHost +
            " 127.0.0.1:" + std::to_string(server_.port()) + ",MAP " + kElsewhere + " 127.0.0.1:" +
            std::to_string(server_.port()) + "\""};
    return spawn({TARVIK_SIGNIN_PROGRAM, address}, env, true, (dir_.path() / "signin.log").string());
  }
  bool data_folder_left() const { return !fs::is_empty(temp_); }
  std::string temp_listing() const {
    std::string s;
    for (const auto& e : fs::directory_iterator(temp_)) s += e.path().filename().string() + " ";
    return s;
  }

  testing::TempDir dir_;
  FixtureServer server_{[] {
    FixtureServer::Options o;
    o.host_names = {kHost, kElsewhere};
    return o;
  }()};
  fs::path home_, temp_, fb_;
  Child xvfb_;
  std::string display_;
};

TEST_F(SignInWindowTest, ShowsThePageAndCloseEndsWithTwo) {
  Child c = run(authorization_address("show"));
  ASSERT_GT(c.pid, 0);
  long block = 0;
  for (int i = 0; i < 1500 && block < 100'000; ++i) {
    block = count_block_pixels(fb_ / "Xvfb_screen0");
    if (block < 100'000) std::this_thread::sleep_for(std::chrono::milliseconds(40));
  }
  EXPECT_GE(block, 100'000) << "the page's colour block is on the screen";
  bool sent = false;
  for (int i = 0; i < 200 && !sent; ++i) {
    sent = request_close(display_, "Sign in to Microsoft");
    if (!sent) std::this_thread::sleep_for(std::chrono::milliseconds(50));
  }
  EXPECT_TRUE(sent);
  EXPECT_EQ(wait_exit(c.pid), 2);
  EXPECT_EQ(read_all(c.out), "");
  EXPECT_FALSE(data_folder_left()) << temp_listing();
}

TEST_F(SignInWindowTest, RedirectIsPrintedOnceAndEndsWithZero) {
  const std::string expected = "callback " + redirect_address(std::string("state=") + kState) + "\n";
  for (const char* mode : {"script", "302", "link"}) {
    Child c = run(authorization_address(mode));
    ASSERT_GT(c.pid, 0);
    EXPECT_EQ(wait_exit(c.pid), 0) << mode;
    EXPECT_EQ(read_all(c.out), expected) << mode;
    EXPECT_FALSE(data_folder_left()) << mode << ": " << temp_listing();
  }
  EXPECT_EQ(server_.count("/common/oauth2/nativeclient"), 0) << "the redirect page itself is never loaded";
  EXPECT_EQ(server_.count("/away"), 0) << "a link to another host does not navigate";
  EXPECT_EQ(server_.count("/go302"), 1);
}

TEST_F(SignInWindowTest, StateTwiceIsIgnored) {
  Child c = run(authorization_address("twice"));
  ASSERT_GT(c.pid, 0);
  // The page reports back once it has tried its navigation, which leaves it where it is.
  for (int i = 0; i < 1500 && server_.count("/attempted") == 0; ++i)
    std::this_thread::sleep_for(std::chrono::milliseconds(40));
  ASSERT_EQ(server_.count("/attempted"), 1);
  bool sent = false;
  for (int i = 0; i < 200 && !sent; ++i) {
    sent = request_close(display_, "Sign in to Microsoft");
    if (!sent) std::this_thread::sleep_for(std::chrono::milliseconds(50));
  }
  EXPECT_EQ(wait_exit(c.pid), 2);
  EXPECT_EQ(read_all(c.out), "");
}

TEST(SignInProgram, NoDisplayEndsWithFour) {
  testing::TempDir dir;
  std::vector<std::string> env = {"PATH=/usr/bin:/bin", "TMPDIR=" + dir.path().string(), "QT_QPA_PLATFORM=xcb"};
  Child c = spawn({TARVIK_SIGNIN_PROGRAM, authorization_address("show")}, env, true);
  ASSERT_GT(c.pid, 0);
  EXPECT_EQ(wait_exit(c.pid), 4);
  EXPECT_EQ(read_all(c.out), "");
}

TEST(SignInProgram, RefusedAddressesEndWithThreeWithoutAWindow) {
  for (const char* address : {"", "relative/path", "https://example.test/consumers/oauth2/v2.0/authorize?state=x"}) {
    // No display: a window could not even be tried.
    std::vector<std::string> env = {"PATH=/usr/bin:/bin"};
    Child c = spawn({TARVIK_SIGNIN_PROGRAM, address}, env, true);
    ASSERT_GT(c.pid, 0);
    EXPECT_EQ(wait_exit(c.pid), 3) << address;
    EXPECT_EQ(read_all(c.out), "") << address;
  }
}

}  // namespace
}  // namespace tarvik::signin
