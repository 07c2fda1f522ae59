#pragma once
// What the window listens to: the streams from other threads, window, key and mouse events,
// the timers that pages need, the toasts' deadline and the frame ticks while something moves.
#include <chrono>
#include <optional>
#include <vector>

#include "app/app.h"
#include "tarvik/ui/subscription.h"

namespace tarvik::app {

inline constexpr float kParallaxCell = 24;
inline constexpr std::chrono::seconds kRunningPoll{5};
inline constexpr std::chrono::seconds kSystemThemePoll{3};

// Payload of `FocusStep` is a flag (backwards), of `FinderMove` a step (`std::int32_t`), of
// `CycleTextSize` a step (`std::int32_t`), of `PointerMoved` the position (`ui::Point`),
// of `CloseRequested` the window (`ui::WindowId`), of `AnyWindowResized` a `WindowSize`.
struct WindowSize {
  ui::WindowId window = 0;
  ui::Size size;
};

// The message of a key press no widget took; none for other keys.
std::optional<Message> key_message(const ui::keyboard::KeyPressed& press);
// Stores the pointer's 24-pixel cell; true when the cell changed.
bool pointer_cell_changed(ui::Point position);
void reset_pointer_cell();

bool page_transition_running(const App& app, Clock::Instant now);
// Asks the panel tracker first, then whether anything on screen still moves.
bool frame_ticks_wanted(const App& app, Clock::Instant now);
// The root view's bookkeeping after it is built: the first view, page switches (while
// motion is allowed), the modal layer on top and the launch line, each with its time.
void record_view_state(App& app, Clock::Instant now);

// The desktop settings portal's announcements that its colour scheme changed, each one a
// `SystemThemeChanged`; silent without an application object or a session bus.
ui::Subscription colour_scheme_signals();

// The streams the program feeds from other threads (back-end events, second starts, ...).
ui::Subscription app_subscription(const App& app, std::vector<ui::Subscription> streams);

}  // namespace tarvik::app
