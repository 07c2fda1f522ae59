#include "tarvik/atomic_file.h"

#include <fcntl.h>
#include <linux/fs.h>
#include <sys/stat.h>
#include <sys/syscall.h>
#include <unistd.h>

#include <cerrno>

#include "tarvik/temp_file.h"

namespace tarvik {

namespace fs = std::filesystem;

Result<void, IoError> write_file_atomically(const fs::path& target, std::string_view bytes, unsigned mode) {
  fs::path dir = target.parent_path();
  if (dir.empty()) dir = ".";
  auto tmp = TempFile::create_in(dir, mode);
  if (!tmp) return tmp.failure();
  if (auto w = tmp->write(bytes); !w) return w;
  if (auto f = tmp->flush(); !f) return f;
  auto committed = persist_temp_file(std::move(tmp).value(), target);
  if (!committed) return fail(committed.error().error);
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
