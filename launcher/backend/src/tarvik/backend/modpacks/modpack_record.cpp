#include "tarvik/backend/modpacks/modpack_record.h"

#include <fcntl.h>
#include <sys/stat.h>

#include <cerrno>

#include "tarvik/backend/documents.h"
#include "tarvik/backend/profiles/profile_create.h"
#include "tarvik/backend/profiles/profile_dir.h"
#include "tarvik/backend/profiles/profile_store.h"
#include "tarvik/platform/storage.h"
#include "tarvik/random.h"
#include "tarvik/temp_file.h"

namespace tarvik::modpacks {

namespace fs = std::filesystem;

namespace {

Json text_or_null(const Json& obj, std::string_view key) {
  return optional_string_to_json(obj.is_object() ? json_text(obj, key) : std::nullopt);
}

}  // namespace

StagingFolder::~StagingFolder() {
  if (!path_.empty()) (void)remove_folder_tree(path_);
}

Result<StagingFolder> StagingFolder::create(const fs::path& parent, std::string_view prefix) {
  for (int attempt = 0; attempt < 16; ++attempt) {
    fs::path p = parent / (std::string(prefix) + random_alnum(6));
    if (::mkdir(p.c_str(), 0755) == 0) {
      StagingFolder folder;
      folder.path_ = std::move(p);
      return folder;
    }
    if (errno != EEXIST) break;
  }
  return fail(document_unreadable());
}

bool is_pack_id(const Json& value) {
  return value.is_string() && is_pack_id_text(value.get_ref<const std::string&>());
}

Json compose_modpack_record(const std::optional<std::string>& project, const std::optional<Json>& version,
                            const std::string& title, const MrpackIndex& index, const std::vector<MrpackFile>& files,
                            const std::vector<OverrideFile>& overrides) {
  const Json v = version.value_or(Json(nullptr));
  const Json deps = member_or_null(index, "dependencies");
  Json record = Json::object();
  record["project"] = optional_string_to_json(project);
  record["title"] = title;
  record["versionId"] = text_or_null(v, "id");
  Json number = text_or_null(v, "version_number");
  record["version"] = number.is_null() ? text_or_null(index, "versionId") : number;
  record["date"] = text_or_null(v, "date_published");
  record["game"] = member_or_null(deps, "minecraft");
  record["loader"] = member_or_null(deps, "fabric-loader");
  Json list = Json::array();
  for (const auto& f : files)
    list.push_back(Json{{"path", f.path}, {"url", f.url}, {"sha1", f.sha1}, {"sha512", f.sha512}, {"size", f.file_size}});
  record["files"] = std::move(list);
  Json over = Json::array();
  for (const auto& o : overrides) over.push_back(Json{{"path", o.path}, {"sha1", o.sha1}});
  record["overrides"] = std::move(over);
  return record;
}

std::optional<Json> load_pack_document(const fs::path& path) {
  if (!check_storage_target(path, TargetKind::File)) return std::nullopt;
  auto fd = open_no_follow(path, O_RDONLY | O_CLOEXEC);
  if (!fd) return std::nullopt;
  auto bytes = read_up_to(fd->get(), kMaxPackDocumentBytes + 1);
  if (!bytes || bytes->size() > kMaxPackDocumentBytes) return std::nullopt;
  return parse_json(*bytes);
}

Status save_pack_document(const fs::path& path, const Json& value) {
  if (!check_storage_target(path, TargetKind::File)) return fail(document_unreadable());
  if (!path.has_parent_path()) return fail(invalid_pack());
  auto temp = TempFile::create_in(path.parent_path());
  if (!temp) return fail(document_unreadable());
  if (!temp->write(to_pretty(value)) || !temp->flush()) return fail(document_unreadable());
  auto moved = persist_temp_file(std::move(temp).value(), path);
  if (!moved) return fail(invalid_pack());  // the refused file is dropped, which deletes it
  return {};
}

std::optional<std::vector<Json>> take_json_array(Json value) {
  if (!value.is_array()) return std::nullopt;
  return value.get<std::vector<Json>>();
}

void prepend_json_value(std::vector<Json>& list, Json value) { list.insert(list.begin(), std::move(value)); }

Result<fs::path> modpack_folder(const fs::path& home, std::string_view profile_id) {
  auto dir = resolve_profile_dir(home, profile_id);
  if (!dir) return dir.failure();
  fs::path folder = *dir / "tarvik";
  if (!check_storage_target(folder, TargetKind::Folder)) return fail(document_unreadable());
  TARVIK_TRY(ensure_dir(folder));
  return folder;
}

Result<Json> read_pack_state(const fs::path& home, std::string_view profile_id) {
  auto folder = modpack_folder(home, profile_id);
  if (!folder) return folder.failure();
  auto record = load_pack_document(*folder / "modpack.json");
  if (!record || !record->is_object() || !record->contains("files") || !(*record)["files"].is_array())
    return fail(404, kNotUpdatable);
  return std::move(record).value();
}

Json read_modpack_record(const Json& record) {
  Json pack = Json::object();
  for (const char* key : {"project", "title", "version", "versionId", "game"}) pack[key] = member_or_null(record, key);
  return pack;
}

Json read_modpack_versions(const Json& version) {
  Json next = Json::object();
  next["id"] = member_or_null(version, "id");
  next["version"] = member_or_null(version, "version_number");
  next["name"] = member_or_null(version, "name");
  next["date"] = member_or_null(version, "date_published");
  next["channel"] = member_or_null(version, "version_type");
  Json game = nullptr;
  const Json games = member_or_null(version, "game_versions");
  if (games.is_array())
    for (const Json& g : games)
      if (g.is_string() && is_supported_game_version(g.get_ref<const std::string&>())) game = g;
  next["game"] = game;
  return next;
}

}  // namespace tarvik::modpacks
