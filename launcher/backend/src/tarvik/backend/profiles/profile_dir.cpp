#include "tarvik/backend/profiles/profile_dir.h"

#include <sys/stat.h>

#include <cerrno>

#include "tarvik/backend/documents.h"
#include "tarvik/backend/profiles/profile_ids.h"
#include "tarvik/backend/profiles/profiles_lock.h"
#include "tarvik/platform/storage.h"

namespace tarvik {

namespace fs = std::filesystem;

Result<fs::path> resolve_profile_dir(const fs::path& home, std::string_view profile_id) {
  return resolve_profile_dir(home, profile_id, nullptr);
}

Result<fs::path> resolve_profile_dir(const fs::path& home, std::string_view profile_id, Json* document) {
  TARVIK_TRY(validate_profile_id(profile_id));
  fs::path instances = home / "instances";
  if (!check_storage_target(instances, TargetKind::Folder)) return fail(document_unreadable());
  fs::path dir = instances / std::string(profile_id);
  // One look at the entry itself answers both the storage check and the existence check: a
  // link or a non-folder is refused, a missing folder is "not found".
  struct stat st {};
  if (::lstat(dir.c_str(), &st) != 0) {
    if (errno == ENOENT || errno == ENOTDIR) return fail(404, kProfileNotFound);
    return fail(document_unreadable());
  }
  if (!S_ISDIR(st.st_mode)) return fail(document_unreadable());
  fs::path marker = dir / "tarvik" / "version-change.json";
  if (::lstat(marker.c_str(), &st) == 0) {
    if (S_ISDIR(st.st_mode) || S_ISLNK(st.st_mode)) return fail(document_unreadable());
    return fail(409, kVersionChangePending);
  }
  if (errno != ENOENT && errno != ENOTDIR) return fail(document_unreadable());
  auto doc = read_small_text_file(dir / "instance.json");
  if (!doc) return doc.failure();
  TARVIK_TRY(read_profile_summary(*doc, profile_id));
  if (document) *document = std::move(doc).value();
  return dir;
}

Status recover_version_change(const fs::path& profile_dir, std::string_view) {
  fs::path marker = profile_dir / "tarvik" / "version-change.json";
  if (!check_storage_target(marker, TargetKind::File)) return fail(document_unreadable());
  return {};
}

}  // namespace tarvik
