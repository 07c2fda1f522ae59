#include "startup/backend_start.h"

#include <pthread.h>

#include <system_error>
#include <thread>

namespace tarvik::app {

std::optional<BackendHandle> BackendOnce::get() {
  std::call_once(once_, [this] {
    auto started = start_();
    if (started) handle_ = std::move(started).value();
  });
  return handle_;
}

std::optional<BackendHandle> start_backend_once() {
  static BackendOnce once([] { return start_backend_in_process(); });
  return once.get();
}

bool spawn_named_thread(const char* name, std::function<void()> body) {
  try {
    std::thread([name, body = std::move(body)] {
      ::pthread_setname_np(::pthread_self(), name);
      body();
    }).detach();
    return true;
  } catch (const std::system_error&) {
    return false;
  }
}

void start_backend(const ThreadSpawner& spawn) {
  if (spawn(kBackendStartThread, run_backend_start)) return;
  if (read_backend_slot()) return;
  BackendSlotValue value;
  value.handle = start_backend_once();
  store_backend_slot(std::move(value));
}

}  // namespace tarvik::app
