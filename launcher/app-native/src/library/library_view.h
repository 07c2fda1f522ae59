#pragma once
// The Library page: header, the toolbar with search, sort, filters and the Grid/List
// switch, and the visible profiles as cards under collapsible group headings. Built
// from the application state on every view; it changes nothing.
#include <cstdint>
#include <filesystem>
#include <optional>
#include <set>
#include <string>

#include "app/app.h"
#include "library/library_model.h"
#include "tarvik/ui/widget.h"

namespace tarvik::app {

// What the page reads beside `App::library`, `profiles` and `settings`.
struct LibraryInputs {
  PageWidth width;
  std::set<std::string> tarvik_versions;
  std::optional<std::filesystem::path> backend_home;  // where profile folders hold icon.png
  std::filesystem::path user_data;                    // where the profiles' own banners are
  std::optional<std::size_t> active_profile;
  bool new_profile_open = false;
};
LibraryInputs library_inputs(const App& app);

ui::Element view_library_page(const App& app, const LibraryInputs& in);

ui::Element view_profile_card(const App& app, const ProfileEntry& entry, const LibraryInputs& in);
// A group's heading; no name for the profiles in no group.
ui::Element view_group_header(const App& app, const std::optional<std::string>& group, std::uint64_t count);
// The pick button, wash and check box laid over a card (row layout off) or a row.
ui::Element profile_selection_overlay(const App& app, const std::string& id, ui::Element content, float radius,
                                      bool row_layout);

// The icon.png of a profile folder under the back end's home, for a canonical id only.
std::optional<std::filesystem::path> profile_icon_path(const std::optional<std::filesystem::path>& home,
                                                       std::string_view profile_id);

}  // namespace tarvik::app
