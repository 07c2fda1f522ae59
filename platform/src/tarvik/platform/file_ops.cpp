#include "tarvik/platform/file_ops.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>

#include "tarvik/platform/storage.h"

namespace tarvik {

namespace {

std::atomic<FileOps*> g_ops{nullptr};

// A regular file only: open_no_follow already refuses links and folders; pipes, sockets and
// devices are refused here too.
Result<UniqueFd, IoError> open_checked(const std::filesystem::path& path, int flags, unsigned mode) {
  auto fd = open_no_follow(path, flags, mode);
  if (!fd) return fd;
  struct stat st {};
  if (::fstat(fd->get(), &st) != 0) return fail(IoError::from_errno(errno));
  if (!S_ISREG(st.st_mode)) return fail(IoError::unexpected_target());
  return fd;
}

}  // namespace

Result<UniqueFd, IoError> FileOps::open_read(const std::filesystem::path& path) {
  // O_NONBLOCK keeps a named pipe from stalling the open; it is refused right after.
  auto fd = open_checked(path, O_RDONLY | O_NONBLOCK, 0);
  if (!fd) return fd;
  int flags = ::fcntl(fd->get(), F_GETFL);
  if (flags >= 0) ::fcntl(fd->get(), F_SETFL, flags & ~O_NONBLOCK);
  return fd;
}

Result<UniqueFd, IoError> FileOps::create_new(const std::filesystem::path& path, unsigned mode) {
  return open_checked(path, O_WRONLY | O_CREAT | O_EXCL, mode);
}

Result<std::size_t, IoError> FileOps::read_some(int fd, void* buffer, std::size_t size) {
  for (;;) {
    ssize_t n = ::read(fd, buffer, size);
    if (n >= 0) return static_cast<std::size_t>(n);
    if (errno != EINTR) return fail(IoError::from_errno(errno));
  }
}

Result<void, IoError> FileOps::write_all(int fd, const void* buffer, std::size_t size) {
  const char* p = static_cast<const char*>(buffer);
  while (size > 0) {
    ssize_t n = ::write(fd, p, size);
    if (n < 0) {
      if (errno == EINTR) continue;
      return fail(IoError::from_errno(errno));
    }
    p += n;
    size -= static_cast<std::size_t>(n);
  }
  return {};
}

FileOps& system_file_ops() {
  static FileOps ops;
  return ops;
}

FileOps& default_file_ops() {
  FileOps* ops = g_ops.load();
  return ops ? *ops : system_file_ops();
}

ScopedFileOps::ScopedFileOps(FileOps& ops) : previous_(g_ops.exchange(&ops)) {}

ScopedFileOps::~ScopedFileOps() { g_ops.store(previous_); }

void FaultyFileOps::fail_after(Call call, std::uint64_t succeed, int error) {
  errors_[index(call)].store(error);
  limits_[index(call)].store(succeed);
}

int FaultyFileOps::take(Call call) {
  std::uint64_t n = counters_[index(call)].fetch_add(1);
  return n >= limits_[index(call)].load() ? errors_[index(call)].load() : 0;
}

Result<UniqueFd, IoError> FaultyFileOps::open_read(const std::filesystem::path& path) {
  if (int err = take(Call::OpenRead)) return fail(IoError::from_errno(err));
  return FileOps::open_read(path);
}

Result<UniqueFd, IoError> FaultyFileOps::create_new(const std::filesystem::path& path, unsigned mode) {
  if (int err = take(Call::CreateNew)) return fail(IoError::from_errno(err));
  return FileOps::create_new(path, mode);
}

Result<std::size_t, IoError> FaultyFileOps::read_some(int fd, void* buffer, std::size_t size) {
  if (int err = take(Call::ReadSome)) return fail(IoError::from_errno(err));
  return FileOps::read_some(fd, buffer, size);
}

Result<void, IoError> FaultyFileOps::write_all(int fd, const void* buffer, std::size_t size) {
  if (int err = take(Call::WriteAll)) return fail(IoError::from_errno(err));
  return FileOps::write_all(fd, buffer, size);
}

}  // namespace tarvik
