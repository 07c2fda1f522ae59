#include "tarvik/backend/profiles/version_recovery.h"

#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <array>
#include <cstdio>
#include <string>
#include <vector>

#include "tarvik/backend/documents.h"
#include "tarvik/backend/profiles/profile_create.h"
#include "tarvik/backend/profiles/profile_ids.h"
#include "tarvik/backend/profiles/profile_store.h"
#include "tarvik/backend/profiles/profiles_lock.h"
#include "tarvik/json_io.h"
#include "tarvik/platform/storage.h"

namespace tarvik {

namespace fs = std::filesystem;

namespace {

constexpr std::array<std::string_view, 6> kMovableNames = {"mods",
                                                           "config",
                                                           "options.txt",
                                                           "tarvik-performance-mods.json",
                                                           "graphics-api-pending.txt",
                                                           "installed-mods.json"};
constexpr std::array<std::string_view, 3> kCreatedNames = {"mods", "installed-mods.json",
                                                           "tarvik-performance-mods.json"};

BackendError unsafe() { return BackendError{kProfileFilesUnsafe, 500}; }

template <std::size_t N>
Result<std::vector<std::string>> read_name_list(const Json& marker, const char* key,
                                                const std::array<std::string_view, N>& allowed) {
  std::vector<std::string> names;
  auto it = marker.find(key);
  if (it == marker.end() || !it->is_array()) return names;
  for (const auto& element : *it) {
    if (!element.is_string()) return fail(unsafe());
    const auto& name = element.get_ref<const std::string&>();
    if (std::find(allowed.begin(), allowed.end(), name) == allowed.end()) return fail(unsafe());
    names.push_back(name);
  }
  return names;
}

bool list_contains_name(const std::string& name, const std::vector<std::string>& names) {
  return std::find(names.begin(), names.end(), name) != names.end();
}

Result<std::string> supported_version(const Json& marker, const char* key) {
  auto text = json_text(marker, key);
  if (!text || !is_supported_game_version(*text)) return fail(unsafe());
  return *text;
}

Status undo_change(const fs::path& dir, const fs::path& backup, const std::vector<std::string>& items,
                   const std::vector<std::string>& created, const std::vector<std::string>& copied) {
  for (const auto& name : created) {
    fs::path b = backup / name, p = dir / name;
    TARVIK_TRY(check_existing_target(b));
    TARVIK_TRY(check_existing_target(p));
    if (!entry_exists(p)) continue;
    // The earlier entry was never moved away: what stands in the profile is still it.
    if (!entry_exists(b) && list_contains_name(name, items)) continue;
    TARVIK_TRY(remove_folder_tree(p));
  }
  for (const auto& name : items) {
    fs::path b = backup / name, p = dir / name;
    TARVIK_TRY(check_existing_target(b));
    TARVIK_TRY(check_existing_target(p));
    if (!entry_exists(b)) continue;
    if (entry_exists(p)) return fail(unsafe());
    if (::rename(b.c_str(), p.c_str()) != 0) return fail(document_unreadable());
  }
  for (const auto& name : copied) {
    fs::path b = backup / name;
    TARVIK_TRY(check_existing_target(b));
    if (entry_exists(b)) TARVIK_TRY(remove_folder_tree(b));
  }
  if (entry_exists(backup)) {
    std::error_code ec;
    bool empty = fs::is_empty(backup, ec);
    if (ec) return fail(document_unreadable());
    if (empty && ::rmdir(backup.c_str()) != 0) return fail(document_unreadable());
  }
  return {};
}

}  // namespace

Status check_existing_target(const fs::path& path) {
  struct stat st {};
  bool real_folder = ::lstat(path.c_str(), &st) == 0 && S_ISDIR(st.st_mode);
  if (!check_storage_target(path, real_folder ? TargetKind::Folder : TargetKind::File))
    return fail(document_unreadable());
  return {};
}

Status recover_version_change_in(const fs::path& dir, std::string_view profile_id) {
  fs::path marker_path = dir / "tarvik" / "version-change.json";
  if (!check_storage_target(marker_path, TargetKind::File)) return fail(document_unreadable());
  struct stat st {};
  if (::stat(marker_path.c_str(), &st) != 0) return {};

  auto marker = read_small_text_file(marker_path);
  if (!marker) return marker.failure();
  auto backup_name = json_text(*marker, "backup");
  if (!marker->is_object() || !backup_name) return fail(unsafe());
  TARVIK_TRY(validate_profile_id(*backup_name));
  auto from = supported_version(*marker, "from");
  if (!from) return from.failure();
  auto to = supported_version(*marker, "to");
  if (!to) return to.failure();

  auto document = read_small_text_file(dir / "instance.json");
  if (!document) return document.failure();
  TARVIK_TRY(read_profile_summary(*document, profile_id));
  auto version = json_text(*document, "mcVersion");
  bool finish = version == *to;
  if (!finish && version != *from) return fail(unsafe());

  fs::path backup = dir / "tarvik" / "version-backups" / *backup_name;
  if (!check_storage_target(backup, TargetKind::Folder)) return fail(document_unreadable());
  auto items = read_name_list(*marker, "items", kMovableNames);
  if (!items) return items.failure();
  auto created = read_name_list(*marker, "created", kCreatedNames);
  if (!created) return created.failure();
  auto copied = read_name_list(*marker, "copied", kMovableNames);
  if (!copied) return copied.failure();

  if (!finish) TARVIK_TRY(undo_change(dir, backup, *items, *created, *copied));

  if (auto plan = json_text(*marker, "plan")) {
    TARVIK_TRY(validate_profile_id(*plan));
    fs::path plan_dir = dir / "tarvik" / "version-plans" / *plan;
    if (!check_storage_target(plan_dir, TargetKind::Folder)) return fail(document_unreadable());
    if (entry_exists(plan_dir)) TARVIK_TRY(remove_folder_tree(plan_dir));
  }
  if (::unlink(marker_path.c_str()) != 0) return fail(document_unreadable());
  return {};
}

}  // namespace tarvik
