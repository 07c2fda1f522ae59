#include "startup/startup_marks.h"

#include <fcntl.h>
#include <sys/syscall.h>
#include <unistd.h>

#include <atomic>
#include <cstdio>
#include <cstdlib>
#include <mutex>
#include <string>
#include <thread>

#include "tarvik/fd_io.h"
#include "tarvik/unique_fd.h"

namespace tarvik::app {

namespace {

std::mutex g_hooks_mu;
std::function<void()> g_post_start_upkeep;
std::function<void()> g_picture_loop;

std::atomic<bool> g_first_view_shown{false};
std::atomic<std::uint64_t> g_time_to_first_view_ms{0};
std::atomic<bool> g_has_process_start{false};
std::atomic<std::chrono::steady_clock::rep> g_process_start{0};

// One append of the whole text to the named file, created when missing.
void append_line(const char* path, const std::string& text) {
  UniqueFd fd(::open(path, O_WRONLY | O_APPEND | O_CREAT | O_CLOEXEC, 0644));
  if (fd.get() < 0) return;
  (void)write_all(fd.get(), text.data(), text.size());
}

std::uint64_t whole_millis_since(std::chrono::steady_clock::time_point start) {
  auto elapsed = std::chrono::steady_clock::now() - start;
  if (elapsed.count() < 0) return 0;
  return static_cast<std::uint64_t>(std::chrono::duration_cast<std::chrono::milliseconds>(elapsed).count());
}

}  // namespace

void startup_log_mark(std::string_view mark) {
  static const auto origin = std::chrono::steady_clock::now();
  const char* path = std::getenv("TARVIK_STARTUP_LOG");
  if (!path) return;
  char ms[32];
  std::snprintf(ms, sizeof ms, "%6llu", static_cast<unsigned long long>(whole_millis_since(origin)));
  append_line(path, std::string(ms) + " ms  " + std::string(mark) + "\n");
}

void write_drive_log(std::string_view line) {
  const char* path = std::getenv("TARVIK_DRIVE_LOG");
  if (!path) return;
  append_line(path, std::string(line) + "\n");
}

bool read_native_tour_flag() {
  static const bool on = [] {
    const char* value = std::getenv("TARVIK_NATIVE_TOUR");
    return value && *value;
  }();
  return on;
}

std::uint32_t remember_ui_thread_id() {
  static const auto id = static_cast<std::uint32_t>(::gettid());
  return id;
}

void record_process_start_instant(std::chrono::steady_clock::time_point instant) {
  g_process_start.store(instant.time_since_epoch().count());
  g_has_process_start.store(true);
}

void set_post_start_upkeep(std::function<void()> upkeep) {
  std::lock_guard lock(g_hooks_mu);
  g_post_start_upkeep = std::move(upkeep);
}

void set_picture_loop(std::function<void()> loop) {
  std::lock_guard lock(g_hooks_mu);
  g_picture_loop = std::move(loop);
}

void mark_first_view() {
  static std::once_flag once;
  std::call_once(once, [] {
    startup_log_mark("first view");
    g_first_view_shown.store(true);
    if (g_has_process_start.load()) {
      std::chrono::steady_clock::time_point start{std::chrono::steady_clock::duration{g_process_start.load()}};
      std::uint64_t ms = std::max<std::uint64_t>(whole_millis_since(start), 1);
      std::uint64_t expected = 0;
      g_time_to_first_view_ms.compare_exchange_strong(expected, ms);
    }
    std::function<void()> upkeep;
    {
      std::lock_guard lock(g_hooks_mu);
      upkeep = g_post_start_upkeep;
    }
    if (!upkeep) return;
    try {
      std::thread(std::move(upkeep)).detach();
    } catch (const std::system_error&) {
      // Without a thread the upkeep waits for the next start.
    }
  });
}

bool first_view_shown() { return g_first_view_shown.load(); }

std::uint64_t time_to_first_view_ms() { return g_time_to_first_view_ms.load(); }

void spawn_art_thread() {
  static std::once_flag once;
  std::call_once(once, [] {
    std::function<void()> loop;
    {
      std::lock_guard lock(g_hooks_mu);
      loop = g_picture_loop;
    }
    if (!loop) return;
    try {
      std::thread([loop = std::move(loop)] {
        pthread_setname_np(pthread_self(), "tarvik-art");
        loop();
      }).detach();
    } catch (const std::system_error&) {
      // The error is dropped; pictures then stay unloaded.
    }
  });
}

}  // namespace tarvik::app
