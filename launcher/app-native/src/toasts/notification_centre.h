#pragma once
// The notification centre: the panel with its header, group chips and the entries under
// day headings, and the row of one entry. Built from the state on every view; every
// control sends `Notifications` or the close message it is given.
#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "app/toasts.h"
#include "motion/motion.h"
#include "tarvik/ui/widget.h"

namespace tarvik::app {

// The moments the centre is built for.
struct CentreTime {
  std::int64_t now_ms = 0;          // wall clock, milliseconds since 1970
  std::int32_t offset_minutes = 0;  // local time zone, east of UTC
  Instant now{};                    // monotonic, for the entrance of the rows
  std::size_t language = 0;
  // From the process clocks and the current language.
  static CentreTime current();
};

// "Today", "Yesterday", or the weekday and date of local day `day` (days since 1970),
// with the year only when it differs from today's.
std::string notification_day_heading(std::int64_t day, std::int64_t today, std::size_t language);

// Seconds after opening at which row `i` (0 first) starts to rise: 40 ms apart, the ninth
// row and every later one together.
float notification_row_delay(std::size_t i);

// The estimated width of the header, which decides between one row and two (above 368).
float notification_header_width(const NotificationState& state);

ui::Element view_notification_row(const NotificationNote& note, std::size_t index, std::int64_t now_ms,
                                  std::int32_t offset_minutes,
                                  const std::function<ui::Message(NotificationsAction)>& wrap);

ui::Element view_notifications(const NotificationState& state, ui::Message close, const CentreTime& time);

}  // namespace tarvik::app
