#pragma once
// The last step of a launch: the Java argument file, the game host's command line, the
// child's environment, the protected run log and its redactor, the started game and its
// output readers.
#include <sys/types.h>

#include <array>
#include <chrono>
#include <cstdint>
#include <filesystem>
#include <functional>
#include <future>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "tarvik/backend/launch/launch_plan.h"
#include "tarvik/backend/launch/native_process.h"
#include "tarvik/backend/launch/output_readers.h"
#include "tarvik/backend/launch/redaction.h"
#include "tarvik/backend/launch/run_log.h"
#include "tarvik/result.h"
#include "tarvik/secret.h"

namespace tarvik {

// A temporary folder made for one launch; removed with its content when released unless kept.
class RunFolder {
 public:
  RunFolder() = default;
  explicit RunFolder(std::filesystem::path path) : path_(std::move(path)) {}
  RunFolder(RunFolder&& o) noexcept : path_(std::exchange(o.path_, {})), keep_(o.keep_) {}
  RunFolder& operator=(RunFolder&& o) noexcept;
  RunFolder(const RunFolder&) = delete;
  RunFolder& operator=(const RunFolder&) = delete;
  ~RunFolder() { remove(); }

  const std::filesystem::path& path() const { return path_; }
  bool keep() const { return keep_; }
  void set_keep(bool keep) { keep_ = keep; }

 private:
  void remove();
  std::filesystem::path path_;
  bool keep_ = false;
};

using PlaceholderMap = std::map<std::string, std::string>;

// What the launch run has prepared for the start.
struct PreparedLaunch {
  LaunchPlan plan;                                   // handed back as the preparation got it
  std::optional<std::uint32_t> client_data_version;  // game versions 26.2 and later
  std::filesystem::path profile_folder;
  std::filesystem::path java_executable;
  std::uint64_t java_major_version = 0;
  std::vector<std::string> jvm_options;  // may hold ${name}
  std::string main_class;
  std::vector<std::string> game_arguments;  // may hold ${name}
  RunFolder run_folder;
  PlaceholderMap placeholders;
};

// The launcher-side services the command needs; `from_this_process` fills them for real use.
struct LaunchServices {
  std::optional<std::filesystem::path> launcher_folder;
  std::vector<std::string> environment;  // the launcher's own, "NAME=value"
  NativeProcessRegistry* registry = nullptr;
  std::function<void(const std::filesystem::path&)> begin_live_log_run;  // may be empty
  CaptureGameOutput capture_game_output;                                   // may be empty
  // The game is killed when the thread that calls write_launch_command ends (and so when the
  // launcher dies). Only for a caller that keeps its thread, and the GameRun, until the game
  // has ended.
  bool end_game_with_launch_thread = true;

  static LaunchServices from_this_process();
};

struct CrashFileStamp {
  std::uintmax_t size = 0;
  std::filesystem::file_time_type modified;
  friend bool operator==(const CrashFileStamp&, const CrashFileStamp&) = default;
};

// A started game. Dropping it ends every process of the game's group, then removes the run
// folder (unless kept).
struct GameRun {
  RunFolder run_folder;
  std::filesystem::path run_log_path;
  std::filesystem::path profile_folder;
  std::vector<std::future<void>> output_receivers;  // stdout first, stderr second
  SharedRunLog run_log;
  std::shared_ptr<const DiagnosticRedactor> redactor;
  std::map<std::filesystem::path, CrashFileStamp> crash_report_snapshot;
  std::chrono::system_clock::time_point start_time;
  std::uint64_t registry_id = 0;
  std::uint32_t process_id = 0;
  std::shared_ptr<NativeProcess> process;  // declared last: ended first
};

// Writes jvm-args.txt, builds the command, opens the run log and starts the game with its
// output readers. The game's arguments reach the host through an inherited pipe read as the
// argument file "@/dev/fd/3", so the access token is neither on disk nor in the process list.
Result<GameRun> write_launch_command(PreparedLaunch plan, std::string_view player_name, std::string_view player_id,
                                     SecretBuffer access_token, bool offline, const LaunchServices& services);

// Replaces every ${name} by its value (values are not scanned again). An unclosed or unknown
// placeholder is 422.
Result<std::string> expand_placeholders(std::string_view text, const PlaceholderMap& map);

// Valid UTF-8 without control characters, else 422.
Result<std::string> check_utf8_argument(std::string_view bytes);

// MD5 of the text's bytes.
std::array<unsigned char, 16> md5_digest(std::string text);

// One option in argument-file form: quoted, backslashes doubled, quotes escaped.
std::string quote_argument_file_word(std::string_view word);

// The lines of an options text, rewritten by key/value pairs (the first pair whose key
// starts a line replaces that line by key + value and is marked used).
class OptionLineIterator {
 public:
  OptionLineIterator(std::string_view text, std::vector<std::pair<std::string, std::string>> pairs);
  const std::vector<std::pair<std::string, std::string>>& pairs() const { return pairs_; }
  const std::vector<bool>& used() const { return used_; }

 private:
  friend std::optional<std::string> rewrite_option_lines(OptionLineIterator& it);
  std::vector<std::string> lines_;
  std::size_t next_ = 0;
  std::vector<std::pair<std::string, std::string>> pairs_;
  std::vector<bool> used_;
};

// The next rewritten line, or nothing at the end.
std::optional<std::string> rewrite_option_lines(OptionLineIterator& it);

}  // namespace tarvik
