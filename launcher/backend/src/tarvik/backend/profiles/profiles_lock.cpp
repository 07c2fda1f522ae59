#include "tarvik/backend/profiles/profiles_lock.h"

#include <fcntl.h>
#include <sys/stat.h>

#include "tarvik/backend/documents.h"
#include "tarvik/backend/profiles/profile_dir.h"
#include "tarvik/backend/profiles/profile_ids.h"
#include "tarvik/clock.h"
#include "tarvik/platform/storage.h"

namespace tarvik {

Result<ProfilesLockGuard> lock_profiles(BackendState& state) {
  Clock& clock = default_clock();
  auto start = clock.monotonic_now();
  std::optional<PoisonMutex::Guard> mutex;
  for (;;) {
    if (auto taken = state.profiles_mutex.try_lock()) {
      mutex.emplace(std::move(*taken));
      break;
    }
    if (clock.monotonic_now() - start > std::chrono::milliseconds(800)) return fail(503, kProfilesBusy);
    clock.sleep_for(std::chrono::milliseconds(15));
  }
  if (mutex->poisoned()) return fail(500, kProfileFilesUnsafe);
  auto config = state.home / "config";
  if (!check_storage_target(config, TargetKind::Folder)) return fail(document_unreadable());
  // The config folder is not created here: without it the lock file cannot be opened.
  auto file = open_and_lock(config / "profiles.lock");
  if (!file) return file.failure();
  return ProfilesLockGuard(std::move(*mutex), std::move(file).value());
}

Result<Json> read_json_document_at(int dir_fd, const char* name) {
  // A link is refused by the open itself; a folder or anything else by the look at what opened.
  // Without O_NONBLOCK, opening a named pipe put there would wait for a writer for ever.
  int raw = ::openat(dir_fd, name, O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC);
  if (raw < 0) return fail(document_unreadable());
  return read_json_document_from(UniqueFd(raw));
}

Result<Json> read_json_document_from(UniqueFd fd) {
  struct stat st {};
  if (::fstat(fd.get(), &st) != 0 || !S_ISREG(st.st_mode)) return fail(document_unreadable());
  auto bytes = read_up_to(fd.get(), kMaxSmallDocumentBytes + 1, static_cast<std::size_t>(st.st_size));
  if (!bytes) return fail(document_unreadable());
  if (bytes->size() > kMaxSmallDocumentBytes) return fail(500, kProfileFilesUnsafe);
  auto parsed = parse_json(*bytes);
  if (!parsed) return fail(500, kProfileFilesUnsafe);
  return std::move(*parsed);
}

Result<Json> read_json_document(const std::filesystem::path& path) {
  return read_json_document_at(AT_FDCWD, path.c_str());
}

Result<Json> read_profile_document(const std::filesystem::path& home, std::string_view profile_id) {
  Json document;
  auto dir = resolve_profile_dir(home, profile_id, &document);
  if (!dir) return dir.failure();
  return document;
}

}  // namespace tarvik
