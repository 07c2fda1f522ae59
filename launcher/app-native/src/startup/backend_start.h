#pragma once
// Starting the in-process back end: once per process, on a thread of its own when one can be
// made, else on the calling thread.
#include <functional>
#include <mutex>
#include <optional>

#include "tarvik/backend/backend.h"

namespace tarvik::app {

// Runs a start at most once; concurrent first callers wait for it and every caller gets its
// result. A failed start leaves the cell empty for good: it is not tried again.
class BackendOnce {
 public:
  using Start = std::function<Result<BackendHandle, IoError>()>;
  explicit BackendOnce(Start start) : start_(std::move(start)) {}
  std::optional<BackendHandle> get();

 private:
  Start start_;
  std::once_flag once_;
  std::optional<BackendHandle> handle_;
};

// The process's back end, started with start_backend_in_process on first use.
std::optional<BackendHandle> start_backend_once();

// Makes a thread for `body` and lets it go; false when no thread could be made.
using ThreadSpawner = std::function<bool(const char* name, std::function<void()> body)>;
bool spawn_named_thread(const char* name, std::function<void()> body);

// The thread name (cut to the system's 15 bytes) of the back end's start.
inline constexpr const char* kBackendStartThread = "tarvik-backend-";

// Starts the back end on its own thread (run_backend_start fills the back-end slot); when that
// thread cannot be made, starts it here and fills the slot before returning, unless it is set.
void start_backend(const ThreadSpawner& spawn = spawn_named_thread);

}  // namespace tarvik::app
