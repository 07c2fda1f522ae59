#include "tarvik/platform/storage.h"

#include <fcntl.h>
#include <linux/openat2.h>
#include <sys/syscall.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdint>

namespace tarvik {

Result<void, IoError> check_storage_target(const std::filesystem::path& path, TargetKind kind) {
  struct stat st {};
  if (::lstat(path.c_str(), &st) != 0) {
    if (errno == ENOENT) return {};
    return fail(IoError::from_errno(errno));
  }
  if (S_ISLNK(st.st_mode)) return fail(IoError::unexpected_target());
  bool is_dir = S_ISDIR(st.st_mode);
  if ((kind == TargetKind::Folder) != is_dir) return fail(IoError::unexpected_target());
  return {};
}

Result<UniqueFd, IoError> open_no_follow(const std::filesystem::path& path, int flags, unsigned mode) {
  int fd = ::open(path.c_str(), flags | O_NOFOLLOW | O_CLOEXEC, mode);
  if (fd < 0) {
    int err = errno;
    // O_NOFOLLOW on a link gives ELOOP: that is a wrong kind of target, not a system fault.
    if (err == ELOOP) return fail(IoError::unexpected_target());
    return fail(IoError::from_errno(err));
  }
  UniqueFd owned(fd);
  struct stat st {};
  if (::fstat(fd, &st) != 0) return fail(IoError::from_errno(errno));
  if (S_ISDIR(st.st_mode) || S_ISLNK(st.st_mode)) return fail(IoError::unexpected_target());
  return owned;
}

Result<UniqueFd, IoError> open_folder_no_follow(const std::filesystem::path& path) {
  int fd = ::open(path.c_str(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC);
  if (fd < 0) {
    int err = errno;
    if (err == ELOOP || err == ENOTDIR) return fail(IoError::unexpected_target());
    return fail(IoError::from_errno(err));
  }
  return UniqueFd(fd);
}

LockOutcome lock_file_exclusive(int fd, Clock::Instant start, Clock& clock, std::chrono::milliseconds budget) {
  for (;;) {
    if (::flock(fd, LOCK_EX | LOCK_NB) == 0) return LockOutcome::Locked;
    int err = errno;
    if (err == EINTR) continue;
    if (err != EWOULDBLOCK) return LockOutcome::Failed;
    if (clock.monotonic_now() - start >= budget) return LockOutcome::Busy;
    clock.sleep_for(std::chrono::milliseconds(15));
  }
}

Result<std::string, IoError> read_up_to(int fd, std::size_t limit) {
  std::string out;
  char buf[65536];
  while (out.size() < limit) {
    std::size_t want = std::min(sizeof buf, limit - out.size());
    ssize_t n = ::read(fd, buf, want);
    if (n < 0) {
      if (errno == EINTR) continue;
      return fail(IoError::from_errno(errno));
    }
    if (n == 0) break;
    out.append(buf, static_cast<std::size_t>(n));
  }
  return out;
}

Result<std::string, IoError> read_up_to(int fd, std::size_t limit, std::size_t known_size) {
  std::string out;
  out.resize(std::min(limit, known_size + 1));
  std::size_t have = 0;
  while (have < limit) {
    if (have == out.size()) out.resize(std::min(limit, out.size() * 2));
    ssize_t n = ::read(fd, out.data() + have, out.size() - have);
    if (n < 0) {
      if (errno == EINTR) continue;
      return fail(IoError::from_errno(errno));
    }
    if (n == 0) break;
    have += static_cast<std::size_t>(n);
    if (have == known_size && have < out.size()) break;
  }
  out.resize(have);
  return out;
}

int open_without_links(int dir_fd, const char* path, int flags) {
  open_how how{};
  how.flags = static_cast<std::uint64_t>(flags | O_CLOEXEC);
  how.resolve = RESOLVE_NO_SYMLINKS | RESOLVE_NO_MAGICLINKS;
  return static_cast<int>(::syscall(SYS_openat2, dir_fd, path, &how, sizeof how));
}

bool entry_exists(const std::filesystem::path& path) {
  struct stat st {};
  return ::lstat(path.c_str(), &st) == 0;
}

}  // namespace tarvik
