#pragma once
// Children the launcher starts for the game or a media tool. Each child leads a process
// group of its own, which plays the part of a kill-on-close job: when the last owner lets go
// of a `NativeProcess`, every process still in its group is killed and the child is reaped.
// A process-wide registry lets the exit duties end every child before the launcher closes.
#include <atomic>
#include <cstdint>
#include <map>
#include <memory>
#include <optional>

#include "tarvik/locked.h"
#include "tarvik/platform/process.h"
#include "tarvik/result.h"

namespace tarvik {

class NativeProcess {
 public:
  ~NativeProcess();
  NativeProcess(const NativeProcess&) = delete;
  NativeProcess& operator=(const NativeProcess&) = delete;

  std::uint32_t process_id() const { return static_cast<std::uint32_t>(pid_); }

 private:
  friend class NativeProcessRegistry;
  friend Result<UniqueFd> take_process_stdout(NativeProcess& process);
  friend Result<UniqueFd> take_process_stderr(NativeProcess& process);
  friend Result<std::optional<int>> try_wait_native_process(NativeProcess& process);
  friend Result<int> wait_native_process(NativeProcess& process);
  friend void end_process_group(NativeProcess& process);

  struct Pipes {
    UniqueFd stdin_pipe;
    UniqueFd stdout_pipe;
    UniqueFd stderr_pipe;
  };
  explicit NativeProcess(ChildProcess child);

  pid_t pid_;
  Locked<Pipes> pipes_;
};

struct SpawnedProcess {
  std::shared_ptr<NativeProcess> process;
  std::uint64_t registry_id = 0;
  std::uint32_t process_id = 0;
};

class NativeProcessRegistry {
 public:
  // Starts the command as the leader of a new process group and registers it. Fails with
  // EINTR once the registry is closed, with the start's own error otherwise, and with
  // "Native process state is unavailable." when the registry lock is broken (the child is
  // ended then).
  Result<SpawnedProcess, IoError> spawn(ChildCommand command);

  // Ends the child's whole group, waits for the child and forgets the registry id.
  void terminate(NativeProcess& process, std::uint64_t registry_id);

  // The exit duties: no child starts after this; every registered child's group is killed.
  void close_and_end_all();

  std::size_t size_for_tests();
  void mark_poisoned_for_tests() { state_.mark_poisoned(); }

 private:
  struct State {
    std::map<std::uint64_t, std::weak_ptr<NativeProcess>> children;
    bool closed = false;
  };
  Locked<State> state_;
  std::atomic<std::uint64_t> next_id_{1};
};

// The launcher's registry.
NativeProcessRegistry& native_process_registry();

// Starts a command in its own process group and registers it (see NativeProcessRegistry::spawn).
inline Result<SpawnedProcess, IoError> spawn_in_job_object(NativeProcessRegistry& registry, ChildCommand command) {
  return registry.spawn(std::move(command));
}
inline void terminate_native_process(NativeProcessRegistry& registry, NativeProcess& process,
                                     std::uint64_t registry_id) {
  registry.terminate(process, registry_id);
}

// Takes the child's standard output (or error) pipe out, once; 500 "Native process state is
// unavailable." when it was never piped, was taken before, or the lock is broken.
Result<UniqueFd> take_process_stdout(NativeProcess& process);
Result<UniqueFd> take_process_stderr(NativeProcess& process);

// The exit code once the child has ended (128 + signal for a signal), nothing while it runs.
Result<std::optional<int>> try_wait_native_process(NativeProcess& process);
Result<int> wait_native_process(NativeProcess& process);

// Kills every process of the child's group (SIGKILL); failures are ignored.
void end_process_group(NativeProcess& process);

}  // namespace tarvik
