#include "tarvik/backend/profiles/profile_store.h"

#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <memory>
#include <system_error>

#include "tarvik/backend/documents.h"
#include "tarvik/backend/profiles/profile_ids.h"
#include "tarvik/clock.h"
#include "tarvik/platform/storage.h"
#include "tarvik/random.h"

namespace tarvik {

namespace fs = std::filesystem;

Status ensure_dir(const fs::path& path) {
  if (!check_storage_target(path, TargetKind::Folder)) return fail(document_unreadable());
  std::error_code ec;
  fs::create_directories(path, ec);
  if (ec) return fail(document_unreadable());
  if (!check_storage_target(path, TargetKind::Folder)) return fail(document_unreadable());
  // A missing path passes the check, so make sure the folder is really there now.
  if (!entry_exists(path)) return fail(document_unreadable());
  return {};
}

Result<std::uint64_t> now_epoch_millis() {
  auto since = default_clock().wall_now().time_since_epoch();
  auto millis = std::chrono::duration_cast<std::chrono::milliseconds>(since).count();
  if (since.count() < 0 || millis < 0) return fail(500, kProfileFilesUnsafe);
  return static_cast<std::uint64_t>(millis);
}

Status list_folder_tree(const fs::path& folder, std::vector<fs::path>& out, std::size_t depth) {
  if (out.size() > kMaxTreeEntries || depth > kMaxTreeDepth) return fail(500, kProfileFilesUnsafe);
  if (!check_storage_target(folder, TargetKind::Folder)) return fail(document_unreadable());
  auto fd = open_folder_no_follow(folder);
  if (!fd) return fail(document_unreadable());
  DIR* raw = ::fdopendir(fd->get());
  if (!raw) return fail(document_unreadable());
  fd->release();  // the listing owns the descriptor now
  std::unique_ptr<DIR, int (*)(DIR*)> dir(raw, ::closedir);
  for (;;) {
    errno = 0;
    dirent* e = ::readdir(dir.get());
    if (!e) {
      if (errno != 0) return fail(document_unreadable());
      break;
    }
    std::string_view name = e->d_name;
    if (name == "." || name == "..") continue;
    fs::path entry = folder / e->d_name;
    struct stat st {};
    if (::fstatat(::dirfd(dir.get()), e->d_name, &st, AT_SYMLINK_NOFOLLOW) != 0) return fail(document_unreadable());
    bool is_folder = S_ISDIR(st.st_mode);
    if (!check_storage_target(entry, is_folder ? TargetKind::Folder : TargetKind::File))
      return fail(document_unreadable());
    if (is_folder) TARVIK_TRY(list_folder_tree(entry, out, depth + 1));
    out.push_back(std::move(entry));
  }
  return {};
}

Status remove_folder_tree(const fs::path& path) {
  struct stat st {};
  if (::lstat(path.c_str(), &st) != 0) {
    if (errno == ENOENT) return {};
    return fail(document_unreadable());
  }
  bool is_folder = S_ISDIR(st.st_mode);
  if (!check_storage_target(path, is_folder ? TargetKind::Folder : TargetKind::File))
    return fail(document_unreadable());
  if (!is_folder) {
    if (::unlink(path.c_str()) != 0) return fail(document_unreadable());
    return {};
  }
  std::vector<fs::path> entries;
  TARVIK_TRY(list_folder_tree(path, entries));
  for (const auto& entry : entries) {
    struct stat est {};
    bool entry_is_folder = ::lstat(entry.c_str(), &est) == 0 && S_ISDIR(est.st_mode);
    int r = entry_is_folder ? ::rmdir(entry.c_str()) : ::unlink(entry.c_str());
    if (r != 0) return fail(document_unreadable());
  }
  if (::rmdir(path.c_str()) != 0) return fail(document_unreadable());
  return {};
}

Result<std::uint64_t, IoError> copy_reader_to_writer(FileOps& ops, int reader, int writer) {
  char buffer[8192];
  std::uint64_t total = 0;
  for (;;) {
    auto n = ops.read_some(reader, buffer, sizeof buffer);
    if (!n) return n.failure();
    if (*n == 0) return total;
    auto written = ops.write_all(writer, buffer, *n);
    if (!written) return written.failure();
    total += *n;
  }
}

std::string profile_label(std::string_view name, std::string_view profile_id) {
  std::string label(name);
  label += ' ';
  label += profile_id.substr(0, 8);
  return label;
}

Result<std::string> new_profile_id() {
  auto bytes = random_bytes(16);
  if (!bytes) return fail(document_unreadable());
  auto& b = *bytes;
  b[6] = static_cast<unsigned char>((b[6] & 0x0f) | 0x40);
  b[8] = static_cast<unsigned char>((b[8] & 0x3f) | 0x80);
  std::string h = to_hex(b);
  return h.substr(0, 8) + "-" + h.substr(8, 4) + "-" + h.substr(12, 4) + "-" + h.substr(16, 4) + "-" + h.substr(20);
}

}  // namespace tarvik
