#pragma once
// Injectable time: a monotonic clock for budgets and waits, a wall clock for stamps.
#include <atomic>
#include <chrono>
#include <cstdint>
#include <mutex>

namespace tarvik {

class Clock {
 public:
  using Instant = std::chrono::steady_clock::time_point;
  using WallTime = std::chrono::system_clock::time_point;
  virtual ~Clock() = default;
  virtual Instant monotonic_now() = 0;
  virtual WallTime wall_now() = 0;
  virtual void sleep_for(std::chrono::nanoseconds d) = 0;

  // Whole seconds since 1970-01-01 UTC, 0 for a clock set before that.
  std::int64_t unix_seconds();
  // Milliseconds since 1970-01-01 UTC, 0 for a clock set before that.
  std::int64_t unix_millis();
};

class SystemClock final : public Clock {
 public:
  Instant monotonic_now() override { return std::chrono::steady_clock::now(); }
  WallTime wall_now() override { return std::chrono::system_clock::now(); }
  void sleep_for(std::chrono::nanoseconds d) override;
};

// For tests: time moves only when a test advances it or something sleeps.
class FakeClock final : public Clock {
 public:
  FakeClock();
  Instant monotonic_now() override;
  WallTime wall_now() override;
  void sleep_for(std::chrono::nanoseconds d) override { advance(d); }
  void advance(std::chrono::nanoseconds d);
  void set_wall(WallTime t);

 private:
  std::mutex mu_;
  Instant mono_;
  WallTime wall_;
};

// The process-wide clock; tests may swap it for a FakeClock.
Clock& default_clock();
void set_default_clock(Clock* clock);  // nullptr restores the system clock

}  // namespace tarvik
