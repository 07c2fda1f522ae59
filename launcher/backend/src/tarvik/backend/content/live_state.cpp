#include "tarvik/backend/content/live_state.h"

#include <fcntl.h>

#include "tarvik/backend/content/content_download.h"
#include "tarvik/backend/profiles/profile_dir.h"
#include "tarvik/platform/storage.h"

namespace tarvik::content {

namespace fs = std::filesystem;

namespace {

constexpr std::size_t kMaxAfterCloseBytes = 4 * 1024 * 1024;

Json field_or_null(const Json& entry, const char* field) {
  if (!entry.is_object()) return nullptr;
  auto body = entry.find("body");
  if (body == entry.end() || !body->is_object()) return nullptr;
  auto it = body->find(field);
  return it != body->end() ? *it : Json(nullptr);
}

bool keeps_waiting(std::string_view rule_kind, const char* field, std::string_view kind, const Json& body,
                   const Json& entry) {
  if (kind != rule_kind) return true;
  auto entry_kind = entry.is_object() ? entry.find("kind") : entry.end();
  if (entry_kind == entry.end() || !entry_kind->is_string() || entry_kind->get<std::string>() != kind) return true;
  Json mine = body.is_object() && body.contains(field) ? body[field] : Json(nullptr);
  return !json_values_equal(field_or_null(entry, field), mine);
}

}  // namespace

Result<fs::path> live_state_path(const BackendState& state, std::string_view profile_id) {
  auto profile = resolve_profile_dir(state.home, profile_id);
  if (!profile) return profile.failure();
  fs::path live = *profile / "tarvik" / "live";
  if (!check_storage_target(live, TargetKind::Folder)) return fail(document_unreadable_error());
  return live / "after-close.json";
}

std::vector<Json> read_after_close_file(const fs::path& path) {
  auto fd = open_no_follow(path, O_RDONLY | O_CLOEXEC);
  if (!fd) return {};
  auto bytes = read_up_to(fd->get(), kMaxAfterCloseBytes + 1);
  if (!bytes || bytes->size() > kMaxAfterCloseBytes) return {};
  auto parsed = parse_json(*bytes);
  if (!parsed || !parsed->is_array()) return {};
  return std::vector<Json>(parsed->begin(), parsed->end());
}

bool keeps_waiting_install(std::string_view kind, const Json& body, const Json& entry) {
  return keeps_waiting("install", "filename", kind, body, entry);
}

bool keeps_waiting_switch(std::string_view kind, const Json& body, const Json& entry) {
  return keeps_waiting("switch", "file", kind, body, entry);
}

Json read_change_message(const Json& result, std::string_view fallback) {
  if (auto message = json_text(result, "message"); message && !message->empty()) return *message;
  return std::string(fallback);
}

std::optional<std::string> find_free_file_name(const fs::path& folder, std::string_view name) {
  std::string stem(name);
  std::string ext;
  if (auto dot = name.rfind('.'); dot != std::string_view::npos) {
    stem = std::string(name.substr(0, dot));
    ext = std::string(name.substr(dot));
  }
  for (int i = 2; i <= 999; ++i) {
    std::string candidate = stem + " (" + std::to_string(i) + ")" + ext;
    if (!entry_exists(folder / candidate) && !entry_exists(folder / (candidate + ".disabled"))) return candidate;
  }
  return std::nullopt;
}

Result<Json> read_after_close_changes(const BackendState& state, std::string_view profile_id) {
  auto path = live_state_path(state, profile_id);
  if (!path) return path.failure();
  auto entries = read_after_close_file(*path);
  Json files = Json::array();
  for (const auto& e : entries) {
    Json f = field_or_null(e, "filename");
    if (f.is_string()) files.push_back(f);
  }
  return Json{{"files", std::move(files)}, {"waiting", entries.size()}};
}

}  // namespace tarvik::content
