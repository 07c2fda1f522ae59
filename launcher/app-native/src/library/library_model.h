#pragma once
// What the Library page computes from the application state on every build: the visible
// profiles in display order, their group buckets, the option lists of the sort and filter
// pick lists, and the width rules that put the header and the toolbar on one row or two.
// Pure functions; the view and the benchmark call them.
#include <cstddef>
#include <optional>
#include <set>
#include <string>
#include <string_view>
#include <vector>

#include "app/app.h"
#include "library/library_state.h"

namespace tarvik::app {

// The profiles that pass the search, the loader, version, Tarvik and group filters, in
// the order of the sort (the list's order for "Recent" or no sort).
std::vector<const ProfileEntry*> visible_profiles(const std::vector<ProfileEntry>& profiles,
                                                  const LibraryState& library,
                                                  const std::set<std::string>& tarvik_versions,
                                                  const Json& settings);

// One group of the page body; no name for the profiles in no group.
struct ProfileGroupBucket {
  std::optional<std::string> name;
  std::vector<std::size_t> members;  // indices into the profile list, in display order
};

// The buckets of the visible profiles: named buckets (parents of nested groups included,
// empty when they hold no profile of their own) sorted by lower-cased name, the unnamed
// one last; a single unnamed bucket when no visible profile is in a group.
std::vector<ProfileGroupBucket> group_buckets(const std::vector<ProfileEntry>& profiles,
                                              const std::vector<const ProfileEntry*>& visible,
                                              const Json& settings);
bool has_named_bucket(const std::vector<ProfileGroupBucket>& buckets);

// Columns of the card grid for the width it is given: (width + 12) / 332, 1 to 4.
std::size_t grid_columns(float width);

// "list" stored under "library.view" gives the list view; anything else the grid.
bool library_list_view(const Json& settings);

// The sort keys in pick-list order, and the current one ("Recent" when none matches).
const std::vector<std::string>& sort_keys();
std::string current_sort_key(const LibraryState& library);

// Each profile's group, in profile order; repeats stay.
std::vector<std::string> collect_group_names(const std::vector<ProfileEntry>& profiles, const Json& settings);

// Option lists of the filter pick lists; the first entry of each is the "any" entry.
std::vector<FilterOption> loader_options(const std::vector<ProfileEntry>& profiles);
std::vector<FilterOption> version_options(const std::vector<ProfileEntry>& profiles);
std::vector<FilterOption> tarvik_options();
// Empty when no profile is in a group.
std::vector<FilterOption> group_options(const std::vector<std::string>& collected);
// A group path as shown: "/" becomes " › ".
std::string group_display_name(std::string_view path);

// The entrance slide of the n-th card shown (from 0), 0 to 1, `seconds` after the page
// came in (none: the entrance belongs to another page): cards start 0.04 s apart, from the
// sixth on all together, and each takes 0.32 s.
float intro_stagger_progress(std::optional<double> seconds, std::uint64_t index);

// The room a profile's actions menu needs to show its items as full rows (labels of 12-px
// text estimated from their characters); smaller room gives the icon grid.
ui::Size actions_menu_needed_size(const std::vector<std::string>& labels);

// The width the page has for the header and the toolbar, in logical pixels.
struct PageWidth {
  float window_width = 0;  // physical pixels; 0 or less until reported
  float scale = 1;
  bool friends_panel = false;  // the friends side panel takes 320
  float side_panel = 0;
  float available() const;  // width less the side panels and the page's 80 of margins
};

// Header: one row when the width left beside the five buttons is at least 300.
bool header_fits_one_row(const PageWidth& width);
// Toolbar: one row when the controls' estimated widths fit.
bool toolbar_fits_one_row(const PageWidth& width, const std::vector<ProfileEntry>& profiles,
                          const std::vector<std::string>& collected_groups);

}  // namespace tarvik::app
