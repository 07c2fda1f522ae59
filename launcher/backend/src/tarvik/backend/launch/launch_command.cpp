#include "tarvik/backend/launch/launch_command.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>

#include "tarvik/backend/game/integrity_files.h"
#include "tarvik/backend/game/options/option_lines.h"
#include "tarvik/backend/launch/game_host_lookup.h"
#include "tarvik/digest.h"
#include "tarvik/platform/storage.h"
#include "tarvik/private_environment.h"
#include "tarvik/random.h"
#include "tarvik/text.h"

extern char** environ;

namespace tarvik {
namespace fs = std::filesystem;
namespace {

constexpr const char* kDocumentError = "The saved document could not be read.";
constexpr const char* kInvalid = "Game metadata, profile options, or local files are invalid.";
constexpr const char* kRunLogError =
    "Tarvik could not create the protected game diagnostic log. Check this profile's disk space and permissions.";
constexpr const char* kStartError =
    "A compatible Java runtime is unavailable on this platform. Install the required Java release and set JAVA_HOME.";
constexpr const char* kReaderError = "Tarvik could not read the game diagnostic output.";
constexpr const char* kRunLogHeader = "Tarvik JVM diagnostics for this run. Credentials are redacted.\n";


// The child's descriptor that carries the game's arguments.
constexpr int kArgumentPipeFd = 3;
constexpr std::size_t kWorkingDirectoryLimit = 200;

std::string_view variable_name(std::string_view entry) { return entry.substr(0, entry.find('=')); }

std::optional<std::string> find_variable(const std::vector<std::string>& env, std::string_view name) {
  for (const auto& e : env)
    if (variable_name(e) == name && e.size() > name.size()) return e.substr(name.size() + 1);
  return std::nullopt;
}

bool write_all(int fd, std::string_view bytes) {
  while (!bytes.empty()) {
    ssize_t n = ::write(fd, bytes.data(), bytes.size());
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) return false;
    bytes.remove_prefix(static_cast<std::size_t>(n));
  }
  return true;
}

bool holds_line_break_or_nul(std::string_view s) { return s.find_first_of(std::string_view("\0\n\r", 3)) != std::string_view::npos; }

// Crash reports present before the start, so that the run's own can be told apart later.
Result<std::map<fs::path, CrashFileStamp>, IoError> snapshot_crash_reports(const fs::path& profile) {
  auto listed = count_crash_reports(profile);
  if (!listed) return listed.failure();
  std::map<fs::path, CrashFileStamp> out;
  for (const fs::path& path : *listed) {
    struct stat st {};
    if (::lstat(path.c_str(), &st) != 0 || !S_ISREG(st.st_mode)) continue;
    std::error_code ec;
    CrashFileStamp stamp;
    stamp.size = static_cast<std::uintmax_t>(st.st_size);
    stamp.modified = fs::last_write_time(path, ec);
    if (ec) continue;
    out[path] = stamp;
  }
  return out;
}

// A pipe holding the whole text, its write end closed, read end close-on-exec in the launcher.
Result<UniqueFd, IoError> argument_pipe(std::string_view content) {
  int fds[2];
  if (::pipe2(fds, O_CLOEXEC) != 0) return fail(IoError::from_errno(errno));
  UniqueFd read_end(fds[0]), write_end(fds[1]);
  if (content.size() > 65536 && ::fcntl(write_end.get(), F_SETPIPE_SZ, static_cast<int>(content.size())) < 0)
    return fail(IoError::from_errno(errno));
  if (!write_all(write_end.get(), content)) return fail(IoError::from_errno(errno ? errno : EIO));
  return read_end;
}

}  // namespace

RunFolder& RunFolder::operator=(RunFolder&& o) noexcept {
  if (this != &o) {
    remove();
    path_ = std::exchange(o.path_, {});
    keep_ = o.keep_;
  }
  return *this;
}

void RunFolder::remove() {
  if (path_.empty() || keep_) return;
  std::error_code ec;
  fs::remove_all(path_, ec);
  path_.clear();
}

LaunchServices LaunchServices::from_this_process() {
  LaunchServices s;
  s.launcher_folder = launcher_install_folder();
  for (char** e = environ; e != nullptr && *e != nullptr; ++e) s.environment.emplace_back(*e);
  s.registry = &native_process_registry();
  return s;
}

Result<std::string> expand_placeholders(std::string_view text, const PlaceholderMap& map) {
  std::string out;
  for (;;) {
    std::size_t open = text.find("${");
    if (open == std::string_view::npos) {
      out.append(text);
      return out;
    }
    out.append(text.substr(0, open));
    std::size_t close = text.find('}', open + 2);
    if (close == std::string_view::npos) return fail(422, kInvalid);
    auto it = map.find(std::string(text.substr(open + 2, close - open - 2)));
    if (it == map.end()) return fail(422, kInvalid);
    out.append(it->second);
    text.remove_prefix(close + 1);
  }
}

Result<std::string> check_utf8_argument(std::string_view bytes) {
  bool valid = false;
  auto cps = utf8_decode_lossy(bytes, &valid);
  if (!valid) return fail(422, kInvalid);
  for (char32_t c : cps)
    if (c < 0x20 || (c >= 0x7F && c <= 0x9F)) return fail(422, kInvalid);
  return std::string(bytes);
}

std::array<unsigned char, 16> md5_digest(std::string text) {
  auto bytes = digest_bytes(DigestKind::Md5, text);
  std::array<unsigned char, 16> out{};
  std::copy_n(bytes.begin(), std::min<std::size_t>(bytes.size(), 16), out.begin());
  return out;
}

std::string quote_argument_file_word(std::string_view word) {
  std::string out = "\"";
  for (char c : word) {
    if (c == '\\' || c == '"') out.push_back('\\');
    out.push_back(c);
  }
  out.push_back('"');
  return out;
}

OptionLineIterator::OptionLineIterator(std::string_view text, std::vector<std::pair<std::string, std::string>> pairs)
    : pairs_(std::move(pairs)), used_(pairs_.size(), false) {
  for (std::string_view line : split_option_lines(text)) lines_.emplace_back(line);
}

std::optional<std::string> rewrite_option_lines(OptionLineIterator& it) {
  if (it.next_ >= it.lines_.size()) return std::nullopt;
  const std::string& line = it.lines_[it.next_++];
  for (std::size_t i = 0; i < it.pairs_.size(); ++i) {
    if (line.starts_with(it.pairs_[i].first)) {
      it.used_[i] = true;
      return it.pairs_[i].first + it.pairs_[i].second;
    }
  }
  return line;
}

Result<GameRun> write_launch_command(PreparedLaunch plan, std::string_view player_name, std::string_view player_id,
                                     SecretBuffer access_token, bool offline, const LaunchServices& services) {
  std::string backend_token_copy = find_variable(services.environment, "TARVIK_BACKEND_TOKEN").value_or("");
  std::string pipe_content;  // the game's arguments in argument-file form
  // Token copies made here are wiped on every way out (declared after what it wipes).
  struct Wipe {
    std::vector<std::string*> items;
    ~Wipe() {
      for (auto* s : items) wipe_string(*s);
    }
  } wipe;
  wipe.items.push_back(&backend_token_copy);
  wipe.items.push_back(&pipe_content);

  plan.placeholders["auth_player_name"] = std::string(player_name);
  plan.placeholders["auth_uuid"] = std::string(player_id);
  plan.placeholders["user_type"] = offline ? "legacy" : "msa";
  plan.jvm_options.push_back("-Dtarvik.account=" + std::string(player_id));
  plan.jvm_options.push_back(std::string("-Dtarvik.offlineAccount=") + (offline ? "true" : "false"));

  // A token must never reach the argument file on disk, whichever way it got into an option.
  auto holds_token = [&](std::string_view s) {
    if (!offline && !access_token.empty() && s.find(access_token.view()) != std::string_view::npos) return true;
    return !backend_token_copy.empty() && s.find(backend_token_copy) != std::string_view::npos;
  };

  const fs::path args_path = plan.run_folder.path() / "jvm-args.txt";
  {
    auto file = open_no_follow(args_path, O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0600);
    if (!file) return fail(500, kDocumentError);
    for (const auto& option : plan.jvm_options) {
      auto expanded = expand_placeholders(option, plan.placeholders);
      if (!expanded) return expanded.failure();
      if (holds_line_break_or_nul(*expanded) || holds_token(*expanded)) return fail(422, kInvalid);
      if (!write_all(file->get(), quote_argument_file_word(*expanded) + "\n")) return fail(500, kDocumentError);
    }
  }
  plan.placeholders["auth_access_token"] = std::string(access_token.view());
  plan.placeholders["auth_session"] = std::string(access_token.view());
  wipe.items.push_back(&plan.placeholders["auth_access_token"]);
  wipe.items.push_back(&plan.placeholders["auth_session"]);

  ChildCommand command;
  bool use_pipe = true;
  auto add_pipe_word = [&](std::string_view word) -> Result<void> {
    // A line feed cannot be written into an argument file, and a NUL cannot be passed on.
    if (word.find_first_of(std::string_view("\0\n", 2)) != std::string_view::npos) return fail(422, kInvalid);
    pipe_content += quote_argument_file_word(word);
    pipe_content += "\n";
    return {};
  };

  auto host = find_game_host(services.launcher_folder, plan.java_executable);
  auto args_file_argument = [&]() -> Result<std::string> {
    auto checked = check_utf8_argument(args_path.string());
    if (!checked) return checked.failure();
    return "@" + *checked;
  };
  if (host) {
    command.program = host->host;
    auto at = args_file_argument();
    if (!at) return at.failure();
    command.arguments = {"--jvm", host->libjvm.string(), *at, plan.main_class};
  } else if (plan.java_major_version >= 9) {
    // The Java launcher stops reading argument files after the main class, so the main
    // class travels in the pipe with the game's arguments.
    command.program = plan.java_executable;
    auto at = args_file_argument();
    if (!at) return at.failure();
    command.arguments = {*at};
    TARVIK_TRY(add_pipe_word(plan.main_class));
  } else {
    // Java 8 reads no argument files: everything goes on the command line.
    use_pipe = false;
    command.program = plan.java_executable;
    for (const auto& option : plan.jvm_options) {
      auto expanded = expand_placeholders(option, plan.placeholders);
      if (!expanded) return expanded.failure();
      command.arguments.push_back(std::move(*expanded));
    }
    command.arguments.push_back(plan.main_class);
  }
  for (const auto& argument : plan.game_arguments) {
    auto expanded = expand_placeholders(argument, plan.placeholders);
    if (!expanded) return expanded.failure();
    if (use_pipe) {
      auto added = add_pipe_word(*expanded);
      wipe_string(*expanded);
      if (!added) return added.failure();
    } else {
      if (expanded->find('\0') != std::string::npos) return fail(422, kInvalid);
      command.arguments.push_back(std::move(*expanded));
    }
  }
  if (use_pipe) command.arguments.push_back("@/dev/fd/" + std::to_string(kArgumentPipeFd));

  command.working_directory = plan.profile_folder.string().size() < kWorkingDirectoryLimit
                                  ? plan.profile_folder
                                  : plan.run_folder.path();
  command.stdin_mode = ChildStream::Null;
  command.stdout_mode = ChildStream::Pipe;
  command.stderr_mode = ChildStream::Pipe;
  command.end_with_starting_thread = services.end_game_with_launch_thread;
  std::vector<std::string> env;
  for (const auto& e : services.environment)
    if (!is_private_environment_entry(e)) env.push_back(e);
  command.environment = std::move(env);

  std::vector<SecretBuffer> secrets;
  secrets.emplace_back(std::string(access_token.view()));
  if (!backend_token_copy.empty() && is_valid_utf8(backend_token_copy)) secrets.emplace_back(backend_token_copy);

  if (!check_storage_target(plan.profile_folder, TargetKind::Folder)) return fail(500, kRunLogError);
  const auto start_time = std::chrono::system_clock::now();
  auto snapshot = snapshot_crash_reports(plan.profile_folder);
  if (!snapshot) return fail(500, kRunLogError);

  const fs::path logs = plan.profile_folder / "logs";
  if (!check_storage_target(logs, TargetKind::Folder)) return fail(500, kRunLogError);
  std::error_code ec;
  fs::create_directories(logs, ec);
  if (ec || !check_storage_target(logs, TargetKind::Folder)) return fail(500, kRunLogError);
  const fs::path run_log_path = logs / ("tarvik-run-" + random_uuid() + ".log");
  if (services.begin_live_log_run) services.begin_live_log_run(plan.profile_folder);

  auto log_file = open_no_follow(run_log_path, O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0600);
  if (!log_file) return fail(500, kRunLogError);
  auto run_log = std::make_shared<Locked<RunLogWriter>>(RunLogWriter(std::move(*log_file)));
  if (!run_log->lock()->append(kRunLogHeader)) return fail(500, kRunLogError);
  auto redactor = redact_secrets(std::move(secrets));
  if (!redactor) return fail(500, kRunLogError);

  UniqueFd pipe_read;
  if (use_pipe) {
    auto p = argument_pipe(pipe_content);
    if (!p) return fail(503, kStartError);
    pipe_read = std::move(*p);
    command.inherited_fds = {pipe_read.get()};
  }
  NativeProcessRegistry& registry = services.registry ? *services.registry : native_process_registry();
  auto spawned = spawn_in_job_object(registry, std::move(command));
  pipe_read.reset();
  if (!spawned) return fail(503, kStartError);

  OutputReaderContext readers;
  readers.run_log = run_log;
  readers.redactor = *redactor;
  readers.profile_folder = plan.profile_folder;
  readers.capture_game_output = services.capture_game_output;
  if (!start_output_readers(readers, *spawned->process)) {
    terminate_native_process(registry, *spawned->process, spawned->registry_id);
    return fail(500, kReaderError);
  }

  GameRun run;
  run.run_folder = std::move(plan.run_folder);
  run.run_log_path = run_log_path;
  run.profile_folder = plan.profile_folder;
  run.output_receivers = std::move(readers.receivers);
  run.run_log = std::move(run_log);
  run.redactor = std::move(*redactor);
  run.crash_report_snapshot = std::move(*snapshot);
  run.start_time = start_time;
  run.registry_id = spawned->registry_id;
  run.process_id = spawned->process_id;
  run.process = std::move(spawned->process);
  return run;
}

}  // namespace tarvik
