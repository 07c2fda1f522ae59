#include "tarvik/backend/game/integrity_files.h"

#include <dirent.h>
#include <fcntl.h>

#include <algorithm>
#include <memory>

#include "tarvik/backend/profiles/profile_dir.h"
#include "tarvik/platform/storage.h"
#include "tarvik/text.h"

namespace tarvik {

namespace fs = std::filesystem;

namespace {

using Listing = std::unique_ptr<DIR, int (*)(DIR*)>;

Listing open_listing(const fs::path& folder) { return Listing(::opendir(folder.c_str()), ::closedir); }

FileTimeNanos nanos_since_1970(const struct timespec& t) {
  if (t.tv_sec < 0) return 0;
  return static_cast<FileTimeNanos>(t.tv_sec) * 1'000'000'000u + static_cast<FileTimeNanos>(t.tv_nsec);
}

struct CrashFile {
  fs::path path;
  FileTimeNanos modified;
  std::size_t order;
};

// The folder read whole (up to the entry bound), so a new file is never missed because the
// listing put it late; when more files match than are kept, the newest are kept.
Result<void, IoError> list_crash_files(const fs::path& folder, bool (*matches)(std::string_view),
                                       std::vector<fs::path>& out) {
  if (auto checked = check_storage_target(folder, TargetKind::Folder); !checked) return checked;
  Listing dir = open_listing(folder);
  if (!dir) return {};
  std::vector<CrashFile> found;
  std::size_t seen = 0;
  while (dirent* e = ::readdir(dir.get())) {
    std::string_view name = e->d_name;
    if (name == "." || name == "..") continue;
    if (++seen > kMaxCrashFolderEntries) break;
    if (!is_valid_utf8(name) || !matches(name)) continue;
    struct stat st {};
    if (::fstatat(::dirfd(dir.get()), e->d_name, &st, AT_SYMLINK_NOFOLLOW) != 0) continue;
    if (S_ISDIR(st.st_mode) || S_ISLNK(st.st_mode)) continue;
    found.push_back({folder / e->d_name, nanos_since_1970(st.st_mtim), found.size()});
  }
  if (found.size() > kMaxCrashFilesPerFolder) {
    auto newest_first = [](const CrashFile& a, const CrashFile& b) { return a.modified > b.modified; };
    std::nth_element(found.begin(), found.begin() + kMaxCrashFilesPerFolder - 1, found.end(), newest_first);
    found.resize(kMaxCrashFilesPerFolder);
    std::sort(found.begin(), found.end(), [](const CrashFile& a, const CrashFile& b) { return a.order < b.order; });
  }
  for (auto& file : found) out.push_back(std::move(file.path));
  return {};
}

bool is_fatal_error_log(std::string_view name) { return starts_with(name, "hs_err_pid") && ends_with(name, ".log"); }
bool is_crash_report(std::string_view name) { return ends_with(name, ".txt"); }

}  // namespace

Result<std::vector<fs::path>, IoError> count_crash_reports(const fs::path& game_folder) {
  std::vector<fs::path> out;
  if (auto r = list_crash_files(game_folder, &is_fatal_error_log, out); !r) return r.failure();
  if (auto r = list_crash_files(game_folder / "crash-reports", &is_crash_report, out); !r) return r.failure();
  return out;
}

Result<fs::path> integrity_folder(const fs::path& home, std::string_view profile_id) {
  auto dir = resolve_profile_dir(home, profile_id);
  if (!dir) return dir.failure();
  const fs::path integrity = home / "integrity";
  const fs::path folder = integrity / std::string(profile_id);
  if (!check_storage_target(integrity, TargetKind::Folder) || !check_storage_target(folder, TargetKind::Folder))
    return fail(500, kVerifiedCopyUnreadable);
  return folder;
}

std::vector<IntegrityFile> list_integrity_files(const fs::path& folder) {
  std::vector<IntegrityFile> out;
  Listing dir = open_listing(folder);
  if (!dir) return out;
  while (dirent* e = ::readdir(dir.get())) {
    std::string name = e->d_name;
    if (name == "." || name == ".." || !is_valid_utf8(name)) continue;
    struct stat st {};
    if (::fstatat(::dirfd(dir.get()), e->d_name, &st, AT_SYMLINK_NOFOLLOW) != 0 || !S_ISREG(st.st_mode)) continue;
    out.push_back({std::move(name), static_cast<std::uint32_t>(st.st_mode), static_cast<std::uint64_t>(st.st_size),
                   nanos_since_1970(st.st_ctim), nanos_since_1970(st.st_atim), nanos_since_1970(st.st_mtim)});
  }
  std::sort(out.begin(), out.end(), [](const IntegrityFile& a, const IntegrityFile& b) { return a.name < b.name; });
  return out;
}

}  // namespace tarvik
