#pragma once
// Small answers the message handler asks for while it handles one message: the guided
// tour's environment settings, filters that keep or drop an optional value, and the text
// of a failed profile import. The environment is read afresh on every call.
#include <optional>
#include <set>
#include <string>
#include <string_view>
#include <vector>

#include "app/app.h"
#include "tarvik/platform/known_folders.h"

namespace tarvik::app {

// True when TARVIK_TOUR_ONLY is set and none of its comma-separated, trimmed items is a
// prefix of the scene name (an empty item matches every name).
bool tour_scene_skipped(std::string_view scene_name, const Environment& env);
bool tour_scene_skipped(std::string_view scene_name);
// True when TARVIK_TOUR_UNTIL is set, not empty and exactly the scene's name.
bool tour_ends_at_scene(std::string_view scene_name, const Environment& env);
bool tour_ends_at_scene(std::string_view scene_name);
// True only when TARVIK_TOUR_LOOK is exactly "light".
bool tour_look_is_light(const Environment& env);
bool tour_look_is_light();

// Profiles with a quick-play launch queued, starting, or being stopped.
struct ProfileBusySets {
  std::set<std::string> queued;
  std::set<std::string> starting;
  std::set<std::string> stopping;
};
template <class T>
std::optional<T> keep_if_profile_idle(std::optional<T> candidate, const ProfileBusySets& busy, std::string_view id) {
  const std::string key(id);
  if (busy.queued.contains(key) || busy.starting.contains(key) || busy.stopping.contains(key)) return std::nullopt;
  return candidate;
}
std::optional<std::string> keep_unless_in_set(std::optional<std::string> text, const std::set<std::string>& set,
                                              std::string_view key);
std::optional<std::string> keep_known_profile_id(std::optional<std::string> id,
                                                 const std::vector<ProfileEntry>& profiles);
// The path when it exists (links followed); any file-system error counts as absence.
std::optional<std::string> keep_existing_path(std::optional<std::string> path);

// "{profile} didn't import", or "A profile didn't import" without a name.
std::string profile_import_failed_text(const std::optional<std::string>& profile_name);

}  // namespace tarvik::app
