#include "tarvik/backend/profiles/profile_dir.h"

#include <fcntl.h>
#include <sys/stat.h>

#include <cerrno>

#include "tarvik/backend/documents.h"
#include "tarvik/backend/profiles/profile_ids.h"
#include "tarvik/backend/profiles/profiles_lock.h"
#include "tarvik/backend/profiles/version_recovery.h"
#include "tarvik/platform/storage.h"
#include "tarvik/unique_fd.h"

namespace tarvik {

namespace fs = std::filesystem;

Result<fs::path> resolve_profile_dir(const fs::path& home, std::string_view profile_id) {
  return resolve_profile_dir(home, profile_id, nullptr);
}

Result<fs::path> resolve_profile_dir(const fs::path& home, std::string_view profile_id, Json* document) {
  TARVIK_TRY(validate_profile_id(profile_id));
  fs::path instances = home / "instances";
  if (!check_storage_target(instances, TargetKind::Folder)) return fail(document_unreadable());
  int raw = ::open(instances.c_str(), O_PATH | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC);
  if (raw < 0) {
    if (errno == ENOENT) return fail(404, kProfileNotFound);
    return fail(document_unreadable());
  }
  UniqueFd instances_fd(raw);
  return resolve_profile_dir_at(instances_fd.get(), instances, profile_id, document);
}

Result<bool> version_change_pending(int profile_fd) {
  struct stat st {};
  if (::fstatat(profile_fd, "tarvik/version-change.json", &st, AT_SYMLINK_NOFOLLOW) == 0) {
    if (S_ISDIR(st.st_mode) || S_ISLNK(st.st_mode)) return fail(document_unreadable());
    return true;
  }
  if (errno != ENOENT && errno != ENOTDIR) return fail(document_unreadable());
  return false;
}

Result<fs::path> resolve_profile_dir_at(int instances_fd, const fs::path& instances, std::string_view profile_id,
                                        Json* document) {
  TARVIK_TRY(validate_profile_id(profile_id));
  const std::string id(profile_id);
  // One look at the entry itself answers both the storage check and the existence check: a
  // link or a non-folder is refused, a missing folder is "not found".
  struct stat st {};
  if (::fstatat(instances_fd, id.c_str(), &st, AT_SYMLINK_NOFOLLOW) != 0) {
    if (errno == ENOENT || errno == ENOTDIR) return fail(404, kProfileNotFound);
    return fail(document_unreadable());
  }
  if (!S_ISDIR(st.st_mode)) return fail(document_unreadable());
  int raw = ::openat(instances_fd, id.c_str(), O_PATH | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC);
  if (raw < 0) return fail(document_unreadable());
  UniqueFd dir_fd(raw);
  TARVIK_TRY(check_profile_folder_at(dir_fd.get(), profile_id, document));
  return instances / id;
}

Status check_profile_folder_at(int profile_fd, std::string_view profile_id, Json* document) {
  auto pending = version_change_pending(profile_fd);
  if (!pending) return pending.failure();
  if (*pending) return fail(409, kVersionChangePending);
  return read_profile_document_in(profile_fd, profile_id, document);
}

Status read_profile_document_in(int profile_fd, std::string_view profile_id, Json* document) {
  auto doc = read_json_document_at(profile_fd, "instance.json");
  if (!doc) return doc.failure();
  TARVIK_TRY(read_profile_summary(*doc, profile_id));
  if (document) *document = std::move(doc).value();
  return {};
}

Status recover_version_change_at(int profile_fd, const fs::path& profile_dir, std::string_view profile_id) {
  auto pending = version_change_pending(profile_fd);
  if (!pending) return pending.failure();
  if (!*pending) return {};
  return recover_version_change_in(profile_dir, profile_id);
}

Status recover_version_change(const fs::path& profile_dir, std::string_view profile_id) {
  int raw = ::open(profile_dir.c_str(), O_PATH | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC);
  if (raw < 0) return fail(document_unreadable());
  UniqueFd fd(raw);
  return recover_version_change_at(fd.get(), profile_dir, profile_id);
}

}  // namespace tarvik
