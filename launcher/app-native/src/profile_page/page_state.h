#pragma once
// The state of one profile's own page: who it is, the tab and content kind shown, the
// installed list with its search, selection and Recently deleted section, the update
// offers, the tabs' lists and the Java runtime choice. One lives in `App` while a profile
// page is open; opening a profile makes a new one (`new_profile_page_state`).
#include <array>
#include <cstdint>
#include <optional>
#include <set>
#include <string>
#include <vector>

#include "replies/world_records.h"
#include "tarvik/clock.h"
#include "tarvik/json_io.h"
#include "tarvik/ui/renderer.h"

namespace tarvik::app {

// One installed content item of the open profile page.
struct ContentItem {
  enum class LiveState : std::uint8_t { Unknown, Applied, NotApplied };
  std::string file;
  std::string name;  // the display title (`title` of the reply)
  std::string type;  // mod, resourcepack or shader
  bool enabled = true;
  std::string mod_id;  // lower-cased
  std::string version;
  std::string author;
  std::uint64_t added = 0;  // last-write time, ms since 1970
  std::optional<ui::Image> icon;
  std::string pack_note;  // the pack states' short status text, for packs and shaders
  std::string live_note;
  LiveState live_state = LiveState::Unknown;
};

// The content view's caches; they outlive a reset, which advances the generation.
struct ContentView {
  std::array<Json, 3> caches;
  std::uint64_t generation = 0;
};

// One update offer of the last update check.
struct UpdateChoice {
  std::string file;  // the installed file it would replace
  std::string kind = "mod";
  std::string project;
  std::string title;
  std::string from;
  std::string to;
  std::string to_id;  // empty: nothing to install
  Json choices = Json::array();
  bool held = false;
  bool available() const { return !held && !to_id.empty(); }
};

// One item in the profile's bin, as the Recently deleted section lists it.
struct TrashEntry {
  std::string id;
  std::string file;
  std::string title;
  std::string kind;
  std::string folder;  // relative to the profile folder
  std::uint64_t deleted_at = 0;
  std::optional<ui::Image> icon;
};

// One entry of the update list (Update all).
struct UpdateEntry {
  std::string id;
  std::string kind;  // "mod", "resourcepack", ...
  std::string name;
  std::string version;
  bool held = false;
  Json choices;
};

// The tabs of the page; 2 is a second value of Settings that the tab line never sends.
enum class ProfileTab : std::uint8_t {
  Content = 0,
  Worlds = 1,
  SettingsAlt = 2,
  Settings = 3,
  Logs = 4,
  DataPacks = 5,
  Screenshots = 6,
  Files = 7,
};

// The state of the update check of the open profile.
enum class UpdateCheckState : std::uint8_t { Idle = 0, Checking = 1, Checked = 2, Updating = 3, Failed = 4 };

// The installed list's state filter and sort.
enum class ContentStateFilter : std::uint8_t { Everything = 0, TurnedOn = 1, TurnedOff = 2, HasUpdate = 3 };
enum class ContentSort : std::uint8_t { ByName = 0, RecentlyAdded = 1, OnFirst = 2 };

struct ScreenshotEntry {
  std::string path;
  std::string name;
  std::uint64_t modified = 0;
};

struct ProfilePageState {
  // Who the page is of.
  std::string profile_id;
  std::string name;
  std::string game_version;
  std::string loader;
  std::optional<std::string> folder;  // known once GET /instances/{id}/path answered

  // Which tab, kind and view is shown, and the last switch (for the entrance animation).
  std::uint8_t tab = 0;           // ProfileTab
  std::uint8_t content_kind = 0;  // 0 mods, 1 resource packs, 2 shaders, 3 data packs
  bool browse = false;            // tab 0 shows the Modrinth search
  std::vector<Json> browse_results;
  bool browse_loading = false;
  std::uint8_t previous_view = 0;  // the view index (tab-line position) left at the last switch
  std::optional<Clock::Instant> view_changed_at;

  // The installed list.
  std::vector<ContentItem> items;
  ContentView content;
  std::string list_search;        // at most 60 characters
  std::uint8_t status_filter = 0;  // ContentStateFilter
  std::uint8_t list_sort = 0;      // ContentSort
  std::set<std::string> selection;  // selected file names, each at most once
  bool list_busy = false;
  bool deleted_shown = false;
  std::vector<TrashEntry> deleted_items;
  std::vector<UpdateChoice> mod_updates;
  std::uint8_t update_state = 0;  // UpdateCheckState

  // The other tabs' lists.
  std::vector<WorldEntry> worlds;
  std::optional<std::string> world_to_delete;  // waits for the player's confirmation
  std::vector<ScreenshotEntry> screenshots;
  bool screenshots_loaded = false;
  std::optional<std::string> preview_picture;

  // The Java runtime choice of the Settings tab, as the last good reply gave it, and the
  // folder field's text.
  std::string java_mode;  // "auto", "bundled" or "custom"; empty until the first reply
  std::uint64_t java_required_version = 21;
  std::string java_folder;
  std::string java_note;
  bool java_note_is_problem = false;
  std::string java_folder_input;
};

// The name the window's page functions use for the same record.
using ProfilePage = ProfilePageState;

// A fresh page of a profile: nothing of an earlier page remains.
ProfilePageState new_profile_page_state(std::string profile_id, std::string name, std::string game_version,
                                        std::string loader);

}  // namespace tarvik::app
