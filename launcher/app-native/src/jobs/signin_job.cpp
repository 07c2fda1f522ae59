#include "jobs/signin_job.h"

#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>

#include "tarvik/platform/process.h"
#include "tarvik/platform/program_path.h"
#include "tarvik/text.h"

namespace tarvik::app {
namespace {

bool is_blank(char c) { return c == ' ' || c == '\t' || c == '\r' || c == '\n' || c == '\v' || c == '\f'; }

std::string_view trim(std::string_view s) {
  while (!s.empty() && is_blank(s.front())) s.remove_prefix(1);
  while (!s.empty() && is_blank(s.back())) s.remove_suffix(1);
  return s;
}

// Everything the child writes; past the limit it is read and dropped, so the child never
// blocks on a full pipe.
std::string read_capped(int fd) {
  std::string out;
  char buffer[8192];
  for (;;) {
    const ssize_t n = ::read(fd, buffer, sizeof buffer);
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) break;
    const std::size_t room = kSignInOutputLimit - out.size();
    out.append(buffer, std::min(static_cast<std::size_t>(n), room));
  }
  return out;
}

}  // namespace

std::optional<std::string> read_callback_line(std::string_view output) {
  const std::string text = utf8_lossy(output);
  std::string_view rest = text;
  constexpr std::string_view kWord = "callback ";
  while (!rest.empty()) {
    const auto end = rest.find('\n');
    std::string_view line = rest.substr(0, end);
    rest = end == std::string_view::npos ? std::string_view() : rest.substr(end + 1);
    if (!line.empty() && line.back() == '\r') line.remove_suffix(1);
    if (line.size() >= kWord.size() && line.starts_with(kWord)) return std::string(trim(line.substr(kWord.size())));
  }
  return std::nullopt;
}

SignInOutcome run_sign_in_helper(const std::filesystem::path& program, const std::string& address) {
  const SignInOutcome failed{kSignInWindowFailed};
  struct stat st{};
  if (::lstat(program.c_str(), &st) != 0 || !S_ISREG(st.st_mode)) return failed;
  ChildCommand command;
  command.program = program;
  command.arguments = {address};
  command.stdin_mode = ChildStream::Null;
  command.stdout_mode = ChildStream::Pipe;
  command.stderr_mode = ChildStream::Null;
  auto child = spawn_child(command);
  if (!child) return failed;
  const std::string output = read_capped(child->stdout_pipe.get());
  auto code = reap_child(child->pid);
  if (auto callback = read_callback_line(output)) return SignInOutcome{std::move(*callback)};
  if (!code) return failed;
  return SignInOutcome{static_cast<std::int32_t>(*code)};
}

SignInHelper sign_in_helper() {
  return [](const std::string& address) -> SignInOutcome {
    const auto self = current_program_path();
    if (!self || !self->has_parent_path()) return SignInOutcome{kSignInWindowFailed};
    return run_sign_in_helper(self->parent_path() / kSignInProgramName, address);
  };
}

}  // namespace tarvik::app
