#include "tarvik/backend/content/updates.h"

#include <fcntl.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>

#include "tarvik/atomic_file.h"
#include "tarvik/backend/content/install.h"
#include "tarvik/backend/profiles/profile_dir.h"
#include "tarvik/backend/profiles/profile_files.h"
#include "tarvik/backend/profiles/profiles_lock.h"
#include "tarvik/backend/route_handlers.h"
#include "tarvik/clock.h"
#include "tarvik/platform/storage.h"
#include "tarvik/text.h"

namespace tarvik::content {

namespace fs = std::filesystem;

namespace {

BackendError invalid_request() { return backend_error(400, kInvalidUpdateRequest); }

struct KindRow {
  const char* kind;
  const char* folder;
  const char* ending;
};
constexpr KindRow kKinds[] = {
    {"mod", "mods", ".jar"}, {"resourcepack", "resourcepacks", ".zip"}, {"shader", "shaderpacks", ".zip"}};

const KindRow* kind_row(std::string_view kind) {
  for (const auto& row : kKinds)
    if (kind == row.kind) return &row;
  return nullptr;
}

std::string loader_for(std::string_view kind, std::string_view game_version) {
  if (kind == "mod") return is_legacy_game_version(game_version) ? "ornithe" : "fabric";
  if (kind == "resourcepack") return "minecraft";
  return "iris";
}

Json member_or_null(const Json& obj, const char* key) {
  if (!obj.is_object()) return nullptr;
  auto it = obj.find(key);
  return it != obj.end() ? *it : Json(nullptr);
}

bool array_has_text(const Json& obj, const char* key, std::string_view value) {
  if (!obj.is_object()) return false;
  auto it = obj.find(key);
  if (it == obj.end() || !it->is_array()) return false;
  for (const auto& e : *it)
    if (e.is_string() && e.get_ref<const std::string&>() == value) return true;
  return false;
}

std::set<std::string> performance_set(const fs::path& profile_dir) {
  std::set<std::string> out;
  auto doc = read_json_document(profile_dir / "tarvik-performance-mods.json");
  if (!doc || !doc->is_object()) return out;
  auto installed = doc->find("installed");
  if (installed == doc->end() || !installed->is_object()) return out;
  for (const auto& [key, value] : installed->items())
    if (value.is_string()) out.insert(to_lower_ascii(value.get<std::string>()));
  return out;
}

struct Candidate {
  std::string file;
  std::string kind;
  std::string digest;
};

bool is_link_or_folder(const fs::directory_entry& entry) {
  std::error_code ec;
  auto st = entry.symlink_status(ec);
  return ec || fs::is_symlink(st) || fs::is_directory(st);
}

Status write_holds(const fs::path& profile_dir, const std::set<std::string>& holds) {
  fs::path folder = profile_dir / "tarvik";
  std::error_code ec;
  fs::create_directories(folder, ec);
  fs::path file = folder / "update-holds.json";
  if (ec || !check_storage_target(folder, TargetKind::Folder) || !check_storage_target(file, TargetKind::File))
    return fail(document_unreadable_error());
  Json list = Json::array();
  for (const auto& h : holds) list.push_back(h);
  std::string text = to_compact(list);
  fs::path tmp = folder / "update-holds.json.tmp";
  auto fd = open_no_follow(tmp, O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC);
  if (!fd) return fail(document_unreadable_error());
  const char* p = text.data();
  std::size_t left = text.size();
  while (left > 0) {
    ssize_t w = ::write(fd->get(), p, left);
    if (w < 0 && errno == EINTR) continue;
    if (w < 0) return fail(document_unreadable_error());
    p += w;
    left -= static_cast<std::size_t>(w);
  }
  if (::fsync(fd->get()) != 0) return fail(document_unreadable_error());
  fd->reset();
  if (::rename(tmp.c_str(), file.c_str()) != 0) return fail(document_unreadable_error());
  return {};
}

// The pack list of the profile as the pack routes answer it; empty when they cannot.
Json read_pack_listing(BackendState& state, std::string_view profile_id, const fs::path& profile_dir) {
  Json empty_body = Json::object();
  Json empty_query = Json::object();
  RouteCall call{state, empty_body, empty_query, std::string(profile_id), {}, profile_dir, Json::object(), "GET"};
  auto r = call_route_handler("read_profile_packs", call);
  return r.ok() && r->is_object() ? r.value() : Json::object();
}

void select_pack(BackendState& state, std::string_view profile_id, const fs::path& profile_dir,
                 const std::string& kind, const std::string& file) {
  Json body{{"type", kind}, {"file", file}, {"enabled", true}, {"allowIncompatible", false}};
  Json empty_query = Json::object();
  RouteCall call{state, body, empty_query, std::string(profile_id), {}, profile_dir, Json::object(), "POST"};
  call.fields = Json{{"type", kind}, {"file", file}, {"enabled", true}, {"allowIncompatible", false}, {"live", false}};
  (void)call_route_handler("set_profile_packs_route", call);
}

enum class RequestForm { All, Items, Files };

struct UpdateRequest {
  RequestForm form = RequestForm::All;
  std::vector<std::pair<std::string, std::string>> pairs;  // items: (file, version)
  std::optional<std::set<std::string>> filter;
};

Result<UpdateRequest> read_update_request(const Json& body) {
  if (!body.is_object()) return fail(invalid_request());
  UpdateRequest req;
  if (auto all = body.find("all"); all != body.end() && all->is_boolean() && all->get<bool>()) return req;
  if (auto items = body.find("items"); items != body.end() && items->is_array()) {
    req.form = RequestForm::Items;
    req.filter.emplace();
    for (const auto& e : *items) {
      auto file = json_text(e, "file");
      auto version = json_text(e, "version");
      if (!e.is_object() || !file || !version) return fail(invalid_request());
      req.pairs.emplace_back(*file, *version);
      req.filter->insert(*file);
    }
    return req;
  }
  if (auto files = body.find("files"); files != body.end() && files->is_array()) {
    req.form = RequestForm::Files;
    req.filter.emplace();
    for (const auto& e : *files)
      if (e.is_string()) req.filter->insert(e.get<std::string>());
    return req;
  }
  return fail(invalid_request());
}

}  // namespace

Result<ModUpdateScan> scan_mod_updates(const BackendState& state, std::string_view profile_id,
                                       ModrinthContentClient& client,
                                       const std::optional<std::set<std::string>>& filter) {
  auto profile = resolve_profile_dir(state.home, profile_id);
  if (!profile) return profile.failure();
  auto doc = read_profile_document(state.home, profile_id);
  if (!doc) return doc.failure();
  auto game = json_text(*doc, "mcVersion");
  if (!doc->is_object() || !game) return fail(invalid_request());
  const std::set<std::string> performance = performance_set(*profile);

  std::vector<Candidate> candidates;
  for (const auto& row : kKinds) {
    fs::path folder = *profile / row.folder;
    std::error_code ec;
    if (!fs::is_directory(fs::status(folder, ec)) || ec) continue;
    if (!check_storage_target(folder, TargetKind::Folder)) return fail(document_unreadable_error());
    DirWalk walk(folder);
    while (auto entry = walk.next()) {
      std::string name = utf8_lossy(entry->path().filename().string());
      std::string stem = name;
      while (ends_with(stem, ".disabled")) stem.resize(stem.size() - 9);
      std::string lower = to_lower_ascii(stem);
      if (!ends_with(lower, row.ending) || starts_with(lower, "tarvik") || is_client_mod_name(lower) ||
          starts_with(lower, "fabric-api-") || starts_with(lower, "osl-") ||
          starts_with(lower, "ornithe-standard-libraries-") || performance.count(lower) || is_link_or_folder(*entry) ||
          (filter && !filter->count(name)))
        continue;
      if (!check_storage_target(entry->path(), TargetKind::File)) return fail(document_unreadable_error());
      auto digest = file_sha512_hex(entry->path());
      if (!digest) return digest.failure();
      candidates.push_back(Candidate{name, row.kind, *digest});
    }
  }

  ModUpdateScan scan;
  scan.files_hashed = candidates.size();
  if (candidates.empty()) return scan;
  std::vector<std::string> digests;
  for (const auto& c : candidates) digests.push_back(c.digest);
  auto found = lookup_version_files(client, digests);
  if (!found) return found.failure();

  for (const auto& c : candidates) {
    auto it = found->find(c.digest);
    if (it == found->end() || !it->second.is_object()) continue;
    const Json& installed = it->second;
    auto project = json_text(installed, "project_id");
    if (!project) continue;
    const std::string loader = loader_for(c.kind, *game);
    auto versions = cached_project_versions(client, *project, *game, loader);
    if (!versions) return versions.failure();
    if (!*versions) continue;
    std::vector<Json> fitting;
    for (const auto& v : **versions)
      if (v.is_object() && array_has_text(v, "game_versions", *game) && array_has_text(v, "loaders", loader))
        fitting.push_back(v);
    auto newer = newer_versions_newest_first(fitting, installed);
    if (newer.size() > kMaxNewerVersions) newer.resize(kMaxNewerVersions);
    if (newer.empty()) continue;
    ModUpdateItem item{c.file, c.kind, installed, {}, std::nullopt};
    for (const Json* v : newer) item.newer.push_back(*v);
    for (const auto& v : item.newer)
      if (json_text(v, "version_type") == std::optional<std::string>("release")) {
        item.recommended = v;
        break;
      }
    if (!item.recommended && json_text(installed, "version_type") != std::optional<std::string>("release"))
      item.recommended = item.newer.front();
    scan.items.push_back(std::move(item));
  }
  return scan;
}

std::set<std::string> read_update_holds(const fs::path& profile_dir) {
  std::set<std::string> holds;
  auto fd = open_no_follow(profile_dir / "tarvik" / "update-holds.json", O_RDONLY | O_CLOEXEC);
  if (!fd) return holds;
  auto bytes = read_up_to(fd->get(), kMaxSmallDocumentBytes + 1);
  if (!bytes || bytes->size() > kMaxSmallDocumentBytes) return holds;
  auto parsed = parse_json(*bytes);
  if (!parsed || !parsed->is_array()) return holds;
  for (const auto& e : *parsed)
    if (e.is_string() && is_modrinth_id(e.get_ref<const std::string&>())) holds.insert(e.get<std::string>());
  return holds;
}

Result<Json> save_update_holds(const BackendState& state, std::string_view profile_id, const Json& body) {
  auto project = json_text(body, "project");
  auto held = body.is_object() ? body.find("held") : body.end();
  if (!body.is_object() || !project || !is_modrinth_id(*project) || held == body.end() || !held->is_boolean())
    return fail(invalid_request());
  auto profile = resolve_profile_dir(state.home, profile_id);
  if (!profile) return profile.failure();
  // Two saves of one profile run one after the other, so neither loses the other's change.
  auto guard = lock_profile_content(*profile);
  std::set<std::string> holds = read_update_holds(*profile);
  holds.erase(*project);
  if (held->get<bool>()) holds.insert(*project);
  TARVIK_TRY(write_holds(*profile, holds));
  Json list = Json::array();
  for (const auto& h : holds) list.push_back(h);
  return Json{{"project", *project}, {"held", held->get<bool>()}, {"holds", std::move(list)}};
}

Result<Json> list_mod_updates(BackendState& state, std::string_view profile_id) {
  auto client = build_content_http_client();
  if (!client) return client.failure();
  auto scan = scan_mod_updates(state, profile_id, *client, std::nullopt);
  if (!scan) return scan.failure();
  auto profile = resolve_profile_dir(state.home, profile_id);
  if (!profile) return profile.failure();
  const std::set<std::string> holds = read_update_holds(*profile);
  std::vector<std::string> project_ids;
  for (const auto& item : scan->items)
    if (auto p = json_text(item.installed, "project_id")) project_ids.push_back(*p);
  std::vector<Json> projects;
  if (!project_ids.empty()) {
    auto read = read_modrinth_projects(*client, project_ids);
    if (read) projects = std::move(read).value();
  }

  Json updates = Json::array();
  for (const auto& item : scan->items) {
    const std::string project = json_text(item.installed, "project_id").value_or("");
    const bool is_held = !project.empty() && holds.count(project) > 0;
    if (!item.recommended && !is_held) continue;
    const Json* facts = nullptr;
    for (const auto& p : projects)
      if (!project.empty() && json_text(p, "id") == std::optional<std::string>(project)) {
        facts = &p;
        break;
      }
    Json choices = Json::array();
    for (const auto& v : item.newer)
      choices.push_back(Json{{"channel", member_or_null(v, "version_type")},
                             {"date", member_or_null(v, "date_published")},
                             {"id", member_or_null(v, "id")},
                             {"name", member_or_null(v, "name")},
                             {"number", member_or_null(v, "version_number")}});
    auto title = facts ? json_text(*facts, "title") : std::nullopt;
    auto icon = facts ? json_text(*facts, "icon_url") : std::nullopt;
    updates.push_back(Json{{"choices", std::move(choices)},
                           {"file", item.file},
                           {"from", member_or_null(item.installed, "version_number")},
                           {"fromId", member_or_null(item.installed, "id")},
                           {"held", is_held},
                           {"icon", optional_string_to_json(icon)},
                           {"kind", item.kind},
                           {"project", project},
                           {"title", title.value_or(item.file)},
                           {"to", item.recommended ? member_or_null(*item.recommended, "version_number") : Json()},
                           {"toId", item.recommended ? member_or_null(*item.recommended, "id") : Json()}});
  }
  return Json{{"checked", scan->files_hashed}, {"updates", std::move(updates)}};
}

Status update_content_file(const fs::path& old_path, TempFile file, const fs::path& new_path, const fs::path& backup) {
  std::error_code ec;
  fs::create_directories(backup, ec);
  if (ec || !check_storage_target(backup, TargetKind::Folder)) return fail(document_unreadable_error());
  if (!old_path.has_filename() || !new_path.has_filename()) return fail(invalid_request());
  const fs::path kept = backup / old_path.filename();
  if (!move_noclobber(old_path, kept)) return fail(document_unreadable_error());
  if (new_path != old_path && entry_exists(new_path))
    (void)move_noclobber(new_path, backup / new_path.filename());  // a failure shows in the next move
  if (file.persist_noclobber(new_path)) return {};
  if (move_noclobber(kept, old_path)) return fail(409, kNewFileNotPlaced);
  return fail(document_unreadable_error());
}

Result<Json> install_mod_updates(BackendState& state, std::string_view profile_id, const Json& body,
                                 ModrinthContentClient& client) {
  auto request = read_update_request(body);
  if (!request) return request.failure();
  auto scan = scan_mod_updates(state, profile_id, client, request->filter);
  if (!scan) return scan.failure();
  auto profile = resolve_profile_dir(state.home, profile_id);
  if (!profile) return profile.failure();
  const std::set<std::string> holds = read_update_holds(*profile);
  const fs::path backup =
      *profile / "tarvik" / "mod-updates" / std::to_string(std::max<std::int64_t>(0, default_clock().unix_seconds()));
  const Json packs = read_pack_listing(state, profile_id, *profile);

  Json updated = Json::array();
  Json failed = Json::array();
  auto failure = [&](const std::string& file, const std::string& message) {
    failed.push_back(Json{{"error", message}, {"file", file}});
  };

  for (const auto& item : scan->items) {
    const Json* target = nullptr;
    if (request->form == RequestForm::All) {
      if (holds.count(json_text(item.installed, "project_id").value_or(""))) continue;
      if (!item.recommended) continue;
      target = &*item.recommended;
    } else if (request->form == RequestForm::Files) {
      if (!item.recommended) continue;
      target = &*item.recommended;
    } else {
      auto pair = std::find_if(request->pairs.begin(), request->pairs.end(),
                               [&](const auto& p) { return p.first == item.file; });
      if (pair == request->pairs.end()) continue;
      for (const auto& v : item.newer)
        if (json_text(v, "id") == std::optional<std::string>(pair->second)) {
          target = &v;
          break;
        }
      if (!target) {
        failure(item.file, kVersionNotOffered);
        continue;
      }
    }

    const KindRow* row = kind_row(item.kind);
    if (!row) {
      failure(item.file, kInvalidUpdateRequest);
      continue;
    }
    auto files = target->find("files");
    if (files == target->end() || !files->is_array() || files->empty()) {
      failure(item.file, kInvalidUpdateRequest);
      continue;
    }
    const Json* chosen = &files->front();
    for (const auto& f : *files)
      if (f.is_object() && f.contains("primary") && f["primary"] == true) {
        chosen = &f;
        break;
      }
    auto filename = json_text(*chosen, "filename");
    if (!filename || !is_valid_content_file_name(*filename) || !ends_with(*filename, row->ending)) {
      failure(item.file, kInvalidUpdateRequest);
      continue;
    }
    const std::string new_name = *filename + (ends_with(item.file, ".disabled") ? ".disabled" : "");
    const fs::path folder = *profile / row->folder;
    const fs::path new_path = folder / new_name;
    const fs::path old_path = folder / item.file;
    if (!check_storage_target(new_path, TargetKind::File) || !check_storage_target(old_path, TargetKind::File)) {
      failure(item.file, kSavedDocumentUnreadable);
      continue;
    }
    auto downloaded = download_modrinth_file(*chosen, folder);
    if (!downloaded) {
      failure(item.file, downloaded.error().message);
      continue;
    }
    auto again = resolve_profile_dir(state.home, profile_id);
    if (!again) {
      failure(item.file, again.error().message);
      continue;
    }
    if (again->lexically_normal() != profile->lexically_normal()) {
      failure(item.file, kInvalidUpdateRequest);
      continue;
    }
    auto replaced = update_content_file(old_path, std::move(downloaded->file), new_path, backup);
    if (!replaced) {
      failure(item.file, replaced.error().message);
      continue;
    }
    if (item.kind != "mod") {
      const char* key = item.kind == "resourcepack" ? "resourcePacks" : "shaders";
      if (packs.contains(key) && packs[key].is_array()) {
        for (const auto& entry : packs[key]) {
          if (json_text(entry, "file") == std::optional<std::string>(item.file) && entry.contains("selected") &&
              entry["selected"] == true) {
            select_pack(state, profile_id, *profile, item.kind, new_name);
            break;
          }
        }
      }
    }
    updated.push_back(
        Json{{"file", item.file}, {"kind", item.kind}, {"now", new_name}, {"to", member_or_null(*target, "version_number")}});
  }

  if (request->form == RequestForm::Items) {
    for (const auto& [file, version] : request->pairs) {
      bool listed = std::any_of(scan->items.begin(), scan->items.end(), [&wanted = file](const auto& i) { return i.file == wanted; });
      if (!listed) failure(file, kNoUpdateNow);
    }
  }
  Json backup_text = updated.empty() ? Json(nullptr) : Json(utf8_lossy(backup.string()));
  return Json{{"backup", std::move(backup_text)}, {"failed", std::move(failed)}, {"updated", std::move(updated)}};
}

Result<Json> apply_mod_updates(BackendState& state, std::string_view profile_id, const Json& body) {
  auto client = build_content_http_client();
  if (!client) return client.failure();
  return install_mod_updates(state, profile_id, body, *client);
}

}  // namespace tarvik::content
