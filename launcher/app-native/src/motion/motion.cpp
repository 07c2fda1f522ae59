#include "motion/motion.h"

#include <atomic>
#include <cmath>
#include <limits>

#include <nlohmann/json.hpp>

#include "tarvik/clock.h"

namespace tarvik::app {

namespace {

// Single bytes, written on the user-interface thread and read by every animation.
std::atomic<std::uint8_t> g_setting{0};
std::atomic<std::uint8_t> g_slow_glides{0};

constexpr std::int64_t kNoEpoch = std::numeric_limits<std::int64_t>::min();
std::atomic<std::int64_t> g_epoch_ns{kNoEpoch};

constexpr std::int64_t kTickNs = 100'000'000;

}  // namespace

void set_motion_mode(std::optional<std::string_view> mode) {
  MotionSetting s = MotionSetting::Automatic;
  if (mode == "on") {
    s = MotionSetting::On;
  } else if (mode == "off") {
    s = MotionSetting::Off;
  }
  g_setting.store(static_cast<std::uint8_t>(s), std::memory_order_relaxed);
}

MotionSetting motion_setting() {
  switch (g_setting.load(std::memory_order_relaxed)) {
    case 1: return MotionSetting::On;
    case 2: return MotionSetting::Off;
    default: return MotionSetting::Automatic;
  }
}

std::optional<std::string> motion_member(const nlohmann::json& settings) {
  if (!settings.is_object()) return std::nullopt;
  auto ui = settings.find("ui");
  if (ui == settings.end() || !ui->is_object()) return std::nullopt;
  auto motion = ui->find("motion");
  if (motion == ui->end() || !motion->is_string()) return std::nullopt;
  return motion->get<std::string>();
}

bool motion_allowed() {
  switch (g_setting.load(std::memory_order_relaxed)) {
    case 1: return true;
    case 2: return false;
    default: return g_slow_glides.load(std::memory_order_relaxed) < 2;
  }
}

std::uint8_t slow_glide_count() { return g_slow_glides.load(std::memory_order_relaxed); }

void raise_slow_glide_count() {
  std::uint8_t v = g_slow_glides.load(std::memory_order_relaxed);
  while (v < 255 && !g_slow_glides.compare_exchange_weak(v, static_cast<std::uint8_t>(v + 1),
                                                         std::memory_order_relaxed)) {
  }
}

float ease_out_cubic(float t) {
  const float u = 1.f - t;
  return 1.f - u * u * u;
}

Instant next_animation_tick(Instant now) {
  std::int64_t epoch = g_epoch_ns.load(std::memory_order_acquire);
  if (epoch == kNoEpoch) {
    const std::int64_t mine = motion_now().time_since_epoch().count();
    // Whoever stores first sets the grid; everyone else uses theirs.
    if (g_epoch_ns.compare_exchange_strong(epoch, mine, std::memory_order_acq_rel)) epoch = mine;
  }
  const Instant start{Instant::duration(epoch)};
  if (now < start) return start;
  const std::int64_t since = std::chrono::duration_cast<std::chrono::nanoseconds>(now - start).count();
  const std::int64_t steps = since / kTickNs + 1;
  return start + std::chrono::nanoseconds(steps * kTickNs);
}

Instant motion_now() { return default_clock().monotonic_now(); }

float seconds_between(Instant start, Instant now) {
  if (now <= start) return 0.f;
  const auto ns = std::chrono::duration_cast<std::chrono::nanoseconds>(now - start).count();
  const auto whole = ns / 1'000'000'000;
  const auto rest = ns % 1'000'000'000;
  return static_cast<float>(whole) + static_cast<float>(rest) / 1e9f;
}

float round_half_away(float v) { return std::round(v); }

float Transition::value(Instant now, float duration) const {
  const float to = target ? 1.f : 0.f;
  if (!start || !motion_allowed()) return to;
  const float t = std::min(seconds_between(*start, now) / duration, 1.f);
  return from + (to - from) * ease_out_cubic(t);
}

void Transition::retarget(bool to, Instant now, float duration) {
  from = value(now, duration);
  target = to;
  if (motion_allowed()) {
    start = now;
  } else {
    start.reset();
  }
}

bool Transition::moving(Instant now, float duration) const {
  return start && motion_allowed() && seconds_between(*start, now) < duration;
}

bool Transition::settle(Instant now, float duration) {
  if (!start) return false;
  if (moving(now, duration)) return true;
  start.reset();
  return false;
}

void reset_motion_for_tests() {
  g_setting.store(0, std::memory_order_relaxed);
  g_slow_glides.store(0, std::memory_order_relaxed);
  g_epoch_ns.store(kNoEpoch, std::memory_order_release);
}

}  // namespace tarvik::app
