#include "tarvik/platform/process.h"

#include <fcntl.h>
#include <linux/close_range.h>
#include <signal.h>
#include <sys/prctl.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <climits>

extern char** environ;

namespace tarvik {
namespace {

struct Pipe {
  UniqueFd read, write;
};

Result<Pipe, IoError> make_pipe() {
  int fds[2];
  if (::pipe2(fds, O_CLOEXEC) != 0) return fail(IoError::from_errno(errno, "pipe2"));
  return Pipe{UniqueFd(fds[0]), UniqueFd(fds[1])};
}

int exit_code_of(const siginfo_t& info) {
  return info.si_code == CLD_EXITED ? info.si_status : 128 + info.si_status;
}

[[noreturn]] void child_fail(int report_fd, int err) {
  ssize_t ignored = ::write(report_fd, &err, sizeof err);
  (void)ignored;
  ::_exit(127);
}

// Runs in the child between fork and exec: async-signal-safe calls only.
[[noreturn]] void child_main(const ChildCommand& cmd, const char* program, char* const* argv, char* const* envp,
                             const char* cwd, const int* sources, int source_count, pid_t parent, int report_fd) {
  if (cmd.new_process_group && ::setpgid(0, 0) != 0) child_fail(report_fd, errno);
  if (cmd.end_with_starting_thread) {
    if (::prctl(PR_SET_PDEATHSIG, SIGKILL) != 0) child_fail(report_fd, errno);
    if (::getppid() != parent) ::_exit(127);
  }
  sigset_t none;
  sigemptyset(&none);
  ::sigprocmask(SIG_SETMASK, &none, nullptr);
  for (int s = 1; s < NSIG; ++s) {
    if (s == SIGKILL || s == SIGSTOP) continue;
    struct sigaction sa {};
    sa.sa_handler = SIG_DFL;
    ::sigaction(s, &sa, nullptr);
  }

  // Move every source above the targets first, so that no dup2 overwrites a later source.
  int high = source_count;
  int temps[64];
  for (int i = 0; i < source_count; ++i) {
    temps[i] = -1;
    if (sources[i] < 0) continue;
    temps[i] = ::fcntl(sources[i], F_DUPFD_CLOEXEC, high);
    if (temps[i] < 0) child_fail(report_fd, errno);
  }
  for (int i = 0; i < source_count; ++i) {
    if (temps[i] >= 0 && ::dup2(temps[i], i) < 0) child_fail(report_fd, errno);
  }
  // Everything above the targets closes on exec (the report pipe included).
  ::close_range(static_cast<unsigned>(source_count), UINT_MAX, CLOSE_RANGE_CLOEXEC);

  if (cwd != nullptr && ::chdir(cwd) != 0) child_fail(report_fd, errno);
  ::execve(program, argv, envp);
  child_fail(report_fd, errno);
}

}  // namespace

Result<ChildProcess, IoError> spawn_child(const ChildCommand& cmd) {
  if (!cmd.program.is_absolute()) return fail(IoError::from_errno(EINVAL, "The program path is not absolute."));
  if (cmd.inherited_fds.size() > 60) return fail(IoError::from_errno(EINVAL, "Too many inherited descriptors."));

  // Everything the child needs is prepared here; after fork it only makes system calls.
  const std::string program = cmd.program.string();
  std::vector<std::string> arg_strings{program};
  arg_strings.insert(arg_strings.end(), cmd.arguments.begin(), cmd.arguments.end());
  std::vector<char*> argv;
  for (auto& a : arg_strings) argv.push_back(a.data());
  argv.push_back(nullptr);
  std::vector<std::string> env_strings = cmd.environment.value_or(std::vector<std::string>{});
  std::vector<char*> envp;
  for (auto& e : env_strings) envp.push_back(e.data());
  envp.push_back(nullptr);
  const std::string cwd = cmd.working_directory.string();

  ChildProcess child;
  UniqueFd null_fd;
  std::vector<UniqueFd> child_ends;
  int sources[64];
  int source_count = 3 + static_cast<int>(cmd.inherited_fds.size());
  auto stream = [&](ChildStream mode, int target, bool child_reads, UniqueFd& parent_end) -> Result<void, IoError> {
    sources[target] = -1;
    if (mode == ChildStream::Inherit) return {};  // left as it is
    if (mode == ChildStream::Null) {
      if (!null_fd) {
        null_fd.reset(::open("/dev/null", O_RDWR | O_CLOEXEC));
        if (!null_fd) return fail(IoError::from_errno(errno, "/dev/null"));
      }
      sources[target] = null_fd.get();
      return {};
    }
    auto p = make_pipe();
    if (!p) return p.failure();
    if (child_reads) {
      sources[target] = p->read.get();
      parent_end = std::move(p->write);
      child_ends.push_back(std::move(p->read));
    } else {
      sources[target] = p->write.get();
      parent_end = std::move(p->read);
      child_ends.push_back(std::move(p->write));
    }
    return {};
  };
  TARVIK_TRY(stream(cmd.stdin_mode, 0, true, child.stdin_pipe));
  TARVIK_TRY(stream(cmd.stdout_mode, 1, false, child.stdout_pipe));
  TARVIK_TRY(stream(cmd.stderr_mode, 2, false, child.stderr_pipe));
  for (std::size_t i = 0; i < cmd.inherited_fds.size(); ++i) sources[3 + i] = cmd.inherited_fds[i];

  auto report = make_pipe();
  if (!report) return report.failure();
  const pid_t parent = ::getpid();
  pid_t pid = ::fork();
  if (pid < 0) return fail(IoError::from_errno(errno, "fork"));
  if (pid == 0) {
    child_main(cmd, program.c_str(), argv.data(), cmd.environment ? envp.data() : environ,
               cwd.empty() ? nullptr : cwd.c_str(), sources, source_count, parent, report->write.get());
  }
  // Also from this side, so that the group exists before anyone signals it.
  if (cmd.new_process_group) ::setpgid(pid, pid);
  report->write.reset();
  child_ends.clear();

  int child_errno = 0;
  ssize_t n;
  do {
    n = ::read(report->read.get(), &child_errno, sizeof child_errno);
  } while (n < 0 && errno == EINTR);
  if (n == static_cast<ssize_t>(sizeof child_errno)) {
    int status;
    while (::waitpid(pid, &status, 0) < 0 && errno == EINTR) {
    }
    return fail(IoError::from_errno(child_errno, program + ": " + std::error_code(child_errno, std::generic_category()).message()));
  }
  child.pid = pid;
  return child;
}

Result<std::optional<int>, IoError> peek_child_exit(pid_t pid) {
  siginfo_t info{};
  for (;;) {
    if (::waitid(P_PID, static_cast<id_t>(pid), &info, WEXITED | WNOHANG | WNOWAIT) == 0) break;
    if (errno != EINTR) return fail(IoError::from_errno(errno, "waitid"));
  }
  if (info.si_pid == 0) return std::optional<int>();
  return std::optional<int>(exit_code_of(info));
}

Result<int, IoError> wait_child_exit(pid_t pid) {
  siginfo_t info{};
  for (;;) {
    if (::waitid(P_PID, static_cast<id_t>(pid), &info, WEXITED | WNOWAIT) == 0) break;
    if (errno != EINTR) return fail(IoError::from_errno(errno, "waitid"));
  }
  return exit_code_of(info);
}

Result<int, IoError> reap_child(pid_t pid) {
  siginfo_t info{};
  for (;;) {
    if (::waitid(P_PID, static_cast<id_t>(pid), &info, WEXITED) == 0) break;
    if (errno != EINTR) return fail(IoError::from_errno(errno, "waitid"));
  }
  return exit_code_of(info);
}

Result<void, IoError> signal_process_group(pid_t group, int signal) {
  if (group <= 1) return fail(IoError::from_errno(EINVAL, "kill"));
  if (::kill(-group, signal) != 0 && errno != ESRCH) return fail(IoError::from_errno(errno, "kill"));
  return {};
}

}  // namespace tarvik
