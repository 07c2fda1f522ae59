#pragma once
// The file operations that copies of user data go through, behind one replaceable object so
// that tests can make a chosen call fail (a full disk, a file held open by another program).
#include <array>
#include <atomic>
#include <cstddef>
#include <cstdint>
#include <filesystem>

#include "tarvik/io_error.h"
#include "tarvik/result.h"
#include "tarvik/unique_fd.h"

namespace tarvik {

class FileOps {
 public:
  virtual ~FileOps() = default;

  // Opens an existing file for reading without following a link at the last component; a
  // link or a folder there is refused with IoError::unexpected_target().
  virtual Result<UniqueFd, IoError> open_read(const std::filesystem::path& path);
  // Creates a new file for writing; fails with EEXIST when anything stands at the path and
  // never follows a link there.
  virtual Result<UniqueFd, IoError> create_new(const std::filesystem::path& path, unsigned mode = 0644);
  // One read of at most `size` bytes (interrupted reads are repeated); 0 at the end.
  virtual Result<std::size_t, IoError> read_some(int fd, void* buffer, std::size_t size);
  // Writes every byte (short and interrupted writes are continued).
  virtual Result<void, IoError> write_all(int fd, const void* buffer, std::size_t size);
};

// The operating system's operations.
FileOps& system_file_ops();
// The operations in use; tests swap them through ScopedFileOps.
FileOps& default_file_ops();

// Makes `ops` the operations in use while it lives and puts back the ones in use before,
// however the scope is left.
class ScopedFileOps {
 public:
  explicit ScopedFileOps(FileOps& ops);
  ~ScopedFileOps();
  ScopedFileOps(const ScopedFileOps&) = delete;
  ScopedFileOps& operator=(const ScopedFileOps&) = delete;

 private:
  FileOps* previous_;
};

// For tests: the system operations, except that the chosen kind of call fails with the chosen
// error once a number of such calls have succeeded. Safe to use from several threads.
class FaultyFileOps final : public FileOps {
 public:
  enum class Call : std::size_t { OpenRead, CreateNew, ReadSome, WriteAll };

  // Lets `succeed` calls of `call` through, then fails every further one with `error`.
  void fail_after(Call call, std::uint64_t succeed, int error = EIO);
  std::uint64_t calls(Call call) const { return counters_[index(call)].load(); }

  Result<UniqueFd, IoError> open_read(const std::filesystem::path& path) override;
  Result<UniqueFd, IoError> create_new(const std::filesystem::path& path, unsigned mode = 0644) override;
  Result<std::size_t, IoError> read_some(int fd, void* buffer, std::size_t size) override;
  Result<void, IoError> write_all(int fd, const void* buffer, std::size_t size) override;

 private:
  static constexpr std::size_t index(Call c) { return static_cast<std::size_t>(c); }
  // The error to give for this call, or 0 to let it through.
  int take(Call call);

  std::array<std::atomic<std::uint64_t>, 4> counters_{};
  std::array<std::atomic<std::uint64_t>, 4> limits_{UINT64_MAX, UINT64_MAX, UINT64_MAX, UINT64_MAX};
  std::array<std::atomic<int>, 4> errors_{};
};

}  // namespace tarvik
