#include "tarvik/backend/profiles/profile_delete.h"

#include <sys/stat.h>
#include <unistd.h>

#include <system_error>
#include <vector>

#include "tarvik/backend/documents.h"
#include "tarvik/backend/profiles/profile_dir.h"
#include "tarvik/backend/profiles/profile_ids.h"
#include "tarvik/backend/profiles/profile_store.h"
#include "tarvik/backend/profiles/profiles_lock.h"

namespace tarvik {

namespace fs = std::filesystem;

namespace {

// The removal steps; the caller holds the profiles lock.
Result<Json> remove_locked(const fs::path& home, std::string_view profile_id) {
  auto dir = resolve_profile_dir(home, profile_id);
  if (!dir) return dir.failure();
  std::error_code ec;
  fs::path instances = fs::canonical(home / "instances", ec);
  if (ec) return fail(document_unreadable());
  fs::path folder = fs::canonical(*dir, ec);
  if (ec) return fail(document_unreadable());
  if (folder.parent_path() != instances || folder.filename() != fs::path(std::string(profile_id)))
    return fail(400, kInvalidProfileSettings);
  // The whole tree is listed before anything goes, so a link inside it leaves the profile as
  // it was.
  std::vector<fs::path> entries;
  TARVIK_TRY(list_folder_tree(folder, entries));
  for (const auto& entry : entries) {
    struct stat st {};
    bool is_folder = ::lstat(entry.c_str(), &st) == 0 && S_ISDIR(st.st_mode);
    if ((is_folder ? ::rmdir(entry.c_str()) : ::unlink(entry.c_str())) != 0) return fail(document_unreadable());
  }
  if (::rmdir(folder.c_str()) != 0) return fail(document_unreadable());
  return Json{{"deleted", std::string(profile_id)}};
}

}  // namespace

Result<Json> delete_profile(BackendState& state, std::string_view profile_id) {
  auto lock = lock_profiles(state);
  if (!lock) return lock.failure();
  {
    auto table = state.running_games->lock();
    if (table.poisoned()) return fail(500, kGameStateUnavailable);
    if (table->count(std::string(profile_id))) return fail(409, kStopBeforeDeleting);
  }
  return remove_locked(state.home, profile_id);
}

Result<Json> remove_profile_folder(BackendState& state, std::string_view profile_id) {
  auto lock = lock_profiles(state);
  if (!lock) return lock.failure();
  return remove_locked(state.home, profile_id);
}

}  // namespace tarvik
