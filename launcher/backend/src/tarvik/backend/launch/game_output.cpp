#include "tarvik/backend/launch/game_output.h"

#include <fcntl.h>
#include <sys/stat.h>

#include <algorithm>

#include "tarvik/backend/game/integrity_files.h"
#include "tarvik/platform/storage.h"

namespace tarvik {

namespace fs = std::filesystem;

namespace {

constexpr std::size_t kMaxReportLineBytes = 16384;

bool same_folder(const fs::path& a, const fs::path& b) { return a.lexically_normal() == b.lexically_normal(); }

}  // namespace

Status finish_game_output(GameRun& run, LiveLogStore& store) {
  const auto deadline = std::chrono::steady_clock::now() + kOutputReaderWait;
  auto receivers = std::move(run.output_receivers);
  run.output_receivers.clear();
  for (auto& receiver : receivers)
    if (receiver.valid()) receiver.wait_until(deadline);
  finish_live_log(run.profile_folder, store);
  if (!run.run_log) return {};
  auto log = run.run_log->lock();
  if (log.poisoned()) return fail(500, kDiagnosticOutputUnavailable);
  if (auto finished = log->finish(); !finished) return fail(500, kDiagnosticOutputUnavailable);
  return {};
}

Result<std::string> recent_game_output(const GameRun& run) {
  if (!run.run_log) return std::string();
  auto log = run.run_log->lock();
  if (log.poisoned()) return fail(500, kDiagnosticOutputUnavailable);
  return log->text();
}

Result<std::optional<std::string>, IoError> read_crash_report(const GameRun& run) {
  auto listed = count_crash_reports(run.profile_folder);
  if (!listed) return listed.failure();
  const std::string own_report = "hs_err_pid" + std::to_string(run.process_id) + ".log";
  struct Candidate {
    fs::path path;
    fs::file_time_type modified;
  };
  std::vector<Candidate> kept;
  const auto started = fs::file_time_type::clock::now() -
                       (std::chrono::system_clock::now() - run.start_time) -
                       std::chrono::seconds(1);  // file times may be coarser than the clock
  for (const fs::path& path : *listed) {
    if (same_folder(path.parent_path(), run.profile_folder) && path.filename() != own_report) continue;
    std::error_code ec;
    const auto size = fs::file_size(path, ec);
    if (ec) return fail(IoError::from_errno(ec.value()));
    const auto modified = fs::last_write_time(path, ec);
    if (ec) return fail(IoError::from_errno(ec.value()));
    if (size > kMaxCrashReportBytes || modified < started) continue;
    auto before = run.crash_report_snapshot.find(path);
    if (before != run.crash_report_snapshot.end() && before->second.size == size && before->second.modified == modified)
      continue;
    kept.push_back({path, modified});
  }
  if (kept.empty()) return std::optional<std::string>();
  std::stable_sort(kept.begin(), kept.end(), [](const Candidate& a, const Candidate& b) { return a.modified > b.modified; });
  auto fd = open_no_follow(kept.front().path, O_RDONLY | O_NONBLOCK | O_CLOEXEC);
  if (!fd) return fd.failure();
  struct stat st {};
  if (::fstat(fd->get(), &st) != 0) return fail(IoError::from_errno(errno));
  if (!S_ISREG(st.st_mode)) return fail(IoError::from_errno(EISDIR));
  auto bytes = read_up_to(fd->get(), kMaxCrashReportBytes + 1);
  if (!bytes) return bytes.failure();
  if (bytes->size() > kMaxCrashReportBytes) return std::optional<std::string>();
  std::string text;
  std::string_view rest = *bytes;
  for (;;) {
    const auto lf = rest.find('\n');
    const std::string_view piece = rest.substr(0, lf);
    if (piece.size() > kMaxReportLineBytes) text += "[Overlong report line omitted.]";
    else text += run.redactor ? redact_output_line(*run.redactor, piece) : std::string(piece);
    text += '\n';
    if (lf == std::string_view::npos) break;
    rest.remove_prefix(lf + 1);
  }
  return std::optional<std::string>(std::move(text));
}

}  // namespace tarvik
