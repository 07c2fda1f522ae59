#pragma once
// The two threads that read a started game's standard output and standard error, redact
// every line and hand it to the live log and the run log.
#include <filesystem>
#include <functional>
#include <future>
#include <memory>
#include <string>
#include <vector>

#include "tarvik/backend/launch/native_process.h"
#include "tarvik/backend/launch/redaction.h"
#include "tarvik/backend/launch/run_log.h"

namespace tarvik {

// Adds one redacted line to the profile's live log (profile folder, from standard error?, text).
using CaptureGameOutput = std::function<void(const std::filesystem::path&, bool, const std::string&)>;

struct OutputReaderContext {
  std::vector<std::future<void>> receivers;  // one per reader, ready when its stream has ended
  SharedRunLog run_log;
  std::shared_ptr<const DiagnosticRedactor> redactor;
  std::filesystem::path profile_folder;
  CaptureGameOutput capture_game_output;  // may be empty
};

// Starts the stdout reader, then the stderr reader (threads "tarvik-jvm-stdout" and
// "tarvik-jvm-stderr", cut to the system's 15-character limit), each detached. A missing pipe
// fails with 500 "Native process state is unavailable."; a thread that cannot start fails with
// its system error (the first reader may already run).
Result<void> start_output_readers(OutputReaderContext& context, NativeProcess& process);

// The body of one reader: 4,096-byte reads, lines cut at line feeds and capped at 16,384
// bytes, each line redacted, captured and written as "[<stream>] <line>\n" to the run log.
void run_output_reader(UniqueFd pipe, const std::string& stream, bool is_stderr, const OutputReaderContext& context,
                       std::promise<void> done);

}  // namespace tarvik
