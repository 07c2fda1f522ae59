#include "tarvik/backend/modpacks/modpack_install.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cmath>
#include <iostream>

#include "tarvik/atomic_file.h"
#include "tarvik/backend/documents.h"
#include "tarvik/backend/modpacks/modpack_record.h"
#include "tarvik/backend/modpacks/mrpack.h"
#include "tarvik/backend/packs/pack_files.h"
#include "tarvik/backend/profiles/profile_create.h"
#include "tarvik/backend/profiles/profile_ids.h"
#include "tarvik/backend/profiles/profile_store.h"
#include "tarvik/clock.h"
#include "tarvik/fd_io.h"
#include "tarvik/platform/storage.h"
#include "tarvik/random.h"
#include "tarvik/text.h"

namespace tarvik::modpacks {

namespace fs = std::filesystem;

namespace {

BackendError download_failure() { return backend_error(502, kPackDownloadFailed); }

Status publish_modpack_progress(BackendEventQueue& events, const std::string& profile_id, const std::string& project,
                                std::uint64_t done, std::uint64_t total) {
  const double fraction = static_cast<double>(done) / static_cast<double>(total);
  Json event{{"type", "modpack"}, {"instanceId", profile_id}, {"projectId", project}, {"done", done}, {"total", total}};
  event["fraction"] = std::isfinite(fraction) ? Json(fraction) : Json(nullptr);
  if (!events.publish(std::move(event))) return fail(document_unreadable());
  return {};
}

Result<fs::path> instances_folder(const fs::path& home) {
  fs::path instances = home / "instances";
  if (!check_storage_target(instances, TargetKind::Folder)) return fail(document_unreadable());
  TARVIK_TRY(ensure_dir(instances));
  return instances;
}

// Writes a new file (nothing may stand at the path) and flushes it.
Status create_document(const fs::path& path, std::string_view text) {
  auto fd = open_no_follow(path, O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC);
  if (!fd) return fail(document_unreadable());
  if (!write_all(fd->get(), text) || ::fsync(fd->get()) != 0) return fail(document_unreadable());
  return {};
}

Status replace_document(const fs::path& path, std::string_view text) {
  if (!check_storage_target(path, TargetKind::File)) return fail(document_unreadable());
  if (!write_file_atomically(path, text)) return fail(document_unreadable());
  return {};
}

struct InstallRequest {
  fs::path instances;
  std::string name;
  std::string profile_id;
  std::optional<std::string> project;
  std::optional<Json> version;
};

Result<Json> install_modpack(const InstallRequest& request, StagingFolder& staging, zip_t* archive,
                             std::optional<content::DownloadedFile> pack_file, BackendEventQueue& events) {
  const fs::path& root = staging.path();
  const std::string event_project = request.project.value_or("file");
  auto index = read_mrpack_index(archive);
  if (!index) return index.failure();
  auto files = read_mrpack_files(*index);
  if (!files) return files.failure();
  const std::uint64_t total = files->size() + 1;
  std::uint64_t done = 0;
  for (const MrpackFile& file : *files) {
    auto local = safe_pack_path(file.path);
    if (!local) return local.failure();
    const fs::path target = root / *local;
    TARVIK_TRY(packs::ensure_parent_folders(target, root));
    auto downloaded = packs::download_pack_file(file.url, file.sha512, file.sha1, file.file_size, root);
    if (!downloaded) return downloaded.failure();
    if (!downloaded->file.persist_replace(target)) return fail(download_failure());
    TARVIK_TRY(publish_modpack_progress(events, request.profile_id, event_project, ++done, total));
  }
  auto overrides = import_mrpack(archive, root);
  if (!overrides) return overrides.failure();
  if (pack_file) pack_file->file.remove();
  for (const char* folder : {"mods", "config", "logs", "saves", "resourcepacks", "shaderpacks", "tarvik"})
    TARVIK_TRY(ensure_dir(root / folder));

  auto millis = now_epoch_millis();
  if (!millis) return fail(invalid_pack());
  const Json& deps = (*index)["dependencies"];
  Json instance = Json::object();
  instance["id"] = request.profile_id;
  instance["name"] = request.name;
  instance["mcVersion"] = deps["minecraft"];
  instance["loaderVersion"] = deps.contains("fabric-loader") ? deps["fabric-loader"] : Json(nullptr);
  instance["icon"] = Json{{"kind", "BUILTIN"}, {"value", "grass"}};
  instance["createdAtEpochMillis"] = *millis;
  instance["ramMinMb"] = 0;
  instance["ramMaxMb"] = 0;
  instance["extraJvmArgs"] = "";
  instance["modpackProjectId"] = optional_string_to_json(request.project);
  TARVIK_TRY(create_document(root / "instance.json", to_pretty(instance)));
  const Json record = compose_modpack_record(request.project, request.version, request.name, *index, *files, *overrides);
  TARVIK_TRY(replace_document(root / "tarvik" / "modpack.json", to_pretty(record)));
  TARVIK_TRY(replace_document(root / "tarvik" / "active-profile.json",
                              to_compact(Json{{"name", profile_label(request.name, request.profile_id)}})));

  const fs::path final_dir = request.instances / request.profile_id;
  if (!check_storage_target(final_dir, TargetKind::Folder)) return fail(document_unreadable());
  if (entry_exists(final_dir)) return fail(invalid_pack());
  if (auto moved = move_noclobber(root, final_dir); !moved)
    return fail(moved.error().code.value() == EEXIST ? invalid_pack() : document_unreadable());
  staging.keep();
  // The profile is in place: a retry would make a second one, so a lost last event is only logged.
  if (!publish_modpack_progress(events, request.profile_id, event_project, 1, 1))
    std::cerr << "Modpack install of " << request.profile_id << ": the last progress event was not published\n";
  return Json{{"created", request.profile_id}, {"name", request.name}};
}

// The name rules every profile document meets; any failure is the invalid-pack failure.
Result<std::string> checked_name(std::string_view name) {
  auto checked = validate_profile_name(name);
  if (!checked) return fail(invalid_pack());
  return checked;
}

std::string first_characters(std::string_view text, std::size_t n) {
  std::u32string cps = utf8_decode_lossy(text);
  if (cps.size() > n) cps.resize(n);
  return utf8_encode(cps);
}

}  // namespace

bool modpack_loader_filter(const Json& version) {
  if (!version.is_object()) return false;
  auto loaders = version.find("loaders");
  auto games = version.find("game_versions");
  if (loaders == version.end() || !loaders->is_array() || games == version.end() || !games->is_array()) return false;
  const bool fabric = std::any_of(loaders->begin(), loaders->end(), [](const Json& l) { return l == "fabric"; });
  const bool game = std::any_of(games->begin(), games->end(), [](const Json& g) {
    return g.is_string() && is_supported_game_version(g.get_ref<const std::string&>());
  });
  return fabric && game;
}

std::optional<Json> pick_modpack_version(const Json& versions) {
  if (!versions.is_array()) return std::nullopt;
  for (const Json& v : versions)
    if (modpack_loader_filter(v) && v.value("version_type", Json()) == "release") return v;
  for (const Json& v : versions)
    if (modpack_loader_filter(v)) return v;
  return std::nullopt;
}

std::optional<Json> read_primary_file(const Json& version) {
  if (!version.is_object() || !version.contains("files") || !version["files"].is_array() || version["files"].empty())
    return std::nullopt;
  for (const Json& f : version["files"])
    if (f.is_object() && f.value("primary", Json()) == true) return f;
  return version["files"].front();
}

Result<std::vector<Json>> fetch_modpack_versions(const content::ModrinthContentClient& client,
                                                 std::string_view project_id) {
  if (!is_pack_id_text(project_id, 64)) return fail(invalid_pack());
  auto answer = content::retry_modrinth_request(client, "project/" + std::string(project_id) + "/version", {});
  if (!answer) return answer.failure();
  if (!*answer || !(*answer)->is_array()) return std::vector<Json>{};
  return (*answer)->get<std::vector<Json>>();
}

Result<Json> install_modpack_from_project(const fs::path& home, std::string_view project_id, std::string_view name,
                                          BackendEventQueue& events) {
  if (!is_pack_id_text(project_id, 80)) return fail(invalid_pack());
  auto trimmed = checked_name(name);
  if (!trimmed) return trimmed.failure();
  auto profile_id = new_profile_id();
  if (!profile_id) return profile_id.failure();
  const std::string project(project_id);
  TARVIK_TRY(publish_modpack_progress(events, *profile_id, project, 0, 1));

  auto client = content::build_content_http_client();
  if (!client) return fail(download_failure());
  auto reply = client->http.send(http::get_request(client->api_base + "/v2/project/" + project + "/version"));
  if (!reply || !reply->success()) return fail(download_failure());
  if (reply->body.size() > kMaxVersionListBytes) return fail(invalid_pack());
  auto list = parse_json(reply->body);
  if (!list) return fail(invalid_pack());
  auto version = pick_modpack_version(*list);
  if (!version) return fail(invalid_pack());
  auto file = read_primary_file(*version);
  if (!file) return fail(invalid_pack());

  auto instances = instances_folder(home);
  if (!instances) return instances.failure();
  auto staging = StagingFolder::create(*instances, ".import-");
  if (!staging) return staging.failure();
  auto url = file->is_object() ? json_text(*file, "url") : std::nullopt;
  const Json hashes = file->is_object() ? file->value("hashes", Json()) : Json();
  auto sha512 = hashes.is_object() ? json_text(hashes, "sha512") : std::nullopt;
  if (!url || !sha512) return fail(invalid_pack());
  content::ContentDownload download;
  download.temp_folder = staging->path();
  download.url = *url;
  download.sha512 = *sha512;
  download.sha1 = json_text(hashes, "sha1");
  download.size_limit = kMaxPackFileBytes;
  auto pack = content::download_checked_file(download);
  if (!pack) return pack.failure();
  auto archive = open_pack_archive(pack->file.path());
  if (!archive) return archive.failure();
  InstallRequest request{*instances, *trimmed, *profile_id, project, *version};
  return install_modpack(request, *staging, archive->get(), std::move(pack).value(), events);
}

Result<Json> import_modpack_file(const fs::path& home, std::string_view path, const std::optional<std::string>& name,
                                 BackendEventQueue& events) {
  const fs::path file(path);
  struct stat st {};
  if (!file.is_absolute() || ::lstat(file.c_str(), &st) != 0 || !S_ISREG(st.st_mode) ||
      static_cast<std::uint64_t>(st.st_size) > kMaxPackFileBytes)
    return fail(invalid_pack());
  const std::string file_name = file.filename().string();
  const std::size_t dot = file_name.rfind('.');
  if (file_name.empty() || file_name == ".." || dot == std::string::npos || dot == 0 ||
      to_lower_ascii(file_name.substr(dot + 1)) != "mrpack")
    return fail(invalid_pack());
  auto archive = open_pack_archive(file);
  if (!archive) return archive.failure();
  auto index = read_mrpack_index(archive->get());
  if (!index) return index.failure();

  std::optional<std::string> chosen = name ? name : json_text(*index, "name");
  if (!chosen || trim_unicode(*chosen).empty()) chosen = file_name.substr(0, dot);
  auto trimmed = checked_name(first_characters(*chosen, 48));
  if (!trimmed) return trimmed.failure();

  auto profile_id = new_profile_id();
  if (!profile_id) return profile_id.failure();
  TARVIK_TRY(publish_modpack_progress(events, *profile_id, "file", 0, 1));
  auto instances = instances_folder(home);
  if (!instances) return instances.failure();
  auto staging = StagingFolder::create(*instances, ".import-");
  if (!staging) return staging.failure();
  InstallRequest request{*instances, *trimmed, *profile_id, std::nullopt, std::nullopt};
  return install_modpack(request, *staging, archive->get(), std::nullopt, events);
}

}  // namespace tarvik::modpacks
