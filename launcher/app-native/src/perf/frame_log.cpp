#include "perf/frame_log.h"

#include <fcntl.h>
#include <time.h>

#include <algorithm>
#include <cmath>
#include <cstdarg>
#include <cstdio>
#include <cstdlib>

#include "tarvik/fd_io.h"

namespace tarvik::app {

namespace {

constexpr float kIdleFrameMs = 250;
constexpr float kSlowFrameMs = 12;

std::uint64_t cpu_ms(clockid_t id) {
  timespec ts{};
  if (::clock_gettime(id, &ts) != 0) return 0;
  return static_cast<std::uint64_t>(ts.tv_sec) * 1000 + static_cast<std::uint64_t>(ts.tv_nsec) / 1000000;
}

__attribute__((format(printf, 1, 2))) std::string format(const char* fmt, ...) {
  char buf[512];
  va_list args;
  va_start(args, fmt);
  int n = std::vsnprintf(buf, sizeof buf, fmt, args);
  va_end(args);
  if (n < 0) return {};
  return std::string(buf, std::min(static_cast<std::size_t>(n), sizeof buf - 1));
}

double at_rank(const std::vector<float>& sorted, double q) {
  if (sorted.empty()) return 0;
  auto i = static_cast<std::size_t>(std::lround(q * static_cast<double>(sorted.size() - 1)));
  return sorted[std::min(i, sorted.size() - 1)];
}

}  // namespace

float elapsed_ms(Clock::Instant from, Clock::Instant to) {
  if (to <= from) return 0;
  auto ns = std::chrono::duration_cast<std::chrono::nanoseconds>(to - from).count();
  const float seconds = static_cast<float>(static_cast<double>(ns / 1000000000) + static_cast<double>(ns % 1000000000) / 1e9);
  return seconds * 1000.f;
}

std::uint64_t thread_cpu_ms() { return cpu_ms(CLOCK_THREAD_CPUTIME_ID); }
std::uint64_t process_cpu_ms() { return cpu_ms(CLOCK_PROCESS_CPUTIME_ID); }

FrameLog::FrameLog(Clock& clock, UniqueFd file, CpuMillis thread_cpu, CpuMillis process_cpu)
    : clock_(clock),
      file_(std::move(file)),
      thread_cpu_(std::move(thread_cpu)),
      process_cpu_(std::move(process_cpu)),
      last_report_(clock.monotonic_now()),
      thread_base_(thread_cpu_()),
      process_base_(process_cpu_()) {}

void FrameLog::record_frame() {
  std::lock_guard lock(mu_);
  const auto now = clock_.monotonic_now();
  if (last_frame_) {
    const float ms = elapsed_ms(*last_frame_, now);
    if (ms < kIdleFrameMs) {
      intervals_.push_back(ms);
      if (ms > kSlowFrameMs) (void)write_all(file_.get(), format("slow frame %.1f ms [%s]\n", static_cast<double>(ms), label_.c_str()));
    }
  }
  last_frame_ = now;
  check_report();
}

void FrameLog::set_label(std::string_view label) {
  std::lock_guard lock(mu_);
  label_ = std::string(label);
  check_report();
}

void FrameLog::add_update(float ms) {
  std::lock_guard lock(mu_);
  update_worst_ = std::max(update_worst_, ms);
  update_total_ += ms;
  check_report();
}

void FrameLog::add_view(float ms) {
  std::lock_guard lock(mu_);
  view_worst_ = std::max(view_worst_, ms);
  view_total_ += ms;
  ++view_count_;
  check_report();
}

void FrameLog::add_tree_event(float took_ms, bool redraw) {
  std::lock_guard lock(mu_);
  ++tree_events_;
  if (redraw) ++redraws_;
  took_ += took_ms;
  check_report();
}

void FrameLog::add_layout_draw(float layout_ms, float draw_ms) {
  std::lock_guard lock(mu_);
  layout_total_ += layout_ms;
  draw_total_ += draw_ms;
  check_report();
}

void FrameLog::check_report() {
  if (clock_.monotonic_now() - last_report_ >= std::chrono::seconds(1)) write_report();
}

void FrameLog::write_report() {
  last_report_ = clock_.monotonic_now();
  if (intervals_.empty() && view_count_ == 0 && tree_events_ == 0) return;
  const std::uint64_t thread_now = thread_cpu_();
  const std::uint64_t process_now = process_cpu_();
  const std::uint64_t thread_ms = thread_now > thread_base_ ? thread_now - thread_base_ : 0;
  const std::uint64_t process_ms = process_now > process_base_ ? process_now - process_base_ : 0;
  thread_base_ = thread_now;
  process_base_ = process_now;
  std::vector<float> sorted = std::move(intervals_);
  intervals_.clear();
  std::sort(sorted.begin(), sorted.end());
  // The window-message counters come with the message hooks; until then both lists are empty.
  const std::string posted, sent;
  std::string line = format("second [%s] frames %zu interval p50 %.2f p95 %.2f worst %.2f", label_.c_str(),
                            sorted.size(), at_rank(sorted, 0.5), at_rank(sorted, 0.95),
                            sorted.empty() ? 0.0 : static_cast<double>(sorted.back()));
  line += format(" | update worst %.2f total %.1f | view %u worst %.2f total %.1f", static_cast<double>(update_worst_),
                 static_cast<double>(update_total_), view_count_, static_cast<double>(view_worst_),
                 static_cast<double>(view_total_));
  line += format(" | layout %.1f draw %.1f | cpu window %llu ms process %llu ms", static_cast<double>(layout_total_),
                 static_cast<double>(draw_total_), static_cast<unsigned long long>(thread_ms),
                 static_cast<unsigned long long>(process_ms));
  line += format(" | tree events %u redraws %u took %.1f | posted %s; sent %s\n", tree_events_, redraws_,
                 static_cast<double>(took_), posted.c_str(), sent.c_str());
  (void)write_all(file_.get(), line);
  update_worst_ = update_total_ = view_worst_ = view_total_ = 0;
  view_count_ = 0;
  layout_total_ = draw_total_ = 0;
  tree_events_ = redraws_ = 0;
  took_ = 0;
}

FrameLog* frame_log() {
  static FrameLog* const log = []() -> FrameLog* {
    const char* path = std::getenv("TARVIK_FRAME_LOG");
    if (path == nullptr) return nullptr;
    UniqueFd fd(::open(path, O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644));
    if (!fd) return nullptr;
    return new FrameLog(default_clock(), std::move(fd), thread_cpu_ms, process_cpu_ms);
  }();
  return log;
}

void record_frame_time() {
  if (FrameLog* log = frame_log()) log->record_frame();
}

void set_frame_log_label(std::string_view label) {
  if (FrameLog* log = frame_log()) log->set_label(label);
}

}  // namespace tarvik::app
