#pragma once
// The read-only routes about a profile's game: its live log, its log and crash-report files,
// the tail of one of them, and the facts of its last crash.
#include <filesystem>
#include <string_view>

#include "tarvik/backend/launch/game_table.h"
#include "tarvik/json_io.h"
#include "tarvik/result.h"

namespace tarvik {

inline constexpr const char* kLogFileUnreadable = "That log file could not be read.";
inline constexpr std::size_t kMaxListedLogFiles = 60;
inline constexpr std::uint64_t kLogFileTailBytes = 524288;
inline constexpr std::size_t kMaxLogFileName = 120;
inline constexpr std::size_t kCrashTailLines = 2000;
inline constexpr std::size_t kCrashTailBytes = 1048576;

// GET /instances/{id}/log/files: {"files": [{"kind", "name", "size", "modified"}]}, newest first.
Json list_log_files(const std::filesystem::path& profile_folder);

// GET /instances/{id}/log/file: {"lines", "cut", "size"} of the last 512 KiB.
Result<Json> read_log_file(const std::filesystem::path& profile_folder, std::string_view kind, std::string_view name);

// GET /instances/{id}/crash: the last crash of the hour, or null.
Result<Json> read_last_crash(const std::filesystem::path& home, std::string_view profile_id, RecentCrashTable& table,
                             Clock& clock = default_clock());

// The last lines of an output text, at most 2,000 and 1 MiB counting a byte per line break.
std::string crash_log_tail(std::string_view output);

void register_game_log_handlers();

}  // namespace tarvik
