#pragma once
// The one status line about the game start under way, the running game, a start that
// failed, or, with no start in hand, the launcher's own update. The root view draws it;
// the subscription asks whether one exists.
#include <optional>
#include <string>

#include "app/app.h"
#include "icons/icons.h"
#include "tarvik/ui/geometry.h"
#include "theme/palette.h"

namespace tarvik::app {

inline constexpr ColorPair kRunningLineColor{0x4fbf6a, 0x217037};
inline constexpr ColorPair kFailedLineColor{0xdf676b, 0xb43339};
inline constexpr IconId kRunningLineIcon = 17;
inline constexpr IconId kStartingLineIcon = 19;
inline constexpr IconId kFailedLineIcon = 20;

struct StatusLine {
  std::string title;
  std::string detail;
  bool show_progress = false;
  float progress = 0;
  std::optional<Message> action;   // "Cancel": only while a start is under way
  std::optional<Message> dismiss;  // every launch state; none for the update line
  ui::Color colour;
  IconId icon = kStartingLineIcon;
};

// What the update banner says about the launcher's own update, with the eased bar.
struct UpdateLineSource {
  std::string title;
  std::string detail;
  bool show_progress = false;
  float previous = 0;
  float target = 0;
  std::optional<Clock::Instant> changed_at;
  bool updates_section_open = false;  // the Settings page shows its "Updates" section
};

// The bar's fraction 0.32 s into an eased move from `previous` to `target`; the target
// at once when motion is not allowed or no change moment is known.
float eased_update_fraction(float previous, float target, std::optional<Clock::Instant> changed_at,
                            Clock::Instant now, bool motion);

std::optional<StatusLine> launch_status_line(const App& app, const std::optional<UpdateLineSource>& update = {});

}  // namespace tarvik::app
