#include "tarvik/platform/single_instance.h"

#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <sys/wait.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <cstring>
#include <future>
#include <thread>

#include "tarvik/testing/temp_dir.h"

namespace tarvik {
namespace {

namespace fs = std::filesystem;
using namespace std::chrono_literals;
using testing::TempDir;

TEST(SingleInstanceChannel, FolderRules) {
  TempDir dir;
  FakeEnvironment runtime{{"XDG_RUNTIME_DIR", "/run/user/1000"}};
  EXPECT_EQ(single_instance_folder(runtime, 1000, dir.path()), fs::path("/run/user/1000"));

  FakeEnvironment none;
  FakeEnvironment relative{{"XDG_RUNTIME_DIR", "run"}};
  const uid_t me = ::geteuid();
  auto made = single_instance_folder(none, me, dir.path());
  ASSERT_TRUE(made);
  EXPECT_EQ(*made, dir / ("tarvik-" + std::to_string(me)));
  struct stat st{};
  ASSERT_EQ(::stat(made->c_str(), &st), 0);
  EXPECT_EQ(st.st_mode & 0777, 0700u);
  EXPECT_EQ(single_instance_folder(relative, me, dir.path()), made);  // a relative value is ignored

  // Another user's folder and a link in its place are refused.
  EXPECT_FALSE(single_instance_folder(none, me + 1, dir.path()));
  fs::create_directory(dir / "elsewhere");
  fs::create_directory_symlink(dir / "elsewhere", dir / "tarvik-4242");
  EXPECT_FALSE(single_instance_folder(none, 4242, dir.path()));

  EXPECT_EQ(single_instance_socket_name("canary", 1000), "tarvik-canary-1000.sock");
}

TEST(SingleInstanceChannel, DeliversTheMessageAndConfirmsByClosing) {
  TempDir dir;
  auto socket = dir / "s.sock";
  EXPECT_EQ(forward_to_listener(socket, "x"), ForwardResult::NoListener);
  auto listener = SingleInstanceListener::listen_at(socket);
  ASSERT_TRUE(listener);

  // Bytes past the read limit are not read; the client still sees the close.
  const std::string big(kSingleInstanceReadLimit + 100, 'a');
  for (const std::string& message : {std::string("--profile=a\n--profile=b"), std::string(), big}) {
    auto client = std::async(std::launch::async, [&] { return forward_to_listener(socket, message); });
    auto got = listener->accept_one(10s);
    ASSERT_EQ(got.outcome, SingleInstanceListener::Outcome::Client);
    EXPECT_EQ(got.bytes, message.substr(0, kSingleInstanceReadLimit));
    got.connection.reset();
    EXPECT_EQ(client.get(), ForwardResult::Delivered);
  }

  // A listener that never closes leaves the start unconfirmed.
  auto client = std::async(std::launch::async, [&] { return forward_to_listener(socket, "--profile=c", 200ms); });
  auto held = listener->accept_one(10s);
  EXPECT_EQ(client.get(), ForwardResult::NotConfirmed);
}

TEST(SingleInstanceChannel, SilentClientIsDropped) {
  TempDir dir;
  auto listener = SingleInstanceListener::listen_at(dir / "s.sock");
  ASSERT_TRUE(listener);
  int fd = ::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
  sockaddr_un addr{};
  addr.sun_family = AF_UNIX;
  std::strcpy(addr.sun_path, (dir / "s.sock").c_str());
  ASSERT_EQ(::connect(fd, reinterpret_cast<sockaddr*>(&addr), sizeof addr), 0);
  ASSERT_EQ(::write(fd, "--profile=x", 11), 11);
  EXPECT_EQ(listener->accept_one(10s, 50ms).outcome, SingleInstanceListener::Outcome::Timeout);
  ::close(fd);
}

TEST(SingleInstanceChannel, StaleSocketIsReplacedButALiveOneIsNot) {
  TempDir dir;
  auto socket = dir / "s.sock";
  {
    // A socket file left behind by a process that ended without removing it.
    int fd = ::socket(AF_UNIX, SOCK_STREAM, 0);
    sockaddr_un addr{};
    addr.sun_family = AF_UNIX;
    std::strcpy(addr.sun_path, socket.c_str());
    ASSERT_EQ(::bind(fd, reinterpret_cast<sockaddr*>(&addr), sizeof addr), 0);
    ::close(fd);
  }
  EXPECT_EQ(forward_to_listener(socket, ""), ForwardResult::NoListener);
  auto first = SingleInstanceListener::listen_at(socket);
  ASSERT_TRUE(first);
  // While it listens, a second listener neither starts nor removes its socket.
  EXPECT_FALSE(SingleInstanceListener::listen_at(socket));
  auto client = std::async(std::launch::async, [&] { return forward_to_listener(socket, "--profile=z"); });
  auto got = first->accept_one(10s);
  EXPECT_EQ(got.bytes, "--profile=z");
  got.connection.reset();
  EXPECT_EQ(client.get(), ForwardResult::Delivered);

  // A file that is not a socket is never removed.
  TempDir other;
  testing::write_file(other / "s.sock", "data");
  EXPECT_FALSE(SingleInstanceListener::listen_at(other / "s.sock"));
  EXPECT_EQ(testing::read_file(other / "s.sock"), "data");
}

TEST(SingleInstanceChannel, ClientOfAnotherUserDeliversNothing) {
  if (::geteuid() != 0) GTEST_SKIP() << "needs root to start a client of another user";
  TempDir dir;
  ::chmod(dir.path().c_str(), 0755);
  auto socket = dir / "s.sock";
  auto listener = SingleInstanceListener::listen_at(socket);
  ASSERT_TRUE(listener);
  ::chmod(socket.c_str(), 0666);  // only the credential check stands in the way
  pid_t pid = ::fork();
  if (pid == 0) {
    if (::setuid(65534) != 0) ::_exit(2);
    int fd = ::socket(AF_UNIX, SOCK_STREAM, 0);
    sockaddr_un addr{};
    addr.sun_family = AF_UNIX;
    std::strcpy(addr.sun_path, socket.c_str());
    if (::connect(fd, reinterpret_cast<sockaddr*>(&addr), sizeof addr) != 0) ::_exit(3);
    (void)::send(fd, "--profile=evil", 14, MSG_NOSIGNAL);
    ::shutdown(fd, SHUT_WR);
    char c;
    ::_exit(::read(fd, &c, 1) <= 0 ? 0 : 4);  // closed unread
  }
  auto got = listener->accept_one(10s);
  EXPECT_EQ(got.outcome, SingleInstanceListener::Outcome::Timeout);
  EXPECT_TRUE(got.bytes.empty());
  int status = 0;
  ::waitpid(pid, &status, 0);
  EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << status;
}

}  // namespace
}  // namespace tarvik
