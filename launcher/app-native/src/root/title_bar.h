#pragma once
// The main window's own title bar: the launcher's icon, Back and Forward, the row of main
// pages with a pill that slides behind the current one, the search, friends, notification
// and account buttons, and the three window buttons. Screens that replace the window get
// the bare form (`title_bar_overlay`).
#include <array>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "app/app.h"
#include "app/window_decisions.h"
#include "tarvik/ui/widget.h"

namespace tarvik::app {

struct NavEntry {
  std::string_view label;  // English source text
  std::optional<Page> page;
  std::uint8_t icon = 0;
};
extern const std::array<NavEntry, 7> kNavEntries;
inline constexpr std::array<std::string_view, 6> kGuideStepLabels{"Home",    "Library", "Wardrobe",
                                                                 "Friends", "Events",  "Settings"};

// The label as shown: its translation, else the part after the first colon of an
// "@context:name" text, else the text itself.
std::string nav_label_text(std::string_view label);
// The width one entry takes: 36 without labels; else extra + 23 + size x the sum of 0.56
// per character (0.62 for Cyrillic ones).
float nav_entry_width(const NavbarMetrics& layout, std::string_view label);
// Where entry n starts; n = 7 gives the row's width plus one spacing.
float nav_entries_offset(const NavbarMetrics& layout, float spacing, std::size_t n);
// The layout for a title bar `width` wide, with the spacing between entries.
NavbarMetrics nav_layout(float width);
float nav_spacing(const NavbarMetrics& layout);

// The entry of the page shown (none for pages outside the row).
std::optional<std::size_t> nav_selected_index(const App& app);
struct PillPlace {
  float x = 0;
  float width = 0;
};
// The pill behind the selected entry, sliding from the entry that was left over 0.32 s.
std::optional<PillPlace> nav_pill_place(const App& app, const NavbarMetrics& layout, Clock::Instant now);

struct NavBadge {
  std::string text;  // empty: a dot
  ui::Color colour;
};
// Unread messages (capped at 99) on the accent, else friends online (capped) on green.
std::optional<NavBadge> friends_badge(std::uint64_t unread, std::uint64_t online);
// A dot while any note of the centre is unread.
std::optional<NavBadge> notifications_badge(const NotificationState& centre);
// The account's first character in upper case ("?" for no name).
std::string account_initial(std::string_view name);
// Green for a Microsoft account; grey for an offline name and for no account.
ui::Color account_status_colour(const AccountEntry* account);
// Whether the page guide's current step belongs to the control labelled `label`.
bool guide_marks(const App& app, std::string_view label);

ui::Element view_title_bar(const App& app, float width, Clock::Instant now);
// Minimize, maximize and close.
ui::Element title_bar_icons();
// The content under a drag strip with the window buttons and the window's top layers.
ui::Element title_bar_overlay(const App& app, ui::Element content);
// A strip that moves the window when pressed.
ui::Element drag_area(ui::Element content);

}  // namespace tarvik::app
