#include "library/library_groups.h"

#include <algorithm>
#include <charconv>

#include "tarvik/text.h"
#include "text/case_mapping.h"

namespace tarvik::app {
namespace {

constexpr std::string_view kGroupPrefix = "group.";
constexpr std::string_view kClosedPrefix = "group.closed.";
constexpr std::size_t kLevelLimit = 32;
constexpr std::size_t kLevels = 3;

bool is_control(char32_t c) { return c <= 0x1F || (c >= 0x7F && c <= 0x9F); }

const Json* ui_member(const Json& settings) {
  if (!settings.is_object()) return nullptr;
  auto it = settings.find("ui");
  if (it == settings.end() || !it->is_object()) return nullptr;
  return &*it;
}

std::optional<std::string> trimmed_text(const Json& value) {
  if (!value.is_string()) return std::nullopt;
  std::string text = trim_unicode(value.get_ref<const std::string&>());
  if (text.empty()) return std::nullopt;
  return text;
}

}  // namespace

std::optional<std::string> clean_group_path(std::string_view typed) {
  std::vector<std::string> levels;
  for (const std::string& piece : split(typed, '/')) {
    std::u32string kept;
    for (char32_t c : utf8_decode_lossy(piece)) {
      if (is_control(c)) continue;
      if (kept.size() == kLevelLimit) break;
      kept.push_back(c);
    }
    std::string level = trim_unicode(utf8_encode(kept));
    if (level.empty()) continue;
    levels.push_back(std::move(level));
    if (levels.size() == kLevels) break;
  }
  if (levels.empty()) return std::nullopt;
  std::string path = levels[0];
  for (std::size_t i = 1; i < levels.size(); ++i) path += "/" + levels[i];
  return path;
}

std::vector<std::string> group_path_ancestors(std::string_view path) {
  std::vector<std::string> out;
  for (std::size_t i = 0; i < path.size(); ++i)
    if (path[i] == '/') out.emplace_back(path.substr(0, i));
  return out;
}

std::optional<std::string> ui_profile_group(const Json& settings, std::string_view profile_id) {
  const Json* ui = ui_member(settings);
  if (!ui) return std::nullopt;
  auto it = ui->find(std::string(kGroupPrefix) + std::string(profile_id));
  if (it == ui->end()) return std::nullopt;
  return trimmed_text(*it);
}

bool ui_group_closed(const Json& settings, std::string_view path) {
  const Json* ui = ui_member(settings);
  if (!ui) return false;
  auto it = ui->find(std::string(kClosedPrefix) + std::string(path));
  return it != ui->end() && it->is_string() && it->get_ref<const std::string&>() == "true";
}

bool any_ancestor_group_closed(const Json& settings, std::string_view path) {
  for (const std::string& ancestor : group_path_ancestors(path))
    if (ui_group_closed(settings, ancestor)) return true;
  return false;
}

void sort_group_names(std::vector<std::string>& names) {
  std::vector<std::pair<std::string, std::string>> keyed;
  keyed.reserve(names.size());
  for (std::string& name : names) keyed.emplace_back(lower_case(name), std::move(name));
  std::stable_sort(keyed.begin(), keyed.end(), [](const auto& a, const auto& b) { return a.first < b.first; });
  names.clear();
  for (auto& [key, name] : keyed)
    if (names.empty() || names.back() != name) names.push_back(std::move(name));
}

std::vector<std::string> ui_group_names(const Json& settings) {
  std::vector<std::string> names;
  const Json* ui = ui_member(settings);
  if (!ui) return names;
  std::vector<std::string> keys;
  for (auto it = ui->begin(); it != ui->end(); ++it) keys.push_back(it.key());
  std::sort(keys.begin(), keys.end());  // byte order, whatever order the object keeps
  for (const std::string& key : keys) {
    if (!key.starts_with(kGroupPrefix) || key.starts_with(kClosedPrefix)) continue;
    if (auto name = trimmed_text(ui->at(key))) names.push_back(std::move(*name));
  }
  sort_group_names(names);
  return names;
}

std::vector<std::string> library_group_paths(const std::vector<std::string>& paths) {
  std::vector<std::string> all;
  for (const std::string& path : paths) {
    all.push_back(path);
    for (std::string& ancestor : group_path_ancestors(path)) all.push_back(std::move(ancestor));
  }
  sort_group_names(all);
  return all;
}

std::vector<std::uint32_t> version_numbers(std::string_view version) {
  std::vector<std::uint32_t> out;
  for (std::string_view piece : split(version, '.')) {
    if (piece.starts_with('+')) piece.remove_prefix(1);
    std::uint32_t n = 0;
    auto [end, ec] = std::from_chars(piece.data(), piece.data() + piece.size(), n);
    bool whole = !piece.empty() && ec == std::errc() && end == piece.data() + piece.size();
    out.push_back(whole ? n : 0);
  }
  return out;
}

int compare_game_versions(std::string_view a, std::string_view b) {
  const auto x = version_numbers(a);
  const auto y = version_numbers(b);
  for (std::size_t i = 0; i < x.size() && i < y.size(); ++i)
    if (x[i] != y[i]) return x[i] < y[i] ? -1 : 1;
  if (x.size() == y.size()) return 0;
  return x.size() < y.size() ? -1 : 1;
}

}  // namespace tarvik::app
