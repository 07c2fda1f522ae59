#pragma once
// Profile groups and game version numbers as the Library reads them. A profile's group
// is the text under "group.<profile id>" of the settings' `ui` object; a group path has
// up to three levels joined by "/"; "group.closed.<path>" holding the text "true" folds
// a group. Version texts are compared by their dot-separated numbers.
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "tarvik/json_io.h"

namespace tarvik::app {

// The path a typed group name becomes: each "/"-piece loses its control characters,
// keeps its first 32 characters and is trimmed; empty pieces are skipped; at most three
// levels. None when nothing is left.
std::optional<std::string> clean_group_path(std::string_view typed);

// The text before each "/" of the path, shortest first ('a/b/c' gives 'a', 'a/b').
std::vector<std::string> group_path_ancestors(std::string_view path);

// The profile's group, trimmed; none when missing, not a text or blank.
std::optional<std::string> ui_profile_group(const Json& settings, std::string_view profile_id);
// True only when "group.closed.<path>" holds the text "true".
bool ui_group_closed(const Json& settings, std::string_view path);
bool any_ancestor_group_closed(const Json& settings, std::string_view path);

// Every group named by a profile's "group." key, trimmed, in the order of
// `sort_group_names`.
std::vector<std::string> ui_group_names(const Json& settings);
// Every given path and each of its ancestors, in the order of `sort_group_names`.
std::vector<std::string> library_group_paths(const std::vector<std::string>& paths);
// Stable sort by the lower-cased text, then drops each entry equal to the one before it.
void sort_group_names(std::vector<std::string>& names);

// The numbers of a version text split at ".": an optional leading "+" is allowed; a
// piece that is no unsigned 32-bit decimal number gives 0.
std::vector<std::uint32_t> version_numbers(std::string_view version);
// Negative when `a` is older than `b`: the first differing number decides, and a list
// that starts the other is older.
int compare_game_versions(std::string_view a, std::string_view b);

}  // namespace tarvik::app
