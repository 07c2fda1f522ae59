#pragma once
// The views of signing in: the offline-name entry, the welcome and sign-in step, the
// Accounts page and the account menu. Each is built from `App` on every redraw and keeps no
// state of its own; every control sends an application message.
#include <optional>
#include <string>
#include <string_view>

#include "app/app.h"
#include "root/page_views.h"
#include "tarvik/ui/widget.h"

namespace tarvik::app {

// The sign-in status line of a stage: none at stage 0, the checking line at 2, the window
// line at any other stage (English source text).
std::optional<std::string_view> sign_in_status_text(std::uint8_t stage);

// Closed (`text` none) the "Add offline name" button; open the name box, w - 70 wide, with
// its "Add" button.
ui::Element offline_name_entry(const std::optional<std::string>& text, float width);

ui::Element view_welcome_step(const App& app);
ui::Element view_accounts_page(const App& app);

// The account menu's quick settings as the stored `ui` values give them.
struct QuickSettings {
  bool discord = true;
  bool animations = true;
  bool sounds = true;
  bool dark = true;
};
QuickSettings read_quick_settings(const Json& settings, bool system_light);
// The panel's maximum height for the window size (physical) and interface scale.
float account_menu_max_height(ui::Size window_size, float ui_scale);
ui::Element view_account_menu(const App& app);

}  // namespace tarvik::app
