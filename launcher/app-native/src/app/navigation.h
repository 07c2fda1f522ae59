#pragma once
// The main window's pages with their back and forward history, the interface sound of a
// message, and bringing the main window back to the front.
#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "app/app_task.h"

namespace tarvik::app {

enum class Page : std::uint8_t {
  Home = 0, Library = 1, Settings = 2, Accounts = 3, Profile = 4, Import = 5, Stats = 6,
  Clips = 7, News = 8, Events = 9, Cosmetics = 10, Friends = 11, Modpacks = 12, Textures = 13,
};
inline constexpr std::size_t kBackStackLimit = 30;

// The page's name in usage reports ("home", "library", ...).
std::string_view page_name(Page page);

struct HistoryEntry {
  Page page = Page::Home;
  std::optional<std::string> profile_id;  // only for the profile page
  friend bool operator==(const HistoryEntry&, const HistoryEntry&) = default;
};

struct Navigation {
  std::optional<Page> page;
  std::optional<std::uint8_t> previous_nav_tab;  // title-bar entry of the page that was left
  std::vector<HistoryEntry> back;                // oldest first
  std::vector<HistoryEntry> forward;
  bool navigating_history = false;
  std::uint8_t profile_tab = 0;  // the open profile page's tab
};

struct App;

// Changes the page, records the page left on the back stack (unless a history entry is
// being followed) and empties the forward stack.
void set_page(App& app, Page page);
// Where the window is: the page and, on the profile page, the shown profile; none before
// the first page.
std::optional<HistoryEntry> current_location(const App& app);
// Follows a back or forward entry; a profile that is gone leads to the Library.
AppTask go_to_history_entry(App& app, const HistoryEntry& entry);
// The interface sound a message makes, when it makes one.
std::optional<std::string> message_sound(const App& app, const Message& message);
// Plays the message's sound through the app's sound hook.
void play_message_sound(const App& app, const Message& message);
// Un-minimises the main window and gives it the focus; nothing without a main window.
AppTask restore_main_window(const App& app);
// The reports of page views; none until the reports client is set up.
void set_page_view_reporter(std::function<void(std::string_view screen)> reporter);

}  // namespace tarvik::app
