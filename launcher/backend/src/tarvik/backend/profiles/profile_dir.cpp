#include "tarvik/backend/profiles/profile_dir.h"

#include <sys/stat.h>

#include "tarvik/backend/documents.h"
#include "tarvik/backend/profiles/profile_ids.h"
#include "tarvik/backend/profiles/profiles_lock.h"
#include "tarvik/platform/storage.h"

namespace tarvik {

namespace fs = std::filesystem;

Result<fs::path> resolve_profile_dir(const fs::path& home, std::string_view profile_id) {
  TARVIK_TRY(validate_profile_id(profile_id));
  fs::path instances = home / "instances";
  if (!check_storage_target(instances, TargetKind::Folder)) return fail(document_unreadable());
  fs::path dir = instances / std::string(profile_id);
  if (!check_storage_target(dir, TargetKind::Folder)) return fail(document_unreadable());
  struct stat st {};
  if (::stat(dir.c_str(), &st) != 0 || !S_ISDIR(st.st_mode)) return fail(404, kProfileNotFound);
  struct stat lst {};
  if (::lstat(dir.c_str(), &lst) != 0 || S_ISLNK(lst.st_mode)) return fail(404, kProfileNotFound);
  fs::path marker = dir / "tarvik" / "version-change.json";
  if (!check_storage_target(marker, TargetKind::File)) return fail(document_unreadable());
  if (::stat(marker.c_str(), &st) == 0) return fail(409, kVersionChangePending);
  auto doc = read_small_text_file(dir / "instance.json");
  if (!doc) return doc.failure();
  TARVIK_TRY(read_profile_summary(*doc, profile_id));
  return dir;
}

Status recover_version_change(const fs::path& profile_dir, std::string_view) {
  fs::path marker = profile_dir / "tarvik" / "version-change.json";
  if (!check_storage_target(marker, TargetKind::File)) return fail(document_unreadable());
  return {};
}

}  // namespace tarvik
