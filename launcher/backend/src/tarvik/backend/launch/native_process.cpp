#include "tarvik/backend/launch/native_process.h"

#include <signal.h>

#include <vector>

namespace tarvik {
namespace {

constexpr const char* kStateUnavailable = "Native process state is unavailable.";

}  // namespace

NativeProcess::NativeProcess(ChildProcess child) : pid_(child.pid) {
  auto guard = pipes_.lock();
  guard->stdin_pipe = std::move(child.stdin_pipe);
  guard->stdout_pipe = std::move(child.stdout_pipe);
  guard->stderr_pipe = std::move(child.stderr_pipe);
}

NativeProcess::~NativeProcess() {
  // The child has not been reaped yet, so its group id cannot belong to anyone else.
  (void)signal_process_group(pid_, SIGKILL);
  (void)reap_child(pid_);
}

void end_process_group(NativeProcess& process) { (void)signal_process_group(process.pid_, SIGKILL); }

Result<UniqueFd> take_process_stdout(NativeProcess& process) {
  auto guard = process.pipes_.lock();
  if (guard.poisoned() || !guard->stdout_pipe) return fail(500, kStateUnavailable);
  return std::move(guard->stdout_pipe);
}

Result<UniqueFd> take_process_stderr(NativeProcess& process) {
  auto guard = process.pipes_.lock();
  if (guard.poisoned() || !guard->stderr_pipe) return fail(500, kStateUnavailable);
  return std::move(guard->stderr_pipe);
}

Result<std::optional<int>> try_wait_native_process(NativeProcess& process) {
  auto guard = process.pipes_.lock();
  if (guard.poisoned()) return fail(500, kStateUnavailable);
  auto r = peek_child_exit(process.pid_);
  if (!r) return fail(500, r.error().message);
  return *r;
}

Result<int> wait_native_process(NativeProcess& process) {
  auto r = wait_child_exit(process.pid_);
  if (!r) return fail(500, r.error().message);
  return *r;
}

Result<SpawnedProcess, IoError> NativeProcessRegistry::spawn(ChildCommand command) {
  {
    auto guard = state_.lock();
    if (guard.poisoned()) return fail(IoError{std::make_error_code(std::errc::io_error), kStateUnavailable});
    if (guard->closed) return fail(IoError::from_errno(EINTR, "The launcher is closing."));
  }
  command.new_process_group = true;
  auto child = spawn_child(command);
  if (!child) return child.failure();

  std::shared_ptr<NativeProcess> process(new NativeProcess(std::move(*child)));
  const std::uint64_t id = next_id_.fetch_add(1);
  {
    auto guard = state_.lock();
    if (guard.poisoned()) {
      guard.release();
      terminate(*process, id);
      return fail(IoError{std::make_error_code(std::errc::io_error), kStateUnavailable});
    }
    if (guard->closed) {
      guard.release();
      terminate(*process, id);
      return fail(IoError::from_errno(EINTR, "The launcher is closing."));
    }
    guard->children[id] = process;
  }
  return SpawnedProcess{process, id, process->process_id()};
}

void NativeProcessRegistry::terminate(NativeProcess& process, std::uint64_t registry_id) {
  end_process_group(process);
  {
    auto guard = process.pipes_.lock();
    if (!guard.poisoned()) (void)wait_child_exit(process.pid_);
  }
  auto guard = state_.lock();
  if (!guard.poisoned()) guard->children.erase(registry_id);
}

void NativeProcessRegistry::close_and_end_all() {
  std::vector<std::shared_ptr<NativeProcess>> alive;
  {
    auto guard = state_.lock();
    guard->closed = true;
    for (auto& [id, weak] : guard->children)
      if (auto p = weak.lock()) alive.push_back(std::move(p));
  }
  for (auto& p : alive) end_process_group(*p);
}

std::size_t NativeProcessRegistry::size_for_tests() {
  auto guard = state_.lock();
  return guard->children.size();
}

NativeProcessRegistry& native_process_registry() {
  static NativeProcessRegistry registry;
  return registry;
}

}  // namespace tarvik
