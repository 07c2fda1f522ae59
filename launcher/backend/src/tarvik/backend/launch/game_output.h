#pragma once
// The end of a game's output capture: the readers are given half a second, the live log's
// unfinished events are parsed, the run log gets its marker and tail; and what the run left
// behind, its output text and its crash report.
#include <optional>
#include <string>

#include "tarvik/backend/launch/launch_command.h"
#include "tarvik/backend/launch/live_log.h"
#include "tarvik/result.h"

namespace tarvik {

inline constexpr std::chrono::milliseconds kOutputReaderWait{500};
inline constexpr std::uintmax_t kMaxCrashReportBytes = 2097152;
inline constexpr const char* kDiagnosticOutputUnavailable = "Diagnostic output unavailable.";

// May be called again; the marker is written once.
Status finish_game_output(GameRun& run, LiveLogStore& store = live_log_store());

// The run's output as text (header line first).
Result<std::string> recent_game_output(const GameRun& run);

// The newest crash report written by this run (a JVM report only of the game's own process),
// redacted line by line, or none; a report over 2 MiB gives none.
Result<std::optional<std::string>, IoError> read_crash_report(const GameRun& run);

}  // namespace tarvik
