#include "tarvik/backend/prepare/class_sharing.h"

#include <fcntl.h>
#include <pthread.h>
#include <signal.h>
#include <sys/stat.h>
#include <unistd.h>

#include <condition_variable>
#include <mutex>
#include <set>
#include <thread>

#include "tarvik/backend/game/game_files.h"
#include "tarvik/backend/game/game_paths.h"
#include "tarvik/backend/game/jvm_flags.h"
#include "tarvik/backend/prepare/zip_archive.h"
#include "tarvik/clock.h"
#include "tarvik/digest.h"
#include "tarvik/platform/process.h"
#include "tarvik/platform/storage.h"
#include "tarvik/private_environment.h"
#include "tarvik/text.h"

extern char** environ;

namespace tarvik {

namespace fs = std::filesystem;

namespace {

constexpr std::size_t kMaxReleaseBytes = 32768;
constexpr std::uint64_t kMaxManifestBytes = 524288;
constexpr auto kPollEvery = std::chrono::milliseconds(100);

// Base archive paths whose build is under way in this process, and the number of build
// threads still running.
struct ClassSharingBuilds {
  std::mutex mu;
  std::condition_variable idle;
  std::set<fs::path> paths;
  int running = 0;
};

ClassSharingBuilds& builds() {
  static ClassSharingBuilds b;
  return b;
}

std::string join(const std::vector<std::string>& parts, char sep) {
  std::string out;
  for (std::size_t i = 0; i < parts.size(); ++i) {
    if (i) out.push_back(sep);
    out += parts[i];
  }
  return out;
}

// The environment of the dump: the launcher's own, without the variables that would change
// what the JVM loads or leak the back end's token.
std::vector<std::string> dump_environment() {
  std::vector<std::string> env;
  for (char** e = environ; e && *e; ++e) {
    std::string_view entry(*e);
    if (!is_private_environment_entry(entry)) env.emplace_back(entry);
  }
  return env;
}

void build_thread_main(fs::path base, fs::path java, std::vector<std::string> options) {
  pthread_setname_np(pthread_self(), "tarvik-class-sh");  // the system allows 15 characters
  build_class_sharing_archive(base, java, options);
  auto& b = builds();
  std::lock_guard lock(b.mu);
  b.paths.erase(base);
  --b.running;
  b.idle.notify_all();
}

bool jar_can_be_shared(const fs::path& entry) {
  if (!check_storage_target(entry, TargetKind::File)) return false;
  auto fd = open_no_follow(entry, O_RDONLY);
  if (!fd) return false;
  struct stat st {};
  if (::fstat(fd->get(), &st) != 0 || !S_ISREG(st.st_mode)) return false;
  auto zip = open_zip_archive(std::move(fd.value()));
  if (!zip) return false;
  zip_int64_t index = zip_name_locate(zip.get(), "META-INF/MANIFEST.MF", ZIP_FL_ENC_RAW);
  if (index < 0) return true;
  auto info = zip_entry_info(zip.get(), static_cast<std::uint64_t>(index));
  return info && info->size <= kMaxManifestBytes;
}

}  // namespace

bool is_nonempty_file(const fs::path& path) {
  if (!check_storage_target(path, TargetKind::File)) return false;
  struct stat st {};
  return ::lstat(path.c_str(), &st) == 0 && S_ISREG(st.st_mode) && st.st_size > 0;
}

Result<std::string> java_path_text(const fs::path& path) {
  const std::string& text = path.native();
  bool valid = true;
  std::u32string decoded = utf8_decode_lossy(text, &valid);
  if (!valid) return fail(prep_invalid());
  for (char32_t c : decoded)
    if (c < 0x20 || (c >= 0x7F && c <= 0x9F)) return fail(prep_invalid());
  return text;
}

std::vector<std::string> class_sharing_archive_options(const JvmTuning& t) {
  std::vector<std::string> out{"-Xms64m"};
  std::string heap = "-Xmx" + std::to_string(t.max_heap_mb) + "M";
  for (auto it = t.extra_args.rbegin(); it != t.extra_args.rend(); ++it)
    if (starts_with(*it, "-Xmx")) {
      heap = *it;
      break;
    }
  out.push_back(heap);
  std::string collector = t.collector == "ZGC" ? "-XX:+UseZGC" : "-XX:+UseG1GC";
  for (auto it = t.extra_args.rbegin(); it != t.extra_args.rend(); ++it)
    if (is_collector_choice(*it)) {
      collector = *it;
      break;
    }
  out.push_back(collector);
  if (collector == "-XX:+UseZGC" && (t.release == 21 || t.release == 22)) out.push_back("-XX:+ZGenerational");
  if (t.release >= 25) out.push_back("-XX:+UseCompactObjectHeaders");
  return out;
}

Result<std::vector<std::string>> tune_jvm(const JvmTuning& t) {
  if (t.release < 19) return std::vector<std::string>{};
  fs::path bin = t.java.parent_path();
  fs::path java_home = bin.parent_path();
  if (!t.java.has_relative_path() || bin.empty() || bin == t.java || java_home.empty() || java_home == bin)
    return fail(prep_invalid());
  const std::vector<std::string> options = class_sharing_archive_options(t);

  auto java_text = java_path_text(t.java);
  if (!java_text) return java_text.failure();
  Digest digest(DigestKind::Sha256);
  digest.update(*java_text);
  if (auto fd = open_no_follow(java_home / "release", O_RDONLY)) {
    auto bytes = read_up_to(fd->get(), kMaxReleaseBytes + 1);
    if (!bytes) return fail(prep_unreadable());
    if (bytes->size() > kMaxReleaseBytes) return fail(prep_invalid());
    digest.update(*bytes);
  }
  digest.update(std::to_string(t.release) + ":" + join(options, ' '));
  const std::string key = digest.finish_hex();

  auto folder = gamedata_subdir(t.home, "gamedata/class-sharing/" + key.substr(0, 24), true);
  if (!folder) return folder.failure();
  const fs::path base = *folder / "base.jsa";

  if (is_nonempty_file(base)) {
    fs::path dynamic = t.profile_dir / ("tarvik-cds-" + std::to_string(t.release) + "-" + key.substr(0, 12) + ".jsa");
    if (!check_storage_target(dynamic, TargetKind::File)) return fail(prep_unreadable());
    auto base_text = java_path_text(base);
    if (!base_text) return base_text.failure();
    auto dynamic_text = java_path_text(dynamic);
    if (!dynamic_text) return dynamic_text.failure();
    return std::vector<std::string>{"-XX:SharedArchiveFile=" + *base_text + kArchivePathSeparator + *dynamic_text,
                                    "-XX:+AutoCreateSharedArchive", "-Xlog:cds=off", "-Xlog:cds+dynamic=off"};
  }

  auto& b = builds();
  {
    std::lock_guard lock(b.mu);
    if (!b.paths.insert(base).second) return std::vector<std::string>{};
    ++b.running;
  }
  try {
    std::thread(build_thread_main, base, t.java, options).detach();
  } catch (const std::system_error&) {
    std::lock_guard lock(b.mu);
    b.paths.erase(base);
    --b.running;
    b.idle.notify_all();
  }
  return std::vector<std::string>{};
}

void build_class_sharing_archive(const fs::path& base, const fs::path& java, const std::vector<std::string>& options) {
  const fs::path folder = base.parent_path();
  if (folder.empty() || !check_storage_target(folder, TargetKind::Folder)) return;
  const fs::path lock_path = folder / "base.lock";
  if (!check_storage_target(lock_path, TargetKind::File)) return;
  auto lock_fd = open_no_follow(lock_path, O_RDWR | O_CREAT);
  if (!lock_fd) return;
  Clock& clock = default_clock();
  if (lock_file_exclusive(lock_fd->get(), clock.monotonic_now(), clock) != LockOutcome::Locked) return;
  if (is_nonempty_file(base)) return;

  auto created = create_temp_file_in(folder);
  if (!created) return;
  fs::path tmp = created->second;
  created->first.reset();
  struct TempCleanup {
    fs::path path;
    ~TempCleanup() {
      if (!path.empty()) ::unlink(path.c_str());
    }
  } cleanup{tmp};
  auto tmp_text = java_path_text(tmp);
  if (!tmp_text) return;

  ChildCommand command;
  command.program = java;
  command.arguments = options;
  command.arguments.push_back("--enable-native-access=ALL-UNNAMED");
  command.arguments.push_back("-Xshare:dump");
  command.arguments.push_back("-XX:SharedArchiveFile=" + *tmp_text);
  command.environment = dump_environment();
  command.stdin_mode = ChildStream::Null;
  command.stdout_mode = ChildStream::Null;
  command.stderr_mode = ChildStream::Null;
  command.end_with_starting_thread = true;  // this thread waits for it, and ends with the launcher
  auto child = spawn_child(command);
  if (!child) return;
  const pid_t pid = child->pid;
  struct Reaper {
    pid_t pid;
    ~Reaper() { (void)reap_child(pid); }
  } reaper{pid};

  const auto deadline = clock.monotonic_now() + kClassSharingDumpLimit;
  for (;;) {
    auto exited = peek_child_exit(pid);
    if (!exited) return;
    if (*exited) {
      if (**exited != 0 || !is_nonempty_file(tmp)) return;
      if (!check_storage_target(base, TargetKind::File)) return;
      if (::rename(tmp.c_str(), base.c_str()) == 0) cleanup.path.clear();
      return;
    }
    if (clock.monotonic_now() >= deadline) {
      (void)signal_process_group(pid, SIGKILL);
      return;
    }
    clock.sleep_for(kPollEvery);
  }
}

std::vector<std::string> class_sharing_flags(std::vector<std::string> options, const std::vector<fs::path>& class_path) {
  if (options.empty()) return options;
  for (const auto& entry : class_path) {
    if (jar_can_be_shared(entry)) continue;
    std::vector<std::string> out;
    for (auto& o : options) {
      if (o == "-XX:+AutoCreateSharedArchive") continue;
      if (starts_with(o, "-XX:SharedArchiveFile=")) {
        std::string value = o.substr(22);
        out.push_back("-XX:SharedArchiveFile=" + value.substr(0, value.find(kArchivePathSeparator)));
        continue;
      }
      out.push_back(std::move(o));
    }
    return out;
  }
  return options;
}

void wait_for_class_sharing_builds() {
  auto& b = builds();
  std::unique_lock lock(b.mu);
  b.idle.wait(lock, [&] { return b.running == 0; });
}

}  // namespace tarvik
