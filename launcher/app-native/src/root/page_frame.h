#pragma once
// Small questions the root view and its layers ask while they assemble the main window:
// the interface scale, the logical window size, whether the welcome step shows, how far the
// page still has to rise after a change, the column reserved for toasts and notices, and
// the account in use. The two animated ones keep their record in `App::view_records`.
#include <optional>
#include <string>

#include "app/app.h"
#include "tarvik/json_io.h"

namespace tarvik::app {

inline constexpr float kDefaultLogicalWidth = 1280;
inline constexpr float kDefaultLogicalHeight = 800;
inline constexpr float kNoticeColumnWidth = 320;
inline constexpr float kFriendsPanelWidth = 320;

// The interface scale of the "size" the user chose, for a window `width` x `height` in
// window units (0 or less: not reported). "large" and "larger" are capped so that the
// window stays at least 1000 x 640 logical units, but never below 1.
float interface_scale(const Json& settings, float width, float height);
// The scale for the main window's current size, stored in `App::ui_scale`.
float update_ui_scale(App& app);

// The main window's logical size: its size divided by the interface scale, or 1280 x 800
// while the window has not reported one.
float logical_width(const App& app);
float logical_height(const App& app);

bool welcome_step_shows(const App& app);
bool friends_view_showing(const App& app);

// 1 right after the page changed (and at the first view), easing to 0 over 0.32 s; 0 while
// motion is off, when no change is recorded.
float page_transition_value(App& app, Clock::Instant now);

// Whether the update notice and the toasts go into the window column instead of floating.
bool narrow_window(const App& app);
// The width reserved at the page's right for the column of toasts and notices: 0 or 320,
// sliding over 0.2 s, a reversed movement starting as far in as the old one had left.
float notice_column_width(App& app, Clock::Instant now);

struct AccountSummary {
  std::string avatar_key;  // the uuid in lower case without dashes
  std::string name;
};
// The active account, or the first when none is marked active; none without accounts.
std::optional<AccountSummary> active_account_summary(const std::vector<AccountEntry>& accounts);

}  // namespace tarvik::app
