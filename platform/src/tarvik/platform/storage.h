#pragma once
// Storage checks that every path of the data folder goes through: no links followed, no
// file where a folder belongs (or the reverse), document locks that exclude other threads
// and other processes alike.
#include <chrono>
#include <filesystem>
#include <string>

#include "tarvik/clock.h"
#include "tarvik/io_error.h"
#include "tarvik/result.h"
#include "tarvik/unique_fd.h"

namespace tarvik {

enum class TargetKind { File, Folder };

// Looks at the entry itself (lstat). A missing path passes; a link fails, so does a folder
// where a file is expected and anything but a folder where a folder is expected.
Result<void, IoError> check_storage_target(const std::filesystem::path& path, TargetKind kind);

// Opens without following a link at the last component (O_NOFOLLOW); the opened object must
// not be a folder. Missing files give ENOENT (IoError::not_found()).
Result<UniqueFd, IoError> open_no_follow(const std::filesystem::path& path, int flags, unsigned mode = 0644);

// Opens a folder without following a link at the last component.
Result<UniqueFd, IoError> open_folder_no_follow(const std::filesystem::path& path);

enum class LockOutcome { Locked, Busy, Failed };
// Exclusive lock on the whole file through its open file description (flock), so two opens in
// one process exclude each other too. Tried without blocking every 15 ms until `budget` has
// passed since `start`. The lock lasts until the descriptor is closed.
LockOutcome lock_file_exclusive(int fd, Clock::Instant start, Clock& clock,
                                std::chrono::milliseconds budget = std::chrono::milliseconds(800));

// Opens `path` relative to the folder `dir_fd` without following a link at any component
// (openat2 with RESOLVE_NO_SYMLINKS): a link anywhere on the way fails with ELOOP. Fails with
// ENOSYS on kernels without openat2; callers then take their component-by-component path.
int open_without_links(int dir_fd, const char* path, int flags);

// Reads up to `limit` bytes (EINTR repeated). Reading stops at the limit, so a caller that
// asks for its size limit plus one byte learns that a file is too large without reading it all.
Result<std::string, IoError> read_up_to(int fd, std::size_t limit);
// The same for a regular file whose size is already known (from fstat): one buffer of that
// size plus one byte, read straight into the result; a read that comes up short exactly at the
// known size is the end of the file, so an unchanged file takes a single read.
Result<std::string, IoError> read_up_to(int fd, std::size_t limit, std::size_t known_size);

// Whether the entry exists (lstat).
bool entry_exists(const std::filesystem::path& path);

}  // namespace tarvik
