#include "library/library_model.h"

#include <algorithm>

#include "i18n/translation.h"
#include "library/library_groups.h"
#include "tarvik/text.h"
#include "text/case_mapping.h"
#include "text/status_texts.h"

namespace tarvik::app {
namespace {

bool in_group(const std::optional<std::string>& group, const std::string& filter) {
  if (!group) return false;
  if (*group == filter) return true;
  return group->size() > filter.size() && group->starts_with(filter) && (*group)[filter.size()] == '/';
}

float chars(std::string_view text) { return static_cast<float>(utf8_decode_lossy(text).size()); }

// The estimate of a label of 13-px text: characters x 13 x 0.56.
float estimate13(std::string_view text) { return chars(text) * 13.0f * 0.56f; }

// A pick list's estimate: 44 and its widest label.
float pick_list_width(const std::vector<std::string>& labels) {
  float widest = 0;
  for (const std::string& label : labels) widest = std::max(widest, estimate13(label));
  return 44 + widest;
}

}  // namespace

std::vector<const ProfileEntry*> visible_profiles(const std::vector<ProfileEntry>& profiles,
                                                  const LibraryState& library,
                                                  const std::set<std::string>& tarvik_versions,
                                                  const Json& settings) {
  const std::string query = lower_case(library.search);
  std::vector<const ProfileEntry*> out;
  for (const ProfileEntry& p : profiles) {
    if (!query.empty() && lower_case(p.name).find(query) == std::string::npos &&
        p.game_version.find(query) == std::string::npos)
      continue;
    if (library.loader_filter && p.loader != *library.loader_filter) continue;
    if (library.version_filter && p.game_version != *library.version_filter) continue;
    if (library.tarvik_filter != TarvikFilter::Any &&
        tarvik_versions.contains(p.game_version) != (library.tarvik_filter == TarvikFilter::With))
      continue;
    if (library.group_filter && !in_group(ui_profile_group(settings, p.id), *library.group_filter)) continue;
    out.push_back(&p);
  }
  if (out.size() < 2) return out;
  const std::string sort = current_sort_key(library);
  if (sort == kSortMostPlayed) {
    std::stable_sort(out.begin(), out.end(),
                     [](const ProfileEntry* a, const ProfileEntry* b) { return a->play_millis > b->play_millis; });
  } else if (sort == kSortName) {
    std::vector<std::pair<std::string, const ProfileEntry*>> keyed;
    keyed.reserve(out.size());
    for (const ProfileEntry* p : out) keyed.emplace_back(lower_case(p->name), p);
    std::stable_sort(keyed.begin(), keyed.end(), [](const auto& a, const auto& b) { return a.first < b.first; });
    for (std::size_t i = 0; i < out.size(); ++i) out[i] = keyed[i].second;
  }
  return out;
}

std::vector<ProfileGroupBucket> group_buckets(const std::vector<ProfileEntry>& profiles,
                                              const std::vector<const ProfileEntry*>& visible,
                                              const Json& settings) {
  std::vector<ProfileGroupBucket> named;
  std::vector<std::size_t> ungrouped;
  for (const ProfileEntry* p : visible) {
    auto at = std::find_if(profiles.begin(), profiles.end(), [&](const ProfileEntry& e) { return e.id == p->id; });
    if (at == profiles.end()) continue;
    const auto index = static_cast<std::size_t>(at - profiles.begin());
    auto group = ui_profile_group(settings, p->id);
    if (!group) {
      ungrouped.push_back(index);
      continue;
    }
    auto bucket = std::find_if(named.begin(), named.end(), [&](const ProfileGroupBucket& b) { return b.name == group; });
    if (bucket == named.end()) named.push_back({std::move(group), {index}});
    else bucket->members.push_back(index);
  }
  if (named.empty()) return {ProfileGroupBucket{std::nullopt, std::move(ungrouped)}};
  std::vector<std::string> names;
  for (const ProfileGroupBucket& b : named) names.push_back(*b.name);
  for (const std::string& name : library_group_paths(names)) {
    bool known = std::any_of(named.begin(), named.end(), [&](const ProfileGroupBucket& b) { return *b.name == name; });
    if (!known) named.push_back({name, {}});
  }
  std::vector<std::pair<std::string, ProfileGroupBucket>> keyed;
  for (ProfileGroupBucket& b : named) keyed.emplace_back(lower_case(*b.name), std::move(b));
  std::stable_sort(keyed.begin(), keyed.end(), [](const auto& a, const auto& b) { return a.first < b.first; });
  std::vector<ProfileGroupBucket> out;
  for (auto& [key, b] : keyed) out.push_back(std::move(b));
  if (!ungrouped.empty()) out.push_back({std::nullopt, std::move(ungrouped)});
  return out;
}

bool has_named_bucket(const std::vector<ProfileGroupBucket>& buckets) {
  return std::any_of(buckets.begin(), buckets.end(), [](const ProfileGroupBucket& b) { return b.name.has_value(); });
}

std::size_t grid_columns(float width) {
  const float columns = (width + 12) / 332;
  if (!(columns >= 1)) return 1;
  return std::min<std::size_t>(4, static_cast<std::size_t>(columns));
}

bool library_list_view(const Json& settings) {
  if (!settings.is_object()) return false;
  auto ui = settings.find("ui");
  if (ui == settings.end() || !ui->is_object()) return false;
  auto view = ui->find("library.view");
  return view != ui->end() && view->is_string() && view->get_ref<const std::string&>() == "list";
}

const std::vector<std::string>& sort_keys() {
  static const std::vector<std::string> keys{kSortRecent, kSortName, kSortMostPlayed};
  return keys;
}

std::string current_sort_key(const LibraryState& library) {
  if (library.sort) {
    for (const std::string& key : sort_keys())
      if (*library.sort == key) return key;
  }
  return kSortRecent;
}

std::vector<std::string> collect_group_names(const std::vector<ProfileEntry>& profiles, const Json& settings) {
  std::vector<std::string> out;
  for (const ProfileEntry& p : profiles)
    if (auto group = ui_profile_group(settings, p.id)) out.push_back(std::move(*group));
  return out;
}

std::vector<FilterOption> loader_options(const std::vector<ProfileEntry>& profiles) {
  std::vector<std::string> loaders;
  for (const ProfileEntry& p : profiles)
    if (!p.loader.empty()) loaders.push_back(p.loader);
  std::sort(loaders.begin(), loaders.end());
  loaders.erase(std::unique(loaders.begin(), loaders.end()), loaders.end());
  std::vector<FilterOption> out{{std::nullopt, translate_to_string("Any loader")}};
  for (std::string& loader : loaders) {
    std::string label = capitalize_first(loader);
    out.push_back({std::move(loader), std::move(label)});
  }
  return out;
}

std::vector<FilterOption> version_options(const std::vector<ProfileEntry>& profiles) {
  std::vector<std::string> versions;
  for (const ProfileEntry& p : profiles) versions.push_back(p.game_version);
  std::stable_sort(versions.begin(), versions.end(),
                   [](const std::string& a, const std::string& b) { return compare_game_versions(a, b) > 0; });
  versions.erase(std::unique(versions.begin(), versions.end()), versions.end());
  std::vector<FilterOption> out{{std::nullopt, translate_to_string("Any version")}};
  for (std::string& version : versions) {
    std::string label = "Minecraft " + version;
    out.push_back({std::move(version), std::move(label)});
  }
  return out;
}

std::vector<FilterOption> tarvik_options() {
  return {{std::nullopt, translate_to_string("Tarvik: any")},
          {std::string("yes"), translate_to_string("With Tarvik")},
          {std::string("no"), translate_to_string("Without Tarvik")}};
}

std::string group_display_name(std::string_view path) {
  std::string out;
  for (char c : path) {
    if (c == '/') out += " \u203A ";
    else out += c;
  }
  return out;
}

std::vector<FilterOption> group_options(const std::vector<std::string>& collected) {
  if (collected.empty()) return {};
  std::vector<FilterOption> out{{std::nullopt, translate_to_string("Any group")}};
  for (std::string& path : library_group_paths(collected)) {
    std::string label = group_display_name(path);
    out.push_back({std::move(path), std::move(label)});
  }
  return out;
}

float intro_stagger_progress(std::optional<double> seconds, std::uint64_t index) {
  if (!seconds) return 0;
  const double t = std::max(0.0, *seconds);
  const double s = (t - static_cast<double>(std::min<std::uint64_t>(index, 5)) * 0.04) / 0.32;
  return static_cast<float>(std::clamp(s, 0.0, 1.0));
}

ui::Size actions_menu_needed_size(const std::vector<std::string>& labels) {
  float widest = 0;
  for (const std::string& label : labels) {
    float w = 0;
    for (char32_t c : utf8_decode_lossy(label)) w += c >= 0x0400 && c <= 0x04FF ? 0.56f : 0.5f;
    widest = std::max(widest, w * 12);
  }
  return {widest + 21 + 20 + 8, static_cast<float>(labels.size()) * 19.6f + 8};
}

float PageWidth::available() const {
  const float w = window_width <= 0 ? 1280.0f : window_width / scale;
  return w - (friends_panel ? 320.0f : 0.0f) - side_panel - 80;
}

bool header_fits_one_row(const PageWidth& width) {
  constexpr float kPer = 14.0f * 0.56f;
  float buttons = 32;  // the four gaps of 8
  for (const char* quiet : {"Modpacks", "Import code", "Import", "Restore"})
    buttons += chars(translate(quiet)) * kPer + 32;
  buttons += chars(translate("New profile")) * kPer + 24 + 36;
  return width.available() - buttons >= 300;
}

bool toolbar_fits_one_row(const PageWidth& width, const std::vector<ProfileEntry>& profiles,
                          const std::vector<std::string>& collected_groups) {
  std::vector<std::string> sort_labels;
  for (const std::string& key : sort_keys()) sort_labels.emplace_back(translate(key));
  const float select = estimate13(translate("Select")) + 44;
  const float switcher = estimate13(translate("Grid")) + estimate13(translate("List")) + 96;

  std::vector<std::string> loaders{std::string(translate("Any loader"))};
  std::vector<std::string> versions{std::string(translate("Any version"))};
  for (const ProfileEntry& p : profiles) {
    loaders.push_back(capitalize_first(p.loader));
    versions.push_back("Minecraft " + p.game_version);
  }
  std::vector<std::string> tarvik;
  for (const FilterOption& o : tarvik_options()) tarvik.push_back(o.label);
  std::vector<float> filters{pick_list_width(loaders), pick_list_width(versions), pick_list_width(tarvik)};
  if (!collected_groups.empty()) {
    std::vector<std::string> groups{std::string(translate("Any group"))};
    groups.insert(groups.end(), collected_groups.begin(), collected_groups.end());
    filters.push_back(pick_list_width(groups));
  }
  float filter_sum = 8.0f * static_cast<float>(filters.size() - 1);
  for (float f : filters) filter_sum += f;
  const float needed = select + (pick_list_width(sort_labels) + 280 + filter_sum) + switcher + 64;
  return width.available() >= needed;
}

}  // namespace tarvik::app
