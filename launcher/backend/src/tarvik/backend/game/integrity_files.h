#pragma once
// The game folder's crash files, the folder that keeps a profile's verified copy, and the
// listing of plain files that the verified copy and the live-mod check read.
#include <sys/stat.h>

#include <cstdint>
#include <filesystem>
#include <string>
#include <string_view>
#include <vector>

#include "tarvik/backend/game/verified_files.h"
#include "tarvik/io_error.h"
#include "tarvik/result.h"

namespace tarvik {

inline constexpr const char* kVerifiedCopyUnreadable = "The verified copy of this profile could not be read.";
// How many entries of one folder the crash-file listing reads, and how many of the newest
// crash files of one folder it keeps.
inline constexpr std::size_t kMaxCrashFolderEntries = 100000;
inline constexpr std::size_t kMaxCrashFilesPerFolder = 2048;

// hs_err_pid*.log in the game folder, then *.txt in its crash-reports folder (endings compared
// byte for byte), each group in listing order. A link or a file where either folder belongs is
// an error; a missing or unlistable folder is skipped, as are links and folders with a matching
// name.
Result<std::vector<std::filesystem::path>, IoError> count_crash_reports(const std::filesystem::path& game_folder);

// "integrity/<profile id>" of the data folder, once the profile resolves (its errors pass
// through); a link or file standing there gives 500 "The verified copy of this profile could
// not be read.". The folder is not created.
Result<std::filesystem::path> integrity_folder(const std::filesystem::path& home, std::string_view profile_id);

struct IntegrityFile {
  std::string name;
  std::uint32_t mode = 0;
  std::uint64_t size = 0;
  FileTimeNanos changed = 0;  // status change, the nearest this system keeps to a creation time
  FileTimeNanos accessed = 0;
  FileTimeNanos modified = 0;
};

// The regular files of one folder (no folders, links or other kinds; names that are valid
// UTF-8), sorted by name in byte order; empty when the folder cannot be listed.
std::vector<IntegrityFile> list_integrity_files(const std::filesystem::path& folder);

}  // namespace tarvik
