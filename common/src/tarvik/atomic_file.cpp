#include "tarvik/atomic_file.h"

#include <fcntl.h>
#include <linux/fs.h>
#include <sys/stat.h>
#include <sys/syscall.h>
#include <unistd.h>

#include <cerrno>

#include "tarvik/fd_io.h"
#include "tarvik/random.h"
#include "tarvik/unique_fd.h"

namespace tarvik {

namespace fs = std::filesystem;

Result<void, IoError> write_file_atomically(const fs::path& target, std::string_view bytes, unsigned mode) {
  fs::path dir = target.parent_path();
  if (dir.empty()) dir = ".";
  UniqueFd fd;
  fs::path tmp;
  for (int attempt = 0; attempt < 64 && !fd; ++attempt) {
    tmp = dir / (".tmp" + random_alnum(6));
    int raw = ::open(tmp.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC | O_NOFOLLOW, mode);
    if (raw >= 0) fd.reset(raw);
    else if (errno != EEXIST) return fail(IoError::from_errno(errno));
  }
  if (!fd) return fail(IoError::from_errno(EEXIST));
  auto cleanup = [&](int err) {
    fd.reset();
    ::unlink(tmp.c_str());
    return fail(IoError::from_errno(err));
  };
  if (!write_all(fd.get(), bytes)) return cleanup(errno);
  if (::fsync(fd.get()) != 0) return cleanup(errno);
  fd.reset();
  if (::rename(tmp.c_str(), target.c_str()) != 0) {
    int err = errno;
    ::unlink(tmp.c_str());
    return fail(IoError::from_errno(err));
  }
  int dfd = ::open(dir.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  if (dfd >= 0) {
    ::fsync(dfd);
    ::close(dfd);
  }
  return {};
}

Result<void, IoError> move_noclobber(const fs::path& from, const fs::path& to) {
  long r = ::syscall(SYS_renameat2, AT_FDCWD, from.c_str(), AT_FDCWD, to.c_str(), RENAME_NOREPLACE);
  if (r == 0) return {};
  int err = errno;
  if (err != EINVAL && err != ENOSYS) return fail(IoError::from_errno(err));
  // File systems without RENAME_NOREPLACE: a hard link fails when the target exists.
  if (::link(from.c_str(), to.c_str()) != 0) return fail(IoError::from_errno(errno));
  ::unlink(from.c_str());
  return {};
}

}  // namespace tarvik
