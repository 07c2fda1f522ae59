#include "tarvik/platform/trash.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <ctime>
#include <string>

#include "tarvik/atomic_file.h"
#include "tarvik/platform/known_folders.h"
#include "tarvik/platform/storage.h"
#include "tarvik/unique_fd.h"
#include "tarvik/url.h"

namespace tarvik {

namespace fs = std::filesystem;

std::optional<fs::path> home_trash_folder(const KnownFolders& folders) {
  auto data = folders.xdg_data_home();
  if (!data) return std::nullopt;
  return *data / "Trash";
}

namespace {

Result<void, IoError> ensure_trash_folder(const fs::path& folder) {
  struct stat st {};
  if (::lstat(folder.c_str(), &st) == 0) {
    if (!S_ISDIR(st.st_mode)) return fail(IoError::unexpected_target());
    return {};
  }
  std::error_code ec;
  if (folder.has_parent_path()) fs::create_directories(folder.parent_path(), ec);
  if (ec) return fail(IoError{ec, ec.message()});
  if (::mkdir(folder.c_str(), 0700) != 0 && errno != EEXIST) return fail(IoError::from_errno(errno));
  return {};
}

// The absolute path with every component percent-encoded, "/" kept between them; relative to
// `top` (no leading "/") when given.
std::string encoded_path(const fs::path& absolute, const std::optional<fs::path>& top) {
  std::string out;
  if (top) {
    for (const auto& part : absolute.lexically_relative(*top)) {
      if (!out.empty()) out += "/";
      out += percent_encode(part.string());
    }
    return out;
  }
  for (const auto& part : absolute.relative_path()) {
    out += "/";
    out += percent_encode(part.string());
  }
  return out.empty() ? "/" : out;
}

std::string deletion_date(Clock& clock) {
  std::time_t t = std::chrono::system_clock::to_time_t(clock.wall_now());
  std::tm local {};
  ::localtime_r(&t, &local);
  char buf[32];
  std::strftime(buf, sizeof buf, "%Y-%m-%dT%H:%M:%S", &local);
  return buf;
}

std::string candidate_name(const std::string& name, int n) {
  if (n == 1) return name;
  fs::path p(name);
  std::string stem = p.stem().string();
  std::string ext = p.extension().string();
  return stem + "." + std::to_string(n) + ext;
}

Result<void, IoError> write_all(int fd, const std::string& text) {
  std::size_t done = 0;
  while (done < text.size()) {
    ssize_t n = ::write(fd, text.data() + done, text.size() - done);
    if (n < 0) {
      if (errno == EINTR) continue;
      return fail(IoError::from_errno(errno));
    }
    done += static_cast<std::size_t>(n);
  }
  if (::fsync(fd) != 0) return fail(IoError::from_errno(errno));
  return {};
}

// Copies across file systems, then removes the original. A failed copy is taken back.
Result<void, IoError> copy_then_remove(const fs::path& from, const fs::path& to) {
  std::error_code ec;
  fs::copy(from, to, fs::copy_options::recursive | fs::copy_options::copy_symlinks, ec);
  if (ec) {
    std::error_code ignored;
    fs::remove_all(to, ignored);
    return fail(IoError{ec, ec.message()});
  }
  fs::remove_all(from, ec);
  if (ec) return fail(IoError{ec, ec.message()});
  return {};
}

}  // namespace

Result<fs::path, IoError> move_to_trash(const fs::path& item_in, const fs::path& trash_folder, Clock& clock,
                                        const std::optional<fs::path>& top) {
  std::string text = item_in.string();
  while (text.size() > 1 && text.back() == '/') text.pop_back();
  std::error_code ec;
  fs::path item = fs::absolute(fs::path(text), ec);
  if (ec) return fail(IoError{ec, ec.message()});
  struct stat st {};
  if (::lstat(item.c_str(), &st) != 0) return fail(IoError::from_errno(errno));
  std::string name = item.filename().string();
  if (name.empty() || name == "." || name == "..") return fail(IoError::from_errno(EINVAL));

  fs::path files = trash_folder / "files";
  fs::path info = trash_folder / "info";
  TARVIK_TRY(ensure_trash_folder(trash_folder));
  TARVIK_TRY(ensure_trash_folder(files));
  TARVIK_TRY(ensure_trash_folder(info));

  std::string record = "[Trash Info]\nPath=" + encoded_path(item, top) + "\nDeletionDate=" + deletion_date(clock) + "\n";
  for (int n = 1; n < 10000; ++n) {
    std::string candidate = candidate_name(name, n);
    fs::path info_file = info / (candidate + ".trashinfo");
    // The record is made first and exclusively: it reserves the name.
    UniqueFd fd(::open(info_file.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0600));
    if (!fd) {
      if (errno == EEXIST) continue;
      return fail(IoError::from_errno(errno));
    }
    fs::path target = files / candidate;
    auto written = write_all(fd.get(), record);
    fd.reset();
    if (!written.ok()) {
      ::unlink(info_file.c_str());
      return written.failure();
    }
    auto moved = move_noclobber(item, target);
    if (moved.ok()) return target;
    if (moved.error().code == std::errc::file_exists) {
      // An entry without a record holds the name: keep looking.
      ::unlink(info_file.c_str());
      continue;
    }
    if (moved.error().code == std::errc::cross_device_link) {
      auto copied = copy_then_remove(item, target);
      if (copied.ok()) return target;
      // The copy is taken back when it failed; when only the removal failed, the copy stays in
      // the trash with its record and the error is reported.
      if (!entry_exists(target)) ::unlink(info_file.c_str());
      return copied.failure();
    }
    ::unlink(info_file.c_str());
    return moved.failure();
  }
  return fail(IoError::from_errno(EEXIST));
}

namespace {

// A folder of ours: made 0700 when missing; no link, owned by `uid`, writable by no one else.
bool own_private_folder(const fs::path& folder, unsigned uid) {
  if (::mkdir(folder.c_str(), 0700) != 0 && errno != EEXIST) return false;
  struct stat st {};
  if (::lstat(folder.c_str(), &st) != 0 || !S_ISDIR(st.st_mode)) return false;
  return st.st_uid == uid && (st.st_mode & (S_IWGRP | S_IWOTH)) == 0;
}

// The device of the path, or of its nearest existing parent.
std::optional<dev_t> device_of_nearest(fs::path path) {
  for (;;) {
    struct stat st {};
    if (::stat(path.c_str(), &st) == 0) return st.st_dev;
    if (!path.has_parent_path() || path.parent_path() == path) return std::nullopt;
    path = path.parent_path();
  }
}

// The item's absolute path with its folder made canonical (the entry itself is not followed).
std::optional<fs::path> with_canonical_folder(const fs::path& item) {
  std::string text = item.string();
  while (text.size() > 1 && text.back() == '/') text.pop_back();
  std::error_code ec;
  fs::path absolute = fs::absolute(fs::path(text), ec);
  if (ec || !absolute.has_filename()) return std::nullopt;
  fs::path folder = fs::canonical(absolute.parent_path(), ec);
  if (ec) return std::nullopt;
  return folder / absolute.filename();
}

}  // namespace

std::optional<fs::path> top_trash_folder(const fs::path& top, unsigned uid) {
  const fs::path shared = top / ".Trash";
  struct stat st {};
  if (::lstat(shared.c_str(), &st) == 0 && S_ISDIR(st.st_mode) && (st.st_mode & S_ISVTX) != 0) {
    fs::path mine = shared / std::to_string(uid);
    if (own_private_folder(mine, uid)) return mine;
  }
  fs::path own = top / (".Trash-" + std::to_string(uid));
  if (own_private_folder(own, uid)) return own;
  return std::nullopt;
}

std::optional<fs::path> file_system_top(const fs::path& item) {
  auto absolute = with_canonical_folder(item);
  if (!absolute) return std::nullopt;
  struct stat st {};
  if (::lstat(absolute->c_str(), &st) != 0) return std::nullopt;
  fs::path folder = absolute->parent_path();
  while (folder.has_parent_path() && folder.parent_path() != folder) {
    struct stat up {};
    if (::lstat(folder.parent_path().c_str(), &up) != 0 || up.st_dev != st.st_dev) break;
    folder = folder.parent_path();
  }
  return folder;
}

DesktopTrash::DesktopTrash(const KnownFolders& folders, Clock& clock) : folders_(folders), clock_(clock) {}

Result<fs::path, IoError> DesktopTrash::trash(const fs::path& item_in) {
  auto item = with_canonical_folder(item_in);
  if (!item) return fail(IoError::from_errno(ENOENT));
  struct stat st {};
  if (::lstat(item->c_str(), &st) != 0) return fail(IoError::from_errno(errno));

  const auto home = home_trash_folder(folders_);
  if (home && device_of_nearest(*home) == st.st_dev) return move_to_trash(*item, *home, clock_);

  if (auto top = file_system_top(*item)) {
    if (auto folder = top_trash_folder(*top, ::geteuid())) {
      auto moved = move_to_trash(*item, *folder, clock_, *top);
      if (moved.ok()) return moved;
    }
  }
  // Across file systems the home trash takes a copy and the original is removed after it.
  if (home) return move_to_trash(*item, *home, clock_);
  return fail(IoError::from_errno(ENOTSUP));
}

Result<fs::path, IoError> FakeTrash::trash(const fs::path& item) {
  if (refuse) return fail(IoError::from_errno(ENOTSUP));
  trashed.push_back(item);
  return item;
}

}  // namespace tarvik
