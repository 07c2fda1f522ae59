#pragma once
// Child processes without a shell: an absolute program path and its arguments as given, a
// chosen environment and working folder, standard streams connected to the null device or
// to pipes, a process group of its own so that the child and everything it starts can be
// ended together, and exit statuses read without reaping until the owner lets go.
#include <sys/types.h>

#include <filesystem>
#include <optional>
#include <string>
#include <vector>

#include "tarvik/io_error.h"
#include "tarvik/result.h"
#include "tarvik/unique_fd.h"

namespace tarvik {

enum class ChildStream { Inherit, Null, Pipe };

struct ChildCommand {
  std::filesystem::path program;       // must be absolute; run as it is (no PATH search, no shell)
  std::vector<std::string> arguments;  // after the program's own name (argv[0] is the program path)
  // "NAME=value" entries; nothing means the launcher's own environment.
  std::optional<std::vector<std::string>> environment;
  std::filesystem::path working_directory;  // empty: the launcher's own
  ChildStream stdin_mode = ChildStream::Inherit;
  ChildStream stdout_mode = ChildStream::Inherit;
  ChildStream stderr_mode = ChildStream::Inherit;
  // Descriptors of the launcher that the child receives as 3, 4, ... in this order. Every
  // other descriptor is closed in the child.
  std::vector<int> inherited_fds;
  // The child leads a new process group (its id is the child's pid).
  bool new_process_group = true;
  // The child gets SIGKILL when the thread that started it ends (so also when the launcher
  // dies); only for children whose starting thread outlives them.
  bool end_with_starting_thread = false;
};

struct ChildProcess {
  pid_t pid = -1;
  UniqueFd stdin_pipe;   // write end, when piped
  UniqueFd stdout_pipe;  // read end, when piped
  UniqueFd stderr_pipe;  // read end, when piped
};

// Starts the child. A program that cannot be executed (missing, not executable, bad working
// folder) is reported here with its errno and leaves no process behind.
Result<ChildProcess, IoError> spawn_child(const ChildCommand& command);

// The exit code of an ended child (128 + signal number for a signal), or nothing while it
// runs. The child stays a zombie, so its pid and process group id are not reused until
// reap_child.
Result<std::optional<int>, IoError> peek_child_exit(pid_t pid);
// Waits until the child has ended; does not reap it.
Result<int, IoError> wait_child_exit(pid_t pid);
// Waits for and releases the child.
Result<int, IoError> reap_child(pid_t pid);

// Sends a signal to every process of the group; ESRCH (nobody left) counts as success.
Result<void, IoError> signal_process_group(pid_t group, int signal);

}  // namespace tarvik
