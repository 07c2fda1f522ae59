#include "tarvik/backend/modpacks/modpack_update.h"

#include <fcntl.h>
#include <sys/stat.h>

#include <chrono>
#include <cmath>
#include <cstdio>
#include <iostream>
#include <set>

#include "tarvik/backend/documents.h"
#include "tarvik/backend/modpacks/modpack_install.h"
#include "tarvik/backend/modpacks/modpack_record.h"
#include "tarvik/backend/modpacks/modpack_routes.h"
#include "tarvik/backend/modpacks/pack_diff.h"
#include "tarvik/backend/packs/pack_files.h"
#include "tarvik/backend/profiles/instance_file.h"
#include "tarvik/backend/profiles/profile_dir.h"
#include "tarvik/backend/profiles/profile_store.h"
#include "tarvik/backend/profiles/profiles_lock.h"
#include "tarvik/clock.h"
#include "tarvik/digest.h"
#include "tarvik/platform/storage.h"
#include "tarvik/text.h"

namespace tarvik::modpacks {

namespace fs = std::filesystem;

namespace {

// The SHA-512 of a file read without following a link, or nothing.
std::optional<std::string> file_sha512(const fs::path& path) {
  auto fd = open_no_follow(path, O_RDONLY | O_CLOEXEC);
  if (!fd) return std::nullopt;
  Digest digest(DigestKind::Sha512);
  std::vector<char> block(65'536);
  while (true) {
    const ssize_t n = ::read(fd->get(), block.data(), block.size());
    if (n < 0) return std::nullopt;
    if (n == 0) break;
    digest.update(block.data(), static_cast<std::size_t>(n));
  }
  return digest.finish_hex();
}

bool inside(const fs::path& path, const fs::path& folder) {
  auto p = path.lexically_normal();
  auto f = folder.lexically_normal();
  auto [fi, pi] = std::mismatch(f.begin(), f.end(), p.begin(), p.end());
  return (fi == f.end() || (fi->empty() && std::next(fi) == f.end())) && pi != p.end();
}

bool exists_following_links(const fs::path& path) {
  struct stat st {};
  return ::stat(path.c_str(), &st) == 0;
}

std::string identity_of(const std::optional<std::string>& url, std::string_view path) {
  if (url)
    if (auto ids = modrinth_cdn_url_ok(*url)) return ids->first;
  return packs::content_match_key(path);
}

void publish_pack_update_progress(BackendEventQueue& events, std::string_view profile_id, std::uint64_t done,
                                  std::uint64_t total) {
  const double fraction = static_cast<double>(done) / static_cast<double>(total);
  publish_backend_event(events, Json{{"type", "pack-update"},
                                     {"instanceId", std::string(profile_id)},
                                     {"fraction", std::isfinite(fraction) ? Json(fraction) : Json(nullptr)}});
}

std::uint64_t wall_seconds() {
  const auto since = default_clock().wall_now().time_since_epoch();
  return since.count() < 0 ? 0 : static_cast<std::uint64_t>(std::chrono::duration_cast<std::chrono::seconds>(since).count());
}

std::uint64_t wall_millis() {
  const auto since = default_clock().wall_now().time_since_epoch();
  return since.count() < 0 ? 0
                           : static_cast<std::uint64_t>(std::chrono::duration_cast<std::chrono::milliseconds>(since).count());
}

}  // namespace

Result<fs::path> download_pack_version(const fs::path& home, std::string_view profile_id, const Json& version) {
  const Json id = member_or_null(version, "id");
  if (!is_pack_id(id)) return fail(invalid_pack());
  auto file = read_primary_file(version);
  if (!file) return fail(invalid_pack());
  const Json size = member_or_null(*file, "size");
  if (!json_is_unsigned_integer(size) || size.get<std::uint64_t>() > kMaxPackFileBytes) return fail(invalid_pack());
  auto folder = modpack_folder(home, profile_id);
  if (!folder) return folder.failure();
  const fs::path next = *folder / "modpack-next";
  if (!check_storage_target(next, TargetKind::Folder)) return fail(document_unreadable());
  TARVIK_TRY(ensure_dir(next));
  const fs::path target = next / (id.get<std::string>() + ".mrpack");
  auto url = json_text(*file, "url");
  const Json hashes = member_or_null(*file, "hashes");
  auto sha512 = json_text(hashes, "sha512");
  if (!url || !sha512) return fail(invalid_pack());
  // A pack kept from an earlier comparison is used again only when its bytes still check.
  struct stat st {};
  if (::lstat(target.c_str(), &st) == 0 && S_ISREG(st.st_mode) &&
      static_cast<std::uint64_t>(st.st_size) == size.get<std::uint64_t>() &&
      file_sha512(target) == to_lower_ascii(*sha512))
    return target;
  std::error_code ec;
  for (fs::directory_iterator it(next, ec), end; !ec && it != end; it.increment(ec))
    if (!it->is_directory(ec)) ::unlink(it->path().c_str());
  auto downloaded = packs::download_pack_file(*url, *sha512, json_text(hashes, "sha1"), size.get<std::uint64_t>(), next);
  if (!downloaded) return downloaded.failure();
  if (!downloaded->file.persist_replace(target)) return fail(502, kPackDownloadFailed);
  return target;
}

Result<PackVersionContents> check_pack_version(const fs::path& pack_file, const fs::path& folder) {
  auto fd = open_no_follow(pack_file, O_RDONLY | O_CLOEXEC);
  if (!fd) return fail(document_unreadable());
  ZipArchive archive = open_zip_archive(std::move(fd).value());
  if (!archive) return fail(invalid_pack());
  auto index = read_mrpack_index(archive.get());
  if (!index) return index.failure();
  auto files = read_mrpack_files(*index);
  if (!files) return files.failure();
  auto overrides = import_mrpack(archive.get(), folder);
  if (!overrides) return overrides.failure();
  return PackVersionContents{std::move(index).value(), std::move(files).value(), std::move(overrides).value()};
}

Result<Json> plan_modpack_update(const fs::path& home, std::string_view profile_id, std::string_view version_id) {
  auto client = content::build_content_http_client();
  if (!client) return client.failure();
  auto record = read_pack_state(home, profile_id);
  if (!record) return record.failure();
  auto version = find_offered_pack_version(*client, *record, version_id);
  if (!version) return version.failure();
  auto pack_file = download_pack_version(home, profile_id, *version);
  if (!pack_file) return pack_file.failure();
  auto folder = modpack_folder(home, profile_id);
  if (!folder) return folder.failure();
  auto staging = StagingFolder::create(*folder, ".pack-read-");
  if (!staging) return staging.failure();
  auto contents = check_pack_version(*pack_file, staging->path());
  if (!contents) return contents.failure();
  Json plan = diff_modpack_versions(*record, contents->index, contents->files, contents->overrides, *client);
  return Json{{"pack", read_modpack_record(*record)}, {"next", read_modpack_versions(*version)}, {"changes", plan}};
}

Status move_and_record(const fs::path& from, const fs::path& to, MoveJournal& journal) {
  if (to.has_parent_path()) TARVIK_TRY(ensure_dir(to.parent_path()));
  if (!check_storage_target(to, TargetKind::File)) return fail(document_unreadable());
  if (::rename(from.c_str(), to.c_str()) != 0) return fail(document_unreadable());
  journal.push_back(MoveRecord{from, to});
  return {};
}

void undo_moves(const MoveJournal& journal) {
  for (auto it = journal.rbegin(); it != journal.rend(); ++it)
    if (::rename(it->to.c_str(), it->from.c_str()) != 0)
      std::cerr << "Modpack update: could not move " << it->to << " back to " << it->from << "\n";
}

std::map<std::string, std::string> installed_override_hashes(const Json& overrides) {
  std::map<std::string, std::string> table;
  if (!overrides.is_array()) return table;
  for (const Json& o : overrides) {
    auto path = json_text(o, "path");
    auto sha1 = json_text(o, "sha1");
    if (path && sha1) table[to_lower_ascii(*path)] = *sha1;
  }
  return table;
}

std::map<std::string, std::string> installed_file_hashes(const Json& record) {
  std::map<std::string, std::string> table;
  const Json files = member_or_null(record, "files");
  if (!files.is_array()) return table;
  for (const Json& f : files) {
    auto path = json_text(f, "path");
    auto sha512 = json_text(f, "sha512");
    if (path && sha512) table[to_lower_ascii(*path)] = *sha512;
  }
  return table;
}

std::vector<const MrpackFile*> collect_pack_downloads(const std::vector<MrpackFile>& next,
                                                      const std::map<std::string, std::string>& installed,
                                                      const fs::path& profile_dir) {
  std::vector<const MrpackFile*> downloads;
  for (const MrpackFile& file : next) {
    auto it = installed.find(to_lower_ascii(file.path));
    const bool have = it != installed.end() && it->second == file.sha512 &&
                      packs::find_profile_file(profile_dir, file.path).has_value();
    if (!have) downloads.push_back(&file);
  }
  return downloads;
}

Status apply_pack_file_changes(const PackFileChanges& c, MoveJournal& journal) {
  std::set<std::string> next_files, downloads, turned_off, next_overrides;
  for (const auto& f : c.next_files) next_files.insert(to_lower_ascii(f.path));
  for (const auto* f : c.downloads) downloads.insert(to_lower_ascii(f->path));
  auto backup_of = [&](const fs::path& found) { return c.backup_dir / found.lexically_relative(c.profile_dir); };

  const Json files = member_or_null(c.record, "files");
  if (files.is_array())
    for (const Json& f : files) {
      auto path = json_text(f, "path");
      if (!path) continue;
      TARVIK_TRY(safe_pack_path(*path));
      const std::string key = to_lower_ascii(*path);
      if (next_files.count(key) && !downloads.count(key)) continue;
      auto found = packs::find_profile_file(c.profile_dir, *path);
      if (!found) continue;
      if (found->turned_off) turned_off.insert(identity_of(json_text(f, "url"), *path));
      if (!inside(found->path, c.profile_dir)) return fail(invalid_pack());
      TARVIK_TRY(move_and_record(found->path, backup_of(found->path), journal));
    }

  for (const MrpackFile* d : c.downloads) {
    auto local = safe_pack_path(d->path);
    if (!local) return local.failure();
    std::string name = d->path;
    if (turned_off.count(identity_of(d->url, d->path))) name += ".disabled";
    const fs::path dest = c.profile_dir / fs::path(name);
    TARVIK_TRY(packs::ensure_parent_folders(dest, c.profile_dir));
    if (exists_following_links(dest)) {
      if (!inside(dest, c.profile_dir)) return fail(invalid_pack());
      TARVIK_TRY(move_and_record(dest, backup_of(dest), journal));
    }
    TARVIK_TRY(move_and_record(c.staged_files / *local, dest, journal));
  }

  for (const auto& o : c.next_overrides) next_overrides.insert(to_lower_ascii(o.path));
  const Json old_overrides = member_or_null(c.record, "overrides");
  if (old_overrides.is_array())
    for (const Json& o : old_overrides) {
      auto path = json_text(o, "path");
      if (!path || packs::pack_entry_kind(*path) == "file" || path->size() < 4 ||
          !(ends_with(*path, ".jar") || ends_with(*path, ".zip")) || next_overrides.count(to_lower_ascii(*path)))
        continue;
      TARVIK_TRY(safe_pack_path(*path));
      auto found = packs::find_profile_file(c.profile_dir, *path);
      if (!found) continue;
      if (!inside(found->path, c.profile_dir)) return fail(invalid_pack());
      TARVIK_TRY(move_and_record(found->path, backup_of(found->path), journal));
    }

  const auto installed = installed_override_hashes(old_overrides);
  for (const auto& o : c.next_overrides) {
    if (auto it = installed.find(to_lower_ascii(o.path)); it != installed.end() && it->second == o.sha1) continue;
    auto local = safe_pack_path(o.path);
    if (!local) return local.failure();
    const fs::path dest = c.profile_dir / *local;
    TARVIK_TRY(packs::ensure_parent_folders(dest, c.profile_dir));
    if (exists_following_links(dest)) TARVIK_TRY(move_and_record(dest, c.backup_dir / *local, journal));
    TARVIK_TRY(move_and_record(c.staged_overrides / *local, dest, journal));
  }
  return {};
}

Result<Json> apply_modpack_update(const fs::path& home, std::string_view profile_id, const Json& body,
                                  BackendEventQueue& events, const content::ModrinthContentClient& client) {
  const Json wanted = member_or_null(body, "version");
  if (!is_pack_id(wanted)) return fail(invalid_pack());
  auto record = read_pack_state(home, profile_id);
  if (!record) return record.failure();
  auto profile_dir = resolve_profile_dir(home, profile_id);
  if (!profile_dir) return profile_dir.failure();
  auto folder = modpack_folder(home, profile_id);
  if (!folder) return folder.failure();
  auto version = find_offered_pack_version(client, *record, wanted.get<std::string>());
  if (!version) return version.failure();
  auto pack_file = download_pack_version(home, profile_id, *version);
  if (!pack_file) return pack_file.failure();
  auto staging = StagingFolder::create(*folder, ".pack-update-");
  if (!staging) return staging.failure();
  const fs::path staged_overrides = staging->path() / "overrides";
  const fs::path staged_files = staging->path() / "files";
  TARVIK_TRY(ensure_dir(staged_overrides));
  auto contents = check_pack_version(*pack_file, staged_overrides);
  if (!contents) return contents.failure();
  Json plan = diff_modpack_versions(*record, contents->index, contents->files, contents->overrides, client);
  const auto downloads = collect_pack_downloads(contents->files, installed_file_hashes(*record), *profile_dir);
  const std::uint64_t total = downloads.size() + 2;
  TARVIK_TRY(ensure_dir(staged_files));
  std::uint64_t done = 0;
  for (const MrpackFile* d : downloads) {
    auto local = safe_pack_path(d->path);
    if (!local) return local.failure();
    const fs::path target = staged_files / *local;
    TARVIK_TRY(packs::ensure_parent_folders(target, staged_files));
    auto downloaded = packs::download_pack_file(d->url, d->sha512, d->sha1, d->file_size, staged_files);
    if (!downloaded) return downloaded.failure();
    if (!downloaded->file.persist_replace(target)) return fail(502, kPackDownloadFailed);
    publish_pack_update_progress(events, profile_id, ++done, total);
  }

  // Everything that can be refused is settled before the first file moves.
  const fs::path instance_path = *profile_dir / "instance.json";
  auto instance = read_json_document(instance_path);
  if (!instance) return instance.failure();
  if (!instance->is_object()) return fail(document_unreadable());
  const Json deps = member_or_null(contents->index, "dependencies");
  const Json game = member_or_null(deps, "minecraft");
  const Json loader = member_or_null(deps, "fabric-loader");
  const bool same_game = json_values_equal(member_or_null(*instance, "mcVersion"), game) &&
                         (loader.is_null() || json_values_equal(member_or_null(*instance, "loaderVersion"), loader));
  if (!same_game) {
    (*instance)["mcVersion"] = game;
    if (!loader.is_null()) (*instance)["loaderVersion"] = loader;
  }
  const auto project = json_text(*record, "project");
  const Json new_record = compose_modpack_record(project, *version, json_text(*record, "title").value_or(""),
                                                 contents->index, contents->files, contents->overrides);
  std::vector<Json> history =
      take_json_array(load_pack_document(*folder / "modpack-history.json").value_or(Json())).value_or(std::vector<Json>{});
  prepend_json_value(history,
                     Json{{"at", wall_millis()},
                          {"from", {{"version", member_or_null(*record, "version")}, {"id", member_or_null(*record, "versionId")}}},
                          {"to", {{"version", member_or_null(*version, "version_number")}, {"id", member_or_null(*version, "id")}}},
                          {"changes", plan}});
  if (history.size() > kMaxHistoryEntries) history.resize(kMaxHistoryEntries);

  const fs::path backup_dir = *folder / "modpack-updates" / std::to_string(wall_seconds());
  MoveJournal journal;
  const PackFileChanges changes{*profile_dir, backup_dir, *record, contents->files, downloads,
                                staged_files, contents->overrides, staged_overrides};
  if (auto moved = apply_pack_file_changes(changes, journal); !moved) {
    undo_moves(journal);
    return moved.failure();
  }
  publish_pack_update_progress(events, profile_id, downloads.size() + 1, total);
  if (!same_game) TARVIK_TRY(write_instance_file(instance_path, *instance));
  TARVIK_TRY(save_pack_document(*folder / "modpack.json", new_record));
  TARVIK_TRY(save_pack_document(*folder / "modpack-history.json", Json(history)));
  (void)remove_folder_tree(*folder / "modpack-next");
  publish_pack_update_progress(events, profile_id, 1, 1);
  return Json{{"updated", true},
              {"version", member_or_null(*version, "version_number")},
              {"backup", journal.empty() ? Json(nullptr) : Json(backup_dir.string())}};
}

}  // namespace tarvik::modpacks
