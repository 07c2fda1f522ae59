#include "replies/handler_utils.h"

#include <filesystem>

#include "i18n/translation.h"
#include "replies/lenient.h"
#include "tarvik/text.h"

namespace tarvik::app {

namespace {

// A variable that is absent or not valid UTF-8 counts as unset.
std::optional<std::string> tour_variable(const Environment& env, std::string_view name) {
  auto value = env.get(name);
  if (!value || !is_valid_utf8(*value)) return std::nullopt;
  return value;
}

}  // namespace

bool tour_scene_skipped(std::string_view scene_name, const Environment& env) {
  auto only = tour_variable(env, "TARVIK_TOUR_ONLY");
  if (!only) return false;
  for (const std::string& item : split(*only, ','))
    if (scene_name.starts_with(trim_unicode(item))) return false;
  return true;
}

bool tour_scene_skipped(std::string_view scene_name) { return tour_scene_skipped(scene_name, SystemEnvironment{}); }

bool tour_ends_at_scene(std::string_view scene_name, const Environment& env) {
  auto until = tour_variable(env, "TARVIK_TOUR_UNTIL");
  return until && !until->empty() && *until == scene_name;
}

bool tour_ends_at_scene(std::string_view scene_name) { return tour_ends_at_scene(scene_name, SystemEnvironment{}); }

bool tour_look_is_light(const Environment& env) { return tour_variable(env, "TARVIK_TOUR_LOOK") == "light"; }

bool tour_look_is_light() { return tour_look_is_light(SystemEnvironment{}); }

std::optional<std::string> keep_unless_in_set(std::optional<std::string> text, const std::set<std::string>& set,
                                              std::string_view key) {
  if (set.contains(std::string(key))) return std::nullopt;
  return text;
}

std::optional<std::string> keep_known_profile_id(std::optional<std::string> id,
                                                 const std::vector<ProfileEntry>& profiles) {
  if (!id) return std::nullopt;
  for (const ProfileEntry& p : profiles)
    if (p.id == *id) return id;
  return std::nullopt;
}

std::optional<std::string> keep_existing_path(std::optional<std::string> path) {
  if (!path) return std::nullopt;
  std::error_code ec;
  auto status = std::filesystem::status(*path, ec);
  if (ec || !std::filesystem::exists(status)) return std::nullopt;
  return path;
}

std::string profile_import_failed_text(const std::optional<std::string>& profile_name) {
  if (profile_name)
    return format_placeholders(translated_default("{profile} didn't import"), {{"profile", *profile_name}});
  return translated_default("A profile didn't import");
}

}  // namespace tarvik::app
