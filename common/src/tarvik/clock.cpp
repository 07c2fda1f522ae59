#include "tarvik/clock.h"

#include <thread>

namespace tarvik {

std::int64_t Clock::unix_seconds() {
  auto s = std::chrono::duration_cast<std::chrono::seconds>(wall_now().time_since_epoch()).count();
  return s < 0 ? 0 : s;
}

std::int64_t Clock::unix_millis() {
  auto ms = std::chrono::duration_cast<std::chrono::milliseconds>(wall_now().time_since_epoch()).count();
  return ms < 0 ? 0 : ms;
}

void SystemClock::sleep_for(std::chrono::nanoseconds d) { std::this_thread::sleep_for(d); }

FakeClock::FakeClock()
    : mono_(Instant{} + std::chrono::hours(1)),
      wall_(WallTime{} + std::chrono::seconds(1'700'000'000)) {}

Clock::Instant FakeClock::monotonic_now() {
  std::lock_guard lock(mu_);
  return mono_;
}

Clock::WallTime FakeClock::wall_now() {
  std::lock_guard lock(mu_);
  return wall_;
}

void FakeClock::advance(std::chrono::nanoseconds d) {
  std::lock_guard lock(mu_);
  mono_ += d;
  wall_ += std::chrono::duration_cast<WallTime::duration>(d);
}

void FakeClock::set_wall(WallTime t) {
  std::lock_guard lock(mu_);
  wall_ = t;
}

namespace {
SystemClock g_system_clock;
std::atomic<Clock*> g_clock{nullptr};
}  // namespace

Clock& default_clock() {
  Clock* c = g_clock.load(std::memory_order_acquire);
  return c ? *c : g_system_clock;
}

ScopedDefaultClock::ScopedDefaultClock(Clock& clock) : previous_(g_clock.exchange(&clock, std::memory_order_acq_rel)) {}

ScopedDefaultClock::~ScopedDefaultClock() { g_clock.store(previous_, std::memory_order_release); }

}  // namespace tarvik
