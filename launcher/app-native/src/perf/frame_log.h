#pragma once
// The frame log: with TARVIK_FRAME_LOG naming a file, a line for every slow frame and, at most
// once a second, a summary of frame intervals, update and view times and CPU use.
#include <cstdint>
#include <functional>
#include <mutex>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "tarvik/clock.h"
#include "tarvik/unique_fd.h"

namespace tarvik::app {

// Milliseconds between two instants as the log counts them; 0 when the clock went backwards.
float elapsed_ms(Clock::Instant from, Clock::Instant to);

class FrameLog {
 public:
  using CpuMillis = std::function<std::uint64_t()>;
  // `file` is written straight through; the CPU readers give kernel plus user milliseconds of
  // the calling thread and of the process.
  FrameLog(Clock& clock, UniqueFd file, CpuMillis thread_cpu, CpuMillis process_cpu);

  // One drawn frame: the interval since the previous one is kept unless it is 250 ms or more
  // (idle); above 12 ms it also writes a "slow frame" line.
  void record_frame();
  void set_label(std::string_view label);
  void add_update(float ms);
  void add_view(float ms);
  // What the widget probes measure.
  void add_tree_event(float took_ms, bool redraw);
  void add_layout_draw(float layout_ms, float draw_ms);

 private:
  void check_report();  // lock held
  void write_report();  // lock held

  std::mutex mu_;
  Clock& clock_;
  UniqueFd file_;
  CpuMillis thread_cpu_;
  CpuMillis process_cpu_;
  std::vector<float> intervals_;
  std::string label_;
  Clock::Instant last_report_;
  std::optional<Clock::Instant> last_frame_;
  std::uint64_t thread_base_ = 0;
  std::uint64_t process_base_ = 0;
  float update_worst_ = 0, update_total_ = 0, view_worst_ = 0, view_total_ = 0;
  std::uint32_t view_count_ = 0;
  float layout_total_ = 0, draw_total_ = 0;
  std::uint32_t tree_events_ = 0, redraws_ = 0;
  float took_ = 0;
};

// CPU milliseconds (kernel plus user) of the calling thread and of the process.
std::uint64_t thread_cpu_ms();
std::uint64_t process_cpu_ms();

// The process's frame log, opened on the first ask from TARVIK_FRAME_LOG; nothing when the
// variable is unset or its file cannot be created (then it stays off for the run).
FrameLog* frame_log();
void record_frame_time();
void set_frame_log_label(std::string_view label);

// Runs `f`, adding its time to the log's update or view figures when the log is on.
template <class F>
auto timed_into(void (FrameLog::*add)(float), F&& f) {
  FrameLog* log = frame_log();
  if (log == nullptr) return f();
  const auto start = default_clock().monotonic_now();
  auto result = f();
  (log->*add)(elapsed_ms(start, default_clock().monotonic_now()));
  return result;
}
template <class F>
auto timed_update(F&& f) {
  return timed_into(&FrameLog::add_update, std::forward<F>(f));
}
template <class F>
auto timed_view(F&& f) {
  return timed_into(&FrameLog::add_view, std::forward<F>(f));
}

}  // namespace tarvik::app
