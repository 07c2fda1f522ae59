#include "app/profile_refresh.h"

#include <algorithm>
#include <cctype>
#include <filesystem>

#include "jobs/app_tasks.h"
#include "tarvik/text.h"
#include "text/formatting.h"

namespace tarvik::app {

AppTask request_instances() { return AppTask::request("GET", "/instances", std::nullopt, AppMsg::InstancesLoaded); }

std::string content_kind_word(std::uint8_t kind) {
  switch (kind) {
    case 1: return "resourcepack";
    case 2: return "shader";
    case 3: return "datapack";
    default: return "mod";
  }
}

AppTask refresh_open_profile(const App& app) {
  if (!app.profile_page || !app.profile_page->folder) return {};
  return packs_load_task(*app.profile_page->folder, app.profile_page->profile_id);
}

void reset_content_view(ProfilePageState& page) {
  page.content.generation += 1;
  page.list_search.clear();
}

UpdateAllState new_update_all_state(std::string profile_id, std::string profile_name,
                                    std::vector<UpdateEntry> entries) {
  auto kind_rank = [](const std::string& kind) { return kind == "mod" ? 0 : kind == "resourcepack" ? 1 : 2; };
  std::stable_sort(entries.begin(), entries.end(), [&](const UpdateEntry& a, const UpdateEntry& b) {
    if (kind_rank(a.kind) != kind_rank(b.kind)) return kind_rank(a.kind) < kind_rank(b.kind);
    if (a.held != b.held) return !a.held;
    return to_lower_unicode(a.name) < to_lower_unicode(b.name);
  });
  UpdateAllState state;
  state.profile_id = std::move(profile_id);
  state.profile_name = std::move(profile_name);
  if (!entries.empty()) state.selected = entries.front().id;
  state.entries = std::move(entries);
  return state;
}

std::optional<std::string> profile_folder_path(const App& app, const std::string& id) {
  if (!app.folders.is_object()) return std::nullopt;
  auto data = json_text(app.folders, "data");
  if (!data || data->empty() || id.size() != 36) return std::nullopt;
  for (char c : id)
    if (!(std::isxdigit(static_cast<unsigned char>(c)) || c == '-')) return std::nullopt;
  return (std::filesystem::path(*data) / "instances" / id).string();
}

}  // namespace tarvik::app
