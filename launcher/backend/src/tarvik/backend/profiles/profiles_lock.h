#pragma once
// The profiles lock (one mutex for this process, a file lock on config/profiles.lock for other
// launcher processes) and the readers of profile documents and other small JSON documents.
#include <filesystem>
#include <optional>
#include <string_view>

#include "tarvik/backend/backend_state.h"
#include "tarvik/json_io.h"
#include "tarvik/result.h"
#include "tarvik/unique_fd.h"

namespace tarvik {

inline constexpr const char* kProfilesBusy = "Profile files are busy.";
inline constexpr std::size_t kMaxSmallDocumentBytes = 1024 * 1024;

class ProfilesLockGuard {
 public:
  ProfilesLockGuard(ProfilesLockGuard&&) noexcept = default;
  ProfilesLockGuard& operator=(ProfilesLockGuard&&) = delete;
  ~ProfilesLockGuard() { release(); }
  // Closes the lock file (releasing the file lock), then the mutex.
  void release() {
    lock_file_.reset();
    if (mutex_) mutex_->release();
    mutex_.reset();
  }

 private:
  friend Result<ProfilesLockGuard> lock_profiles(BackendState& state);
  ProfilesLockGuard(PoisonMutex::Guard mutex, UniqueFd file) : mutex_(std::move(mutex)), lock_file_(std::move(file)) {}
  std::optional<PoisonMutex::Guard> mutex_;
  UniqueFd lock_file_;
};

Result<ProfilesLockGuard> lock_profiles(BackendState& state);
inline void unlock_profiles(ProfilesLockGuard guard) { guard.release(); }

// A JSON document of at most 1 MiB, read without following links.
Result<Json> read_json_document(const std::filesystem::path& path);
// The same for `name` inside the folder open as `dir_fd`.
Result<Json> read_json_document_at(int dir_fd, const char* name);
// The same for a file already opened (it must be a regular file).
Result<Json> read_json_document_from(UniqueFd fd);
// The same reader under the name the profile code uses for small documents.
inline Result<Json> read_small_text_file(const std::filesystem::path& path) { return read_json_document(path); }
// instance.json of a profile that resolves.
Result<Json> read_profile_document(const std::filesystem::path& home, std::string_view profile_id);

}  // namespace tarvik
