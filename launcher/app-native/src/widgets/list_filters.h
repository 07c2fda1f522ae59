#pragma once
// The filters other views run over their lists: a project's versions for a profile, the
// clip and screenshot thumbnails still to load, and the entries the events page shows.
#include <algorithm>
#include <cstddef>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace tarvik::app {

// Indexes of the versions to list: the picked one first (when it matches, or with
// show-all), then every other matching version in reply order. A version matches when
// its `game_versions` hold the game version and its `loaders` the loader, exactly.
template <class Version>
std::vector<std::size_t> filter_project_versions(const std::vector<Version>& versions, std::string_view game_version,
                                                 std::string_view loader, bool show_all,
                                                 std::optional<std::size_t> picked) {
  const auto matches = [&](const Version& v) {
    if (show_all) return true;
    const auto has = [](const auto& list, std::string_view want) {
      return std::any_of(list.begin(), list.end(), [&](const auto& s) { return std::string_view(s) == want; });
    };
    return has(v.game_versions, game_version) && has(v.loaders, loader);
  };
  std::vector<std::size_t> out;
  const bool picked_first = picked && *picked < versions.size() && matches(versions[*picked]);
  if (picked_first) out.push_back(*picked);
  for (std::size_t i = 0; i < versions.size(); ++i) {
    if (picked_first && i == *picked) continue;
    if (matches(versions[i])) out.push_back(i);
  }
  return out;
}

// Copies of the first `limit` entries whose cache key (`key_of(entry)`) the picture
// cache does not hold yet (`cached(key)`).
template <class Entry, class KeyOf, class Cached>
std::vector<Entry> thumbnails_to_load(const std::vector<Entry>& entries, std::size_t limit, KeyOf key_of,
                                      Cached cached) {
  std::vector<Entry> out;
  for (std::size_t i = 0; i < entries.size() && i < limit; ++i) {
    if (!cached(key_of(entries[i]))) out.push_back(entries[i]);
  }
  return out;
}

// The events page's entries: of the shown ones (`is_shown`) the first max(count, 12)
// that pass, then of all entries the first 3 that pass; repeats are kept.
template <class Entry, class Shown, class Passes>
std::vector<Entry> select_events(const std::vector<Entry>& entries, std::size_t count, Shown is_shown, Passes passes) {
  std::vector<Entry> out;
  const std::size_t first = std::max<std::size_t>(count, 12);
  std::size_t taken = 0;
  for (const Entry& e : entries) {
    if (!is_shown(e)) continue;
    if (taken++ >= first) break;
    if (passes(e)) out.push_back(e);
  }
  for (std::size_t i = 0; i < entries.size() && i < 3; ++i) {
    if (passes(entries[i])) out.push_back(entries[i]);
  }
  return out;
}

}  // namespace tarvik::app
