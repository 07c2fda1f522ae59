#include "tarvik/backend/game/game_files.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <exception>
#include <functional>
#include <iterator>
#include <thread>
#include <unordered_map>

#include "tarvik/backend/game/game_paths.h"
#include "tarvik/digest.h"
#include "tarvik/fd_io.h"
#include "tarvik/platform/storage.h"
#include "tarvik/platform/system_info.h"
#include "tarvik/random.h"
#include "tarvik/text.h"

namespace tarvik {

namespace fs = std::filesystem;

namespace {

constexpr std::size_t kChunk = 64 * 1024;
constexpr auto kMinAgeForCache = std::chrono::seconds(60);
constexpr auto kModrinthApiTimeout = std::chrono::milliseconds(5000);
// Addresses requested in one chain (the first and every followed redirect) before a further
// redirect is refused.
constexpr int kMaxRedirectHops = 4;

bool is_hex_digest(std::string_view s) {
  return s.size() == 40 && std::all_of(s.begin(), s.end(), [](char c) {
           return (c >= '0' && c <= '9') || (c >= 'a' && c <= 'f') || (c >= 'A' && c <= 'F');
         });
}

bool equals_ignore_ascii_case(std::string_view a, std::string_view b) {
  if (a.size() != b.size()) return false;
  auto lower = [](char c) { return (c >= 'A' && c <= 'Z') ? static_cast<char>(c - 'A' + 'a') : c; };
  for (std::size_t i = 0; i < a.size(); ++i)
    if (lower(a[i]) != lower(b[i])) return false;
  return true;
}

// Entries proven by one worker of a file list, merged into the context when the list is done.
using NewVerifiedFiles = std::vector<std::pair<std::string, VerifiedFile>>;

void merge_verified(PrepContext& ctx, NewVerifiedFiles& fresh) {
  if (fresh.empty()) return;
  auto guard = ctx.verified.lock();
  if (guard.poisoned()) return;
  for (auto& [key, file] : fresh) guard->entries[std::move(key)] = std::move(file);
  guard->changed = true;
  ctx.verified_added.store(true, std::memory_order_release);
  fresh.clear();
}

// The parent folders of a file list, opened once before its workers start, so the look at a
// present file resolves one name in an open folder instead of walking its whole path again.
// A folder that does not open, or one past the first 512 (descriptors stay free for the
// transfers), leaves its files to the plain look by path.
class OpenFolders {
 public:
  explicit OpenFolders(const std::vector<GameFileSpec>& specs) {
    for (const auto& spec : specs) {
      std::string_view parent = parent_of(spec.path.native());
      if (parent.empty() || folders_.contains(parent)) continue;
      if (folders_.size() >= kMaxOpenFolders) break;
      folders_.emplace(parent, UniqueFd(::open(std::string(parent).c_str(), O_PATH | O_DIRECTORY | O_CLOEXEC)));
    }
  }

  // lstat of the file, through its open folder when there is one.
  int lstat(const fs::path& path, struct stat* st) const {
    const std::string& text = path.native();
    std::string_view parent = parent_of(text);
    if (!parent.empty()) {
      auto it = folders_.find(parent);
      if (it != folders_.end() && it->second)
        return ::fstatat(it->second.get(), text.c_str() + parent.size() + 1, st, AT_SYMLINK_NOFOLLOW);
    }
    return ::lstat(text.c_str(), st);
  }

 private:
  // The text before the last "/", when both it and the name after it are not empty.
  static std::string_view parent_of(std::string_view path) {
    auto slash = path.rfind('/');
    if (slash == std::string_view::npos || slash == 0 || slash + 1 == path.size()) return {};
    return path.substr(0, slash);
  }

  static constexpr std::size_t kMaxOpenFolders = 512;
  std::unordered_map<std::string_view, UniqueFd> folders_;  // views of the specs' paths
};

// Whether the cache vouches for the file as it stands: the loaded entry first (no lock), then
// what this preparation proved so far.
bool cache_vouches(PrepContext& ctx, std::string_view key, std::uint64_t size, FileTimeNanos mtime,
                   std::string_view sha1) {
  if (ctx.verified_loaded) {
    if (const auto* e = ctx.verified_loaded->find(key))
      if (e->size == size && e->modified == mtime && e->sha1.size() == 40 && equals_ignore_ascii_case(e->sha1, sha1))
        return true;
  }
  if (!ctx.verified_added.load(std::memory_order_acquire)) return false;
  auto guard = ctx.verified.lock();
  if (guard.poisoned()) return false;
  auto it = guard->entries.find(std::string(key));
  return it != guard->entries.end() && it->second.size == size && it->second.modified == mtime &&
         it->second.sha1.size() == 40 && equals_ignore_ascii_case(it->second.sha1, sha1);
}

// Last-write time in nanoseconds since 1970, or nothing when before 1970 or zero.
std::optional<FileTimeNanos> usable_mtime(const struct stat& st) {
  if (st.st_mtim.tv_sec < 0) return std::nullopt;
  FileTimeNanos ns = static_cast<FileTimeNanos>(st.st_mtim.tv_sec) * 1'000'000'000u +
                     static_cast<FileTimeNanos>(st.st_mtim.tv_nsec);
  if (ns == 0) return std::nullopt;
  return ns;
}

bool written_long_enough_ago(const struct stat& st, Clock& clock) {
  using std::chrono::nanoseconds;
  auto now = std::chrono::duration_cast<nanoseconds>(clock.wall_now().time_since_epoch());
  auto written = std::chrono::seconds(st.st_mtim.tv_sec) + nanoseconds(st.st_mtim.tv_nsec);
  return now - written >= kMinAgeForCache;  // a time in the future never qualifies
}


// A temporary file deleted unless it was moved into place.
class TempFile {
 public:
  TempFile(UniqueFd fd, fs::path path) : fd_(std::move(fd)), path_(std::move(path)) {}
  TempFile(const TempFile&) = delete;
  TempFile& operator=(const TempFile&) = delete;
  ~TempFile() {
    fd_.reset();
    if (!path_.empty()) ::unlink(path_.c_str());
  }
  int fd() const { return fd_.get(); }
  const fs::path& path() const { return path_; }
  void close() { fd_.reset(); }
  void kept() { path_.clear(); }

 private:
  UniqueFd fd_;
  fs::path path_;
};

// A downloaded file until it is put in place. Where the system has them it is an unnamed file
// in the target's folder: nothing is left behind on failure, and a new file takes one change
// of the folder (the link into place) instead of a create and a rename, which is what parallel
// workers writing into one folder wait for each other on. Otherwise a named temporary file.
class PendingFile {
 public:
  static Result<PendingFile> create(const fs::path& folder) {
    if (unnamed_files_usable()) {
      int fd = ::open(folder.c_str(), O_TMPFILE | O_RDWR | O_CLOEXEC, 0644);
      if (fd >= 0) return PendingFile(UniqueFd(fd), folder);
    }
    auto created = create_temp_file_in(folder);
    if (!created) return created.failure();
    return PendingFile(std::make_unique<TempFile>(std::move(created->first), std::move(created->second)));
  }

  int fd() const { return named_ ? named_->fd() : unnamed_.get(); }

  // Puts the file at `target`, replacing a file that is there.
  Status place(const fs::path& target) {
    if (named_) {
      named_->close();
      if (::rename(named_->path().c_str(), target.c_str()) != 0) return fail(prep_invalid());
      named_->kept();
      return {};
    }
    const std::string self = "/proc/self/fd/" + std::to_string(unnamed_.get());
    if (::linkat(AT_FDCWD, self.c_str(), AT_FDCWD, target.c_str(), AT_SYMLINK_FOLLOW) == 0) return {};
    if (errno != EEXIST) return fail(prep_invalid());
    // Something is there already: a name of its own first, then the rename over it.
    for (int attempt = 0; attempt < 64; ++attempt) {
      fs::path named = folder_ / (".tarvik-" + random_alnum(10) + ".part");
      if (::linkat(AT_FDCWD, self.c_str(), AT_FDCWD, named.c_str(), AT_SYMLINK_FOLLOW) != 0) {
        if (errno == EEXIST) continue;
        return fail(prep_invalid());
      }
      TempFile moved(UniqueFd(), named);
      if (::rename(named.c_str(), target.c_str()) != 0) return fail(prep_invalid());
      moved.kept();
      return {};
    }
    return fail(prep_unreadable());
  }

 private:
  PendingFile(UniqueFd fd, fs::path folder) : unnamed_(std::move(fd)), folder_(std::move(folder)) {}
  explicit PendingFile(std::unique_ptr<TempFile> named) : named_(std::move(named)) {}

  // Linking an unnamed file into place goes through its /proc/self/fd entry.
  static bool unnamed_files_usable() {
    static const bool usable = ::access("/proc/self/fd", X_OK) == 0;
    return usable;
  }

  UniqueFd unnamed_;
  fs::path folder_;
  std::unique_ptr<TempFile> named_;
};

void wait_before_retry(PrepContext& ctx, int next_attempt) {
  ctx.clock->sleep_for(std::chrono::milliseconds(200) * next_attempt);
}

// One attempt of the download step: request, stream into a temporary file, check, move.
Status download_attempt(PrepContext& ctx, const GameFileSpec& spec, std::uint64_t limit) {
  fs::path folder = spec.path.parent_path();
  if (folder.empty() || !spec.path.has_filename()) return fail(prep_invalid());
  auto created = PendingFile::create(folder);
  if (!created) return created.failure();
  PendingFile tmp = std::move(created).value();

  Digest sha1(DigestKind::Sha1);
  std::uint64_t total = 0;
  std::optional<BackendError> sink_error;
  // libcurl hands over small pieces; writes go out in blocks of 64 KiB.
  std::string pending;
  pending.reserve(kChunk);
  auto flush = [&] {
    if (!write_all(tmp.fd(), pending.data(), pending.size())) return false;
    pending.clear();
    return true;
  };
  auto sink = [&](std::string_view chunk) {
    if (ctx.cancelled()) {
      sink_error = prep_cancelled();
      return false;
    }
    total += chunk.size();
    if (total > limit) {
      sink_error = prep_invalid();
      return false;
    }
    sha1.update(chunk);
    pending.append(chunk);
    if (pending.size() >= kChunk && !flush()) {
      sink_error = prep_unreadable();
      return false;
    }
    return true;
  };
  TARVIK_TRY(send_game_file_request(ctx, spec.url, sink, &sink_error));
  if (!flush()) return fail(prep_unreadable());
  std::string digest = sha1.finish_hex();
  if ((spec.size && total != *spec.size) || !equals_ignore_ascii_case(digest, spec.sha1))
    return fail(prep_checksum());
  if (!check_storage_target(spec.path, TargetKind::File)) return fail(prep_unreadable());
  return tmp.place(spec.path);
}

}  // namespace

Result<std::pair<UniqueFd, fs::path>> create_temp_file_in(const fs::path& folder) {
  for (int attempt = 0; attempt < 64; ++attempt) {
    fs::path p = folder / (".tarvik-" + random_alnum(10) + ".part");
    int fd = ::open(p.c_str(), O_RDWR | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0644);
    if (fd >= 0) return std::pair<UniqueFd, fs::path>(UniqueFd(fd), std::move(p));
    if (errno != EEXIST) break;
  }
  return fail(prep_unreadable());
}

Result<std::unique_ptr<PrepContext>> load_verified_files_cache(const fs::path& metadata_folder,
                                                               std::shared_ptr<const std::atomic<bool>> cancel,
                                                               ProgressReporter progress, PrepSettings settings) {
  auto ctx = std::make_unique<PrepContext>();
  ctx->metadata_folder = metadata_folder;
  ctx->hosts = settings.hosts;
  ctx->allowed_hosts = settings.hosts.allowed_hosts();
  ctx->cancel = std::move(cancel);
  ctx->progress = std::move(progress);
  ctx->clock = settings.clock ? settings.clock : &default_clock();

  // One read into one buffer that the loaded entries then view.
  std::string text;
  if (auto path = gamedata_subdir(metadata_folder, kVerifiedFilesName, false)) {
    if (auto fd = open_regular_file(*path)) {
      struct stat st {};
      std::size_t known = ::fstat(fd->get(), &st) == 0 ? static_cast<std::size_t>(st.st_size) : 0;
      if (auto bytes = read_up_to(fd->get(), kVerifiedFilesMaxBytes, known); bytes && is_valid_utf8(*bytes))
        text = std::move(*bytes);
    }
  }
  ctx->verified_loaded = VerifiedFilesSnapshot::parse(std::move(text));

  http::HttpPolicy policy;
  policy.connect_timeout = settings.connect_timeout;
  policy.total_timeout = settings.request_timeout;
  policy.user_agent = settings.user_agent;
  policy.https_only = true;
  policy.follow_redirects = true;
  policy.max_redirects = kMaxRedirectHops;
  auto allowed = ctx->allowed_hosts;
  policy.redirect_allowed = [allowed](const Url& u) {
    return u.scheme == "https" && std::find(allowed.begin(), allowed.end(), u.host) != allowed.end() &&
           !u.has_credentials() && !u.port && !u.fragment;
  };
  try {
    ctx->http = std::make_shared<const http::HttpClient>(std::move(policy));
  } catch (const std::exception&) {
    return fail(prep_unavailable());
  }
  return ctx;
}

void save_verified_files_cache(PrepContext& ctx) {
  auto guard = ctx.verified.lock();
  if (guard.poisoned() || !guard->changed) return;
  std::string text = format_verified_files(ctx.verified_loaded.get(), *guard);
  auto path = gamedata_subdir(ctx.metadata_folder, kVerifiedFilesName, false);
  if (!path) return;
  auto created = create_temp_file_in(path->parent_path());
  if (!created) return;
  TempFile tmp(std::move(created->first), std::move(created->second));
  if (!write_all(tmp.fd(), text.data(), text.size())) return;
  tmp.close();
  if (::rename(tmp.path().c_str(), path->c_str()) != 0) return;
  tmp.kept();
  guard->changed = false;
}

Result<Url> check_download_url(const PrepContext& ctx, std::string_view url) {
  auto parsed = parse_url(url);
  if (!parsed) return fail(prep_invalid());
  const Url& u = *parsed;
  bool listed = std::find(ctx.allowed_hosts.begin(), ctx.allowed_hosts.end(), u.host) != ctx.allowed_hosts.end();
  if (u.scheme != "https" || u.host.empty() || !listed || u.has_credentials() || u.port || u.fragment)
    return fail(prep_invalid());
  // An explicit default port (":443") is dropped by the parser; the text must not have one either.
  std::string_view rest = url.substr(url.find("://") + 3);
  std::string_view authority = rest.substr(0, rest.find_first_of("/?#"));
  if (authority.find(':') != std::string_view::npos) return fail(prep_invalid());
  return u;
}

Status send_game_file_request(const PrepContext& ctx, std::string_view url, const http::BodySink& sink,
                              std::optional<BackendError>* sink_error) {
  if (ctx.cancelled()) return fail(prep_cancelled());
  auto checked = check_download_url(ctx, url);
  if (!checked) return checked.failure();
  http::HttpRequest req = http::get_request(std::string(url));
  if (checked->host == ctx.hosts.modrinth_api_host()) req.total_timeout = kModrinthApiTimeout;
  auto cancel = ctx.cancel;
  if (cancel) req.cancelled = [cancel] { return cancel->load(std::memory_order_relaxed); };
  auto r = ctx.http->stream(req, sink);
  if (sink_error && *sink_error) return fail(**sink_error);
  if (!r) {
    if (ctx.cancelled()) return fail(prep_cancelled());
    return fail(prep_unavailable());
  }
  if (!r->success()) return fail(prep_unavailable());
  return {};
}

Result<std::string> hash_local_file(const PrepContext& ctx, int fd, std::uint64_t limit) {
  Digest sha1(DigestKind::Sha1);
  std::vector<char> buf(kChunk);
  std::uint64_t total = 0;
  for (;;) {
    if (ctx.cancelled()) return fail(prep_cancelled());
    ssize_t n = ::read(fd, buf.data(), buf.size());
    if (n < 0) {
      if (errno == EINTR) continue;
      return fail(prep_unavailable());
    }
    if (n == 0) break;
    total += static_cast<std::uint64_t>(n);
    if (total > limit) return fail(prep_invalid());
    sha1.update(buf.data(), static_cast<std::size_t>(n));
  }
  return sha1.finish_hex();
}

bool file_spec_matches(const GameFileSpec& spec, std::uint64_t size, std::string_view digest) {
  if (spec.size && *spec.size != size) return false;
  return equals_ignore_ascii_case(digest, spec.sha1);
}

namespace {

// The look at a file as it stands: true when it is present and proven (by the cache, or by
// hashing, which puts it in `fresh`), false when it must be downloaded. `folders` (of a list)
// serves the first look at the file.
Result<bool> check_present_file(PrepContext& ctx, const GameFileSpec& spec, NewVerifiedFiles& fresh,
                                const OpenFolders* folders) {
  if (ctx.cancelled()) return fail(prep_cancelled());
  if (!is_hex_digest(spec.sha1)) return fail(prep_invalid());
  std::uint64_t limit = spec.size ? *spec.size : kDefaultGameFileLimit;
  if (limit > kMaxGameFileLimit) return fail(prep_invalid());

  struct stat st {};
  if ((folders ? folders->lstat(spec.path, &st) : ::lstat(spec.path.c_str(), &st)) != 0) {
    if (errno != ENOENT) return fail(prep_unreadable());
    return false;
  }
  if (S_ISDIR(st.st_mode) || S_ISLNK(st.st_mode)) return fail(prep_unreadable());

  auto file_size = static_cast<std::uint64_t>(st.st_size);
  auto mtime = usable_mtime(st);
  std::string key_storage;
  std::string_view key = verified_files_key(spec.path, key_storage);
  if (mtime && (!spec.size || *spec.size == file_size) && cache_vouches(ctx, key, file_size, *mtime, spec.sha1))
    return true;
  if (file_size > limit) return false;
  auto fd = open_regular_file(spec.path);
  if (!fd) return fd.failure();
  auto digest = hash_local_file(ctx, fd->get(), limit);
  if (!digest) return digest.failure();
  if (!file_spec_matches(spec, file_size, *digest)) return false;
  if (mtime && written_long_enough_ago(st, *ctx.clock))
    fresh.emplace_back(std::string(key), VerifiedFile{*mtime, file_size, to_lower_ascii(spec.sha1)});
  return true;
}

// The download step of a file the look found missing or wrong, tried up to three times.
Status fetch_game_file(PrepContext& ctx, const GameFileSpec& spec) {
  const std::uint64_t limit = spec.size ? *spec.size : kDefaultGameFileLimit;
  for (int attempt = 0;; ++attempt) {
    Status r = download_attempt(ctx, spec, limit);
    if (r.ok()) return r;
    if (r.error().status != 502 || attempt >= 2) return r;
    wait_before_retry(ctx, attempt + 1);
  }
}

// Runs `work(w)` for w in [0, workers): the calling thread is worker 0, so the work moves on
// even while the new threads wait for a processor on a busy machine.
void run_workers(std::size_t workers, const std::function<void(std::size_t)>& work) {
  std::vector<std::thread> threads;
  threads.reserve(workers - 1);
  for (std::size_t w = 1; w < workers; ++w) threads.emplace_back(work, w);
  work(0);
  for (auto& t : threads) t.join();
}

}  // namespace

Status download_game_files(PrepContext& ctx, const GameFileSpec& spec) {
  NewVerifiedFiles fresh;
  auto proven = check_present_file(ctx, spec, fresh, nullptr);
  merge_verified(ctx, fresh);
  if (!proven) return proven.failure();
  if (*proven) return {};
  return fetch_game_file(ctx, spec);
}

Status download_game_file_list(PrepContext& ctx, const std::vector<GameFileSpec>& specs, LaunchPhase phase) {
  const std::uint64_t n = specs.size();
  if (ctx.progress) ctx.progress(phase, 0, n);
  if (n == 0) return {};
  std::atomic<std::uint64_t> done{0};
  std::atomic<bool> stop{false};
  // Looking at the files that are there is processor work (a look in the cache, or hashing):
  // as many workers as processors. Fetching is waiting on the network: up to 32 workers.
  std::size_t checkers = std::min<std::size_t>({specs.size(), std::max(1u, processor_count()), kMaxDownloadWorkers});
  std::vector<std::optional<BackendError>> results(kMaxDownloadWorkers);
  std::vector<NewVerifiedFiles> fresh(checkers);
  std::vector<std::vector<std::size_t>> missing(checkers);
  auto finished_one = [&] {
    std::uint64_t finished = done.fetch_add(1) + 1;
    if (ctx.progress) ctx.progress(phase, finished, n);
  };
  auto guarded = [&](std::size_t w, const std::function<void()>& body) {
    try {
      body();
    } catch (...) {
      stop.store(true);
      results[w] = prep_invalid();
    }
  };
  {
    const OpenFolders folders(specs);
    std::atomic<std::size_t> next{0};
    run_workers(checkers, [&](std::size_t w) {
      guarded(w, [&] {
        while (!stop.load()) {
          std::size_t i = next.fetch_add(1);
          if (i >= specs.size()) return;
          auto proven = check_present_file(ctx, specs[i], fresh[w], &folders);
          if (!proven) {
            stop.store(true);
            results[w] = proven.error();
            return;
          }
          if (*proven) finished_one();
          else missing[w].push_back(i);
        }
      });
    });
  }
  {
    NewVerifiedFiles all;
    for (auto& f : fresh) std::move(f.begin(), f.end(), std::back_inserter(all));
    merge_verified(ctx, all);
  }
  std::vector<std::size_t> fetch;
  for (auto& m : missing) fetch.insert(fetch.end(), m.begin(), m.end());
  if (!stop.load() && !fetch.empty()) {
    std::sort(fetch.begin(), fetch.end());  // in list order
    std::atomic<std::size_t> next{0};
    run_workers(std::min<std::size_t>(fetch.size(), kMaxDownloadWorkers), [&](std::size_t w) {
      guarded(w, [&] {
        while (!stop.load()) {
          std::size_t k = next.fetch_add(1);
          if (k >= fetch.size()) return;
          Status r = fetch_game_file(ctx, specs[fetch[k]]);
          if (!r.ok()) {
            stop.store(true);
            results[w] = r.error();
            return;
          }
          finished_one();
        }
      });
    });
  }
  for (auto& r : results)
    if (r) return fail(*r);
  return {};
}

Result<GameFileSpec> read_download_entry(const Json& entry, const fs::path& target) {
  auto text_field = [&](const char* key) -> std::optional<std::string> {
    auto it = entry.find(key);
    if (it == entry.end() || !it->is_string()) return std::nullopt;
    const auto& s = it->get_ref<const std::string&>();
    if (s.empty() || s.size() > 65536) return std::nullopt;
    return s;
  };
  if (!entry.is_object()) return fail(prep_invalid());
  auto url = text_field("url");
  auto sha1 = text_field("sha1");
  if (!url || !sha1) return fail(prep_invalid());
  GameFileSpec spec;
  spec.path = target;
  spec.url = *url;
  spec.sha1 = *sha1;
  if (auto it = entry.find("size"); it != entry.end()) {
    if (!json_is_unsigned_integer(*it)) return fail(prep_invalid());
    spec.size = it->get<std::uint64_t>();
  }
  return spec;
}

Result<Json> fetch_checked_json(PrepContext& ctx, const Json& entry, const fs::path& target) {
  auto spec = read_download_entry(entry, target);
  if (!spec) return spec.failure();
  if (spec->size && *spec->size > kMaxCheckedJsonBytes) return fail(prep_invalid());
  TARVIK_TRY(download_game_files(ctx, *spec));
  std::error_code ec;
  auto size = fs::file_size(target, ec);
  if (ec) return fail(prep_unreadable());
  if (size > kMaxCheckedJsonBytes) return fail(prep_invalid());
  auto fd = open_regular_file(target);
  if (!fd) return fd.failure();
  auto bytes = read_up_to(fd->get(), kMaxCheckedJsonBytes);
  if (!bytes) return fail(prep_unreadable());
  auto doc = parse_json(*bytes);
  if (!doc) return fail(prep_invalid());
  return std::move(*doc);
}

}  // namespace tarvik
