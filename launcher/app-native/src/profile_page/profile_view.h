#pragma once
// The page of one profile: the header with the back link, the version badges, the five
// actions and Play; the title; the tab line; and the chosen tab's content with its
// entrance. The measures of the header and the tab line are estimated from character
// counts, never measured, so the page lays out the same on every machine.
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "app/app.h"
#include "tarvik/ui/widget.h"

namespace tarvik::app {

// "1.21.1 · Fabric": the game version and the loader with a capital first letter.
std::string profile_version_line(const std::string& game_version, const std::string& loader);
// The name of the update the game version belongs to; none for versions without one.
std::optional<std::string> profile_update_name(const std::string& game_version);

struct HeaderFit {
  bool text_actions = false;  // the five actions fit as text buttons
  bool update_name = false;   // the update badge is shown
};
HeaderFit profile_header_fit(const std::string& version_line, const std::optional<std::string>& update_name,
                             float page_width);

// Windows below this height get the smaller title and tighter spacing.
inline constexpr float kShortWindowHeight = 760;
float profile_title_size(float window_height);
// The title's face: the pixel face unless the language is one it does not cover.
std::string profile_title_family();

struct ProfileTabEntry {
  std::string label;
  bool selected = false;
  ui::Message message;
};
// The tab line's entries, in order, with their counts.
std::vector<ProfileTabEntry> profile_tab_entries(const ProfilePageState& page);

// The entrance of the tab content: its progress (1 when settled) and where it comes from.
struct TabEntrance {
  float t = 1;
  float dx = 0;
  float dy = 0;
};
TabEntrance profile_tab_entrance(const ProfilePageState& page, Clock::Instant now);

// The content below the tab line for the page's tab. `settings_view` and `logs_view` are
// the views other modules build for those tabs; without one the tab shows "Loading…".
struct ProfileTabContext {
  const App& app;
  const ProfilePageState& page;
  ui::Element browse_switch;
  bool short_window = false;
  float page_width = 0;
  std::optional<ui::Element> settings_view;
  std::optional<ui::Element> logs_view;
};
ui::Element view_profile_tab(ProfileTabContext context);

// The Java block of the Settings tab.
ui::Element view_java_choice(const ProfilePageState& page);

// The whole page, drawn from the open page in `app` within `space`.
ui::Element view_profile_page(const App& app, const ProfilePageState& page, ui::Size space);

// ---- Views of other modules the page places (page_stubs.cpp until they are written).
ui::Element view_mods_tab(const App& app, const ProfilePageState& page, ui::Element browse_switch, float width);
ui::Element view_profile_browser(const App& app, const ProfilePageState& page, ui::Element browse_switch);
ui::Element view_profile_worlds(const App& app, const ProfilePageState& page);
ui::Element view_profile_data_packs(const App& app, const ProfilePageState& page);
ui::Element view_profile_screenshots(const App& app, const ProfilePageState& page);
ui::Element view_profile_files(const App& app, const ProfilePageState& page);
std::optional<ui::Element> view_profile_settings(const App& app, const ProfilePageState& page);
std::optional<ui::Element> view_profile_logs(const App& app, const ProfilePageState& page);
std::optional<ui::Element> view_pack_panel(const App& app, const ProfilePageState& page);
std::optional<ui::Element> view_bad_mod_banner(const App& app, const ProfilePageState& page);

}  // namespace tarvik::app
