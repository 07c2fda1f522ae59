#include "tarvik/temp_file.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <utility>

#include "tarvik/atomic_file.h"
#include "tarvik/fd_io.h"
#include "tarvik/random.h"

namespace tarvik {

namespace fs = std::filesystem;

namespace {

int system_rename(const char* from, const char* to, bool replace) {
  if (replace) return ::rename(from, to);
  auto moved = move_noclobber(from, to);
  if (moved) return 0;
  errno = moved.error().code.value();
  return -1;
}

std::atomic<CommitRename>& rename_call() {
  static std::atomic<CommitRename> call{&system_rename};
  return call;
}

void flush_folder(const fs::path& target) {
  fs::path dir = target.parent_path();
  if (dir.empty()) dir = ".";
  int dfd = ::open(dir.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  if (dfd >= 0) {
    ::fsync(dfd);
    ::close(dfd);
  }
}

}  // namespace

TempFile::TempFile(TempFile&& o) noexcept : fd_(std::move(o.fd_)), path_(std::exchange(o.path_, {})) {}

TempFile& TempFile::operator=(TempFile&& o) noexcept {
  if (this != &o) {
    remove();
    fd_ = std::move(o.fd_);
    path_ = std::exchange(o.path_, {});
  }
  return *this;
}

Result<TempFile, IoError> TempFile::create_in(const fs::path& folder, unsigned mode) {
  const fs::path base = folder.empty() ? fs::path(".") : folder;
  for (int attempt = 0; attempt < 100; ++attempt) {
    fs::path p = base / (".tmp" + random_alnum(6));
    int fd = ::open(p.c_str(), O_RDWR | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, mode);
    if (fd >= 0) {
      TempFile file;
      file.fd_.reset(fd);
      file.path_ = std::move(p);
      return file;
    }
    if (errno != EEXIST) return fail(IoError::from_errno(errno));
  }
  return fail(IoError::from_errno(EEXIST));
}

Result<void, IoError> TempFile::write(std::string_view bytes) {
  if (!fd_) return fail(IoError::from_errno(EBADF));
  if (!write_all(fd_.get(), bytes)) return fail(IoError::from_errno(errno ? errno : EIO));
  return {};
}

Result<void, IoError> TempFile::flush() const {
  if (!fd_) return fail(IoError::from_errno(EBADF));
  if (::fsync(fd_.get()) != 0) return fail(IoError::from_errno(errno));
  return {};
}

void TempFile::remove() {
  fd_.reset();
  if (!path_.empty()) {
    ::unlink(path_.c_str());
    path_.clear();
  }
}

struct TempFileCommit {
  static Result<UniqueFd, TempFileRefused> run(TempFile file, const fs::path& target, bool replace) {
    if (!file.valid()) return fail(TempFileRefused{IoError::from_errno(EBADF), std::move(file)});
    if (rename_call().load()(file.path_.c_str(), target.c_str(), replace) != 0) {
      int err = errno ? errno : EIO;
      return fail(TempFileRefused{IoError::from_errno(err), std::move(file)});
    }
    file.path_.clear();
    flush_folder(target);
    return std::move(file.fd_);
  }
};

Result<UniqueFd, TempFileRefused> persist_temp_file(TempFile file, const fs::path& target) {
  return TempFileCommit::run(std::move(file), target, true);
}

Result<UniqueFd, TempFileRefused> persist_temp_file_noclobber(TempFile file, const fs::path& target) {
  return TempFileCommit::run(std::move(file), target, false);
}

Result<UniqueFd, TempFileRefused> commit_temp_file_to(TempFile file, const fs::path& target) {
  return persist_temp_file_noclobber(std::move(file), target);
}

ScopedCommitRename::ScopedCommitRename(CommitRename rename) : previous_(rename_call().exchange(rename)) {}
ScopedCommitRename::~ScopedCommitRename() { rename_call().store(previous_); }

}  // namespace tarvik
