#include "tarvik/backend/packs/pack_selection.h"

#include <sys/stat.h>

#include <algorithm>

#include "tarvik/atomic_file.h"
#include "tarvik/backend/content/live_change.h"
#include "tarvik/backend/documents.h"
#include "tarvik/backend/game/options/option_lines.h"
#include "tarvik/backend/game_versions.h"
#include "tarvik/backend/launch/game_table.h"
#include "tarvik/backend/packs/pack_formats.h"
#include "tarvik/backend/packs/pack_listing.h"
#include "tarvik/backend/packs/settings_files.h"
#include "tarvik/backend/profiles/profile_dir.h"
#include "tarvik/backend/profiles/profiles_lock.h"
#include "tarvik/platform/storage.h"
#include "tarvik/text.h"

namespace tarvik::packs {

namespace fs = std::filesystem;

namespace {

Json member_or_null(const Json& object, const char* key) {
  auto it = object.find(key);
  return it == object.end() ? Json(nullptr) : *it;
}

const char* listing_key(std::string_view type) { return type == "shader" ? "shaders" : "resourcePacks"; }

std::optional<Json> listing_entry(const Json& listing, std::string_view type, std::string_view base) {
  auto list = listing.find(listing_key(type));
  if (list == listing.end() || !list->is_array()) return std::nullopt;
  return find_object_by_name(list->get<std::vector<Json>>(), base);
}

// The reason a pack may not be turned on, or nothing.
std::optional<std::string> refusal_reason(std::string_view type, const Json& entry, bool allow_incompatible) {
  if (type == "shader") return json_text(entry, "blocked");
  const std::string status = json_text(entry, "status").value_or("");
  if (status == "needs-repair" || status == "broken") return "needs-repair";
  if (status == "incompatible" && !allow_incompatible) return "incompatible";
  return std::nullopt;
}

Status write_resource_pack_choice(const fs::path& home, const fs::path& profile, const std::string& mc_version,
                                  const std::string& base, bool enabled, const Json& entry) {
  const fs::path path = profile / "options.txt";
  auto text = read_optional_text_file(path, kOptionsFileLimit);
  if (!text) return text.failure();
  SettingsLines file;
  if (*text) {
    file = settings_lines_of(**text);
  } else if (auto world = game_world_version(home, mc_version)) {
    file.lines.push_back("version:" + std::to_string(*world));
  }
  const std::string id = "file/" + base;
  std::vector<std::string> packs = read_option_list(file.lines, "resourcePacks");
  std::vector<std::string> allowed = read_option_list(file.lines, "incompatibleResourcePacks");
  remove_pack_entries(packs, id, base);
  remove_equal_texts(allowed, id);
  if (enabled) {
    if (packs.empty()) packs.push_back("vanilla");
    packs.push_back(id);
    if (json_text(entry, "status") == std::optional<std::string>("incompatible")) allowed.push_back(id);
  }
  set_option_line(file.lines, "resourcePacks", write_text_list_json(packs));
  set_option_line(file.lines, "incompatibleResourcePacks", write_text_list_json(allowed));
  return write_text_lines(path, file.lines, file.crlf);
}

Status write_shader_choice(const fs::path& profile, const std::string& base, bool enabled) {
  const fs::path config = profile / "config";
  if (!check_storage_target(config, TargetKind::Folder)) return fail(document_unreadable());
  std::error_code ec;
  fs::create_directories(config, ec);
  if (ec || !check_storage_target(config, TargetKind::Folder)) return fail(document_unreadable());
  const fs::path path = config / "iris.properties";
  auto text = read_optional_text_file(path, kIrisPropertiesLimit);
  if (!text) return text.failure();
  SettingsLines file = *text ? settings_lines_of(**text) : SettingsLines{};
  if (enabled) {
    set_property(file.lines, "shaderPack", base);
    set_property(file.lines, "enableShaders", "true");
  } else if (read_property(file.lines, "shaderPack") == std::optional<std::string>(base)) {
    set_property(file.lines, "enableShaders", "false");
  }
  return write_text_lines(path, file.lines, file.crlf);
}

}  // namespace

bool is_valid_pack_file_name(std::string_view file) {
  if (file.empty() || file.size() > 240 || file.front() == '.' || file.back() == '.' || file.back() == ' ')
    return false;
  bool valid = true;
  for (char32_t c : utf8_decode_lossy(file, &valid))
    if (c < 32 || (c >= 127 && c <= 159) || std::u32string_view(U"\\/:*?\"<>|").find(c) != std::u32string_view::npos)
      return false;
  return valid;
}

std::vector<std::string> read_option_list(const std::vector<std::string>& lines, std::string_view key) {
  return read_option_array(lines, key).value_or(std::vector<std::string>());
}

void remove_pack_entries(std::vector<std::string>& items, std::string_view a, std::string_view b) {
  std::erase_if(items, [&](const std::string& item) { return item == a || item == b; });
}

Result<Json> set_profile_packs_route(BackendState& state, std::string_view profile_id,
                                     const PackSelectionRequest& request) {
  if (!is_valid_pack_file_name(request.file)) return fail(400, kInvalidPackSelection);
  auto before = read_profile_document(state.home, profile_id);
  if (!before) return before.failure();
  auto lock = lock_profiles(state);
  if (!lock) return lock.failure();
  auto again = read_profile_document(state.home, profile_id);
  if (!again) return again.failure();
  if (!json_values_equal(*before, *again)) return fail(409, kProfileSettingsChanged);
  return apply_pack_selection(state, profile_id, request, *before);
  // The lock guard releases the profiles lock on every way out.
}

Result<Json> apply_pack_selection(BackendState& state, std::string_view profile_id,
                                  const PackSelectionRequest& request, const Json& document) {
  auto profile = resolve_profile_dir(state.home, profile_id);
  if (!profile) return profile.failure();
  if (request.type != "shader" && request.type != "resourcepack") return fail(400, kInvalidPackSelection);
  const fs::path folder = *profile / (request.type == "shader" ? "shaderpacks" : "resourcepacks");
  if (!check_storage_target(folder, TargetKind::Folder)) return fail(document_unreadable());

  const std::string base = strip_disabled_suffix(request.file);
  std::optional<std::string> current;
  struct stat st {};
  for (const std::string& name : {base, base + ".disabled"})
    if (::lstat((folder / name).c_str(), &st) == 0) {
      current = name;
      break;
    }
  if (!current) return fail(404, kPackNotInstalled);
  const fs::path current_path = folder / *current;
  if (!check_storage_target(current_path, S_ISDIR(st.st_mode) ? TargetKind::Folder : TargetKind::File))
    return fail(document_unreadable());

  auto listing = read_profile_packs(state.home, profile_id);
  if (!listing) return listing.failure();
  auto entry = listing_entry(*listing, request.type, base);
  if (!entry) return fail(404, kPackNotInstalled);

  if (request.enabled) {
    if (auto reason = refusal_reason(request.type, *entry, request.allow_incompatible))
      return Json{{"ok", false}, {"reason", *reason}, {"detail", member_or_null(*entry, "reason")}, {"item", *entry}};
    if (*current != base) {
      if (entry_exists(folder / base)) return fail(400, kInvalidPackSelection);
      if (!move_noclobber(current_path, folder / base)) return fail(document_unreadable());
    }
  }

  if (request.live) {
    Json change{{"allowIncompatible", request.allow_incompatible},
                {"enabled", request.enabled},
                {"file", base},
                {"type", request.type}};
    auto answer = content::record_live_change(*profile, std::move(change));
    if (!answer) return answer.failure();
    auto refreshed = read_profile_packs(state.home, profile_id);
    if (!refreshed) return refreshed.failure();
    const Json ok = answer->is_object() ? member_or_null(*answer, "ok") : Json(nullptr);
    const bool accepted = ok.is_boolean() && ok.get<bool>();
    return Json{{"ok", accepted},
                {"live", true},
                {"reason", accepted ? Json(nullptr) : Json("game")},
                {"detail", answer->is_object() ? member_or_null(*answer, "message") : Json(nullptr)},
                {"item", listing_entry(*refreshed, request.type, base).value_or(*entry)},
                {"state", std::move(refreshed).value()}};
  }

  if (request.type == "resourcepack") {
    const std::string mc = document.is_object() ? json_text(document, "mcVersion").value_or("") : "";
    TARVIK_TRY(write_resource_pack_choice(state.home, *profile, mc, base, request.enabled, *entry));
  } else {
    TARVIK_TRY(write_shader_choice(*profile, base, request.enabled));
  }
  auto refreshed = read_profile_packs(state.home, profile_id);
  if (!refreshed) return refreshed.failure();
  auto item = listing_entry(*refreshed, request.type, base);
  const bool ok = item && item->contains("active") && (*item)["active"].is_boolean() &&
                  (*item)["active"].get<bool>() == request.enabled;
  return Json{{"ok", ok}, {"item", item.value_or(Json(nullptr))}, {"state", std::move(refreshed).value()}};
}

Result<Json> serve_pack_selection(RouteCall& call, bool live) {
  PackSelectionRequest request;
  request.type = json_text(call.fields, "type").value_or("");
  request.file = json_text(call.fields, "file").value_or("");
  auto flag = [&](const char* key) {
    auto it = call.fields.find(key);
    return it != call.fields.end() && it->is_boolean() && it->get<bool>();
  };
  request.enabled = flag("enabled");
  request.allow_incompatible = flag("allowIncompatible");
  request.live = live;
  return set_profile_packs_route(call.state, call.id, request);
}

void register_pack_handlers() {
  register_route_handler("read_profile_packs", [](RouteCall& c) { return read_profile_packs(c.state.home, c.id); });
  register_route_handler("set_profile_packs_route", [](RouteCall& c) {
    auto live = c.fields.find("live");
    return serve_pack_selection(c, !(live != c.fields.end() && live->is_boolean() && !live->get<bool>()));
  });
  // A stopped game: the profile stays claimed against a game start while the files change.
  register_route_handler("serve_set_profile_packs", [](RouteCall& c) {
    return guard_profile_change(c.state.running_games, c.id, [&] { return serve_pack_selection(c, false); });
  });
}

}  // namespace tarvik::packs
