#include "tarvik/platform/process.h"

#include <fcntl.h>
#include <signal.h>
#include <unistd.h>

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include "tarvik/platform/storage.h"
#include "tarvik/testing/temp_dir.h"
#include "tarvik/text.h"

namespace tarvik {
namespace {

using ::testing::ElementsAre;

std::string read_all(UniqueFd& fd) {
  auto r = read_up_to(fd.get(), 1 << 20);
  EXPECT_TRUE(r.ok());
  return r.ok() ? *r : std::string();
}

// Runs a command to its end and returns its standard output and exit code.
std::pair<std::string, int> run(ChildCommand cmd) {
  cmd.stdout_mode = ChildStream::Pipe;
  auto child = spawn_child(cmd);
  EXPECT_TRUE(child.ok()) << (child.ok() ? "" : child.error().message);
  if (!child.ok()) return {"", -1};
  std::string out = read_all(child->stdout_pipe);
  auto code = reap_child(child->pid);
  EXPECT_TRUE(code.ok());
  return {out, code.ok() ? *code : -1};
}

ChildCommand command(const char* program, std::vector<std::string> arguments = {}) {
  ChildCommand c;
  c.program = program;
  c.arguments = std::move(arguments);
  return c;
}

std::vector<std::string> split_nul(const std::string& s) {
  std::vector<std::string> out;
  std::size_t from = 0;
  for (std::size_t at; (at = s.find('\0', from)) != std::string::npos; from = at + 1) out.push_back(s.substr(from, at - from));
  return out;
}

TEST(SpawnChild, ArgumentsEnvironmentAndFolderArriveAsGiven) {
  auto [args, code] = run(command("/usr/bin/printf", {"%s\\0", "a b", "", "$HOME;`x`", "*"}));
  EXPECT_EQ(code, 0);
  EXPECT_THAT(split_nul(args), ElementsAre("a b", "", "$HOME;`x`", "*"));

  auto env_cmd = command("/usr/bin/env");
  env_cmd.environment = std::vector<std::string>{"A=1", "B=two words"};
  auto [env, env_code] = run(env_cmd);
  EXPECT_EQ(env, "A=1\nB=two words\n");

  testing::TempDir dir;
  auto pwd = command("/bin/pwd");
  pwd.environment = std::vector<std::string>{};
  pwd.working_directory = dir.path();
  auto [cwd, cwd_code] = run(pwd);
  EXPECT_EQ(cwd, dir.path().string() + "\n");

  auto cat = command("/bin/cat");
  cat.stdin_mode = ChildStream::Null;
  auto [in, in_code] = run(cat);
  EXPECT_EQ(in, "");
  EXPECT_EQ(in_code, 0);
}

TEST(SpawnChild, StartFailuresAreReportedAndLeaveNothing) {
  auto relative = spawn_child(command("bin/true"));
  ASSERT_FALSE(relative.ok());
  EXPECT_EQ(relative.error().code, std::errc::invalid_argument);

  auto missing = spawn_child(command("/nonexistent/program"));
  ASSERT_FALSE(missing.ok());
  EXPECT_TRUE(missing.error().not_found());

  testing::TempDir dir;
  auto in_missing = command("/bin/true");
  in_missing.working_directory = dir / "missing";
  auto bad_cwd = spawn_child(in_missing);
  ASSERT_FALSE(bad_cwd.ok());
  EXPECT_TRUE(bad_cwd.error().not_found());
  // No child is left to reap.
  EXPECT_EQ(::waitpid(-1, nullptr, WNOHANG), -1);
  EXPECT_EQ(errno, ECHILD);
}

TEST(SpawnChild, OnlyChosenDescriptorsReachTheChild) {
  // A descriptor of the launcher that is not marked close-on-exec must not leak either.
  UniqueFd leaky(::open("/dev/null", O_RDONLY));
  int fds[2];
  ASSERT_EQ(::pipe2(fds, O_CLOEXEC), 0);
  UniqueFd pipe_read(fds[0]), pipe_write(fds[1]);
  ASSERT_EQ(::write(pipe_write.get(), "via fd 3", 8), 8);
  pipe_write.reset();

  auto sh = command("/bin/sh", {"-c", "cat /dev/fd/3; echo; ls /proc/self/fd"});
  sh.stdin_mode = ChildStream::Null;
  sh.stderr_mode = ChildStream::Null;
  sh.inherited_fds = {pipe_read.get()};
  auto [listing, code] = run(sh);
  EXPECT_EQ(code, 0);
  // The shell's own ls lists 0-3 plus the descriptor it reads the folder with.
  EXPECT_EQ(listing.substr(0, 9), "via fd 3\n");
  std::vector<std::string> fd_names;
  for (auto& line : split(listing.substr(9), '\n'))
    if (!line.empty()) fd_names.push_back(line);
  EXPECT_LE(fd_names.size(), 5u) << listing;
  for (auto& n : fd_names) EXPECT_LE(std::stoi(n), 4) << listing;
}

TEST(SpawnChild, ProcessGroupEndsChildAndGrandchild) {
  auto sh = command("/bin/sh", {"-c", "sleep 1000 & echo $!; wait"});
  sh.stdin_mode = ChildStream::Null;
  sh.stdout_mode = ChildStream::Pipe;
  auto child = spawn_child(sh);
  ASSERT_TRUE(child.ok()) << child.error().message;
  EXPECT_EQ(::getpgid(child->pid), child->pid);

  std::string line;
  char c;
  while (::read(child->stdout_pipe.get(), &c, 1) == 1 && c != '\n') line.push_back(c);
  pid_t grandchild = std::stoi(line);
  EXPECT_EQ(::getpgid(grandchild), child->pid);

  auto running = peek_child_exit(child->pid);
  ASSERT_TRUE(running.ok());
  EXPECT_FALSE(running->has_value());

  ASSERT_TRUE(signal_process_group(child->pid, SIGKILL).ok());
  auto code = wait_child_exit(child->pid);
  ASSERT_TRUE(code.ok());
  EXPECT_EQ(*code, 128 + SIGKILL);
  // Peeking does not reap: the status can be read again, then the child is released.
  auto again = peek_child_exit(child->pid);
  ASSERT_TRUE(again.ok());
  EXPECT_EQ(again->value_or(-1), 128 + SIGKILL);
  EXPECT_EQ(reap_child(child->pid).value(), 128 + SIGKILL);
  // The grandchild was in the group: the pipe it shares closes only once it is gone.
  EXPECT_EQ(read_all(child->stdout_pipe), "");
}

TEST(SpawnChild, ExitCodesAndSignals) {
  EXPECT_EQ(run(command("/bin/sh", {"-c", "exit 7"})).second, 7);
  EXPECT_EQ(run(command("/bin/sh", {"-c", "kill -TERM $$"})).second, 128 + SIGTERM);
}

}  // namespace
}  // namespace tarvik
