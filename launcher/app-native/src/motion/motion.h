#pragma once
// Whether the interface animates, and the timing rules every animation shares: the
// motion setting, the slow-glide counter that switches Automatic off, the ease-out
// curve, bool transitions kept in widget state, and the 100 ms redraw grid.
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include <nlohmann/json_fwd.hpp>

#include "tarvik/ui/event.h"

namespace tarvik::app {

using ui::Instant;

// The user's choice, one process-wide byte. Numbers other than 1 and 2 count as
// Automatic.
enum class MotionSetting : std::uint8_t { Automatic = 0, On = 1, Off = 2 };

// Durations of the shared animations, in seconds.
inline constexpr float kHoverDuration = 0.12f;  // hover and press feedback
inline constexpr float kGlideDuration = 0.15f;  // a scroll glide
inline constexpr float kSlideDuration = 0.2f;   // switch knob, tab indicator, drop-down

// "on" gives On, "off" gives Off; anything else (case matters), the empty text and
// no value give Automatic.
void set_motion_mode(std::optional<std::string_view> mode);
MotionSetting motion_setting();

// The `motion` member of the settings document's `ui` object when it is a JSON
// string; nothing when the object or the member is missing or of another type.
std::optional<std::string> motion_member(const nlohmann::json& settings);

// On: yes. Off: no. Automatic: while fewer than two slow glides were seen this run.
bool motion_allowed();

// Glides that ran slower than 33 ms a frame. Only grows, and stops at 255.
std::uint8_t slow_glide_count();
void raise_slow_glide_count();

// 1 - (1 - t)^3.
float ease_out_cubic(float t);

// The first instant of the process-wide 100 ms grid that lies strictly after `now`.
// The grid starts at the first call (read from the default clock).
Instant next_animation_tick(Instant now);

// The monotonic clock every animated widget reads (the process's default clock, so
// tests can put a fake one in).
Instant motion_now();

// `now` - `start` in seconds, 0 when the clock reads earlier than `start`.
float seconds_between(Instant start, Instant now);

// Rounds to the nearest whole number, halves away from zero.
float round_half_away(float v);

// A value easing between 0 and 1 toward a bool target, kept in widget state.
struct Transition {
  std::optional<Instant> start;  // absent at rest or when motion is not allowed
  float from = 0;
  bool target = false;

  // The target at rest or without motion; otherwise eased from `from`.
  float value(Instant now, float duration) const;
  // Turns toward `to` from wherever the value stands now.
  void retarget(bool to, Instant now, float duration);
  // True while it still moves (started, not yet `duration` old, motion allowed).
  bool moving(Instant now, float duration) const;
  // At a redraw request: puts a finished movement to rest; true when it still moves
  // and wants the next frame.
  bool settle(Instant now, float duration);
};

// Puts the motion setting, the slow-glide count and the grid back to their start.
void reset_motion_for_tests();

}  // namespace tarvik::app
