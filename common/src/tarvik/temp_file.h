#pragma once
// Temporary files beside their final place, and the one step that commits such a file onto its
// target: a rename that replaces the target or refuses to, followed by a flush of the folder.
#include <filesystem>
#include <string_view>

#include "tarvik/io_error.h"
#include "tarvik/result.h"
#include "tarvik/unique_fd.h"

namespace tarvik {

// A file created exclusively as ".tmp" + six random letters and digits in a chosen folder,
// open for reading and writing. Dropping it closes and deletes it; a commit hands its
// descriptor back and forgets the temporary name.
class TempFile {
 public:
  TempFile() = default;
  TempFile(TempFile&& o) noexcept;
  TempFile& operator=(TempFile&& o) noexcept;
  TempFile(const TempFile&) = delete;
  TempFile& operator=(const TempFile&) = delete;
  ~TempFile() { remove(); }

  // A name that is taken is drawn again; the folder must exist (it is never created here).
  static Result<TempFile, IoError> create_in(const std::filesystem::path& folder, unsigned mode = 0644);

  int fd() const { return fd_.get(); }
  const std::filesystem::path& path() const { return path_; }
  bool valid() const { return !path_.empty(); }

  Result<void, IoError> write(std::string_view bytes);
  // Flushes the written bytes to the disk.
  Result<void, IoError> flush() const;
  // Closes and deletes the file now.
  void remove();

 private:
  friend struct TempFileCommit;
  UniqueFd fd_;
  std::filesystem::path path_;
};

// A refused commit: the error and the temporary file, still in place, for the caller to drop
// (which deletes it) or keep.
struct TempFileRefused {
  IoError error;
  TempFile file;
};

// Renames the temporary file over `target`, replacing a file there, and flushes the folder.
// On success the open file, now known under the target's name.
Result<UniqueFd, TempFileRefused> persist_temp_file(TempFile file, const std::filesystem::path& target);
// The same move, but only when nothing stands at `target` (EEXIST otherwise); an existing
// file is never replaced.
Result<UniqueFd, TempFileRefused> persist_temp_file_noclobber(TempFile file, const std::filesystem::path& target);
// Places a downloaded or copied file: the no-replace move above.
Result<UniqueFd, TempFileRefused> commit_temp_file_to(TempFile file, const std::filesystem::path& target);

// The rename that commits use: 0 or -1 with errno, like the system call. Tests put in one that
// fails while the object lives.
using CommitRename = int (*)(const char* from, const char* to, bool replace);
class ScopedCommitRename {
 public:
  explicit ScopedCommitRename(CommitRename rename);
  ~ScopedCommitRename();
  ScopedCommitRename(const ScopedCommitRename&) = delete;
  ScopedCommitRename& operator=(const ScopedCommitRename&) = delete;

 private:
  CommitRename previous_;
};

}  // namespace tarvik
