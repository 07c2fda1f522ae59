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

// The process-wide clock; tests swap it for a FakeClock through ScopedDefaultClock.
Clock& default_clock();

// Makes `clock` the process-wide clock while it lives and puts back the one that was
// in use before, however the scope is left (a failed assertion, an exception).
class ScopedDefaultClock {
 public:
  explicit ScopedDefaultClock(Clock& clock);
  ~ScopedDefaultClock();
  ScopedDefaultClock(const ScopedDefaultClock&) = delete;
  ScopedDefaultClock& operator=(const ScopedDefaultClock&) = delete;

 private:
  Clock* previous_;
};

}  // namespace tarvik
