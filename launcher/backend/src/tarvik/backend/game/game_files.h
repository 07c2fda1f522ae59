#pragma once
// The game file downloader: makes each file of a game version present and proven by SHA-1,
// fetching it from the configured service hosts only, into a temporary file beside the target
// that replaces the target only after size and digest were checked while streaming.
#include <atomic>
#include <cstdint>
#include <filesystem>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "tarvik/backend/game/launch_progress.h"
#include "tarvik/backend/game/service_hosts.h"
#include "tarvik/backend/game/verified_files.h"
#include "tarvik/clock.h"
#include "tarvik/http/http_client.h"
#include "tarvik/json_io.h"
#include "tarvik/locked.h"
#include "tarvik/result.h"
#include "tarvik/unique_fd.h"
#include "tarvik/url.h"

namespace tarvik {

struct GameFileSpec {
  std::optional<std::uint64_t> size;
  std::filesystem::path path;  // absolute, its folder already made
  std::string url;
  std::string sha1;  // 40 hexadecimal digits, either case
};

using ProgressReporter = std::function<void(LaunchPhase, std::uint64_t done, std::uint64_t total)>;

inline constexpr std::uint64_t kDefaultGameFileLimit = 512ull * 1024 * 1024;
inline constexpr std::uint64_t kMaxGameFileLimit = 1024ull * 1024 * 1024;
inline constexpr std::uint64_t kMaxCheckedJsonBytes = 16ull * 1024 * 1024;
inline constexpr int kMaxDownloadWorkers = 32;

// The context of one preparation, shared by every download worker.
struct PrepContext {
  std::filesystem::path metadata_folder;
  GameServiceHosts hosts;
  std::vector<std::string> allowed_hosts;  // from `hosts`
  std::shared_ptr<const http::HttpClient> http;
  std::shared_ptr<const std::atomic<bool>> cancel;  // read, never written here
  ProgressReporter progress;
  // The verified-files cache as loaded: read by every worker without a lock.
  std::shared_ptr<const VerifiedFilesSnapshot> verified_loaded;
  // Files proven during this preparation, laid over the loaded ones when the cache is saved
  // (`changed` tells whether there are any). Workers of a file list collect their own and
  // merge them here once, when the list is done.
  Locked<VerifiedFilesCache> verified;
  std::atomic<bool> verified_added{false};  // whether `verified` holds entries to look in
  Clock* clock = &default_clock();  // retry waits, file ages

  bool cancelled() const { return cancel && cancel->load(std::memory_order_relaxed); }
};

struct PrepSettings {
  GameServiceHosts hosts = game_service_hosts();
  std::string user_agent;
  std::chrono::milliseconds connect_timeout{10'000};
  std::chrono::milliseconds request_timeout{120'000};
  Clock* clock = &default_clock();
};

// Builds the context: keeps the folder, flag and reporter, builds the HTTP client and loads
// "verified-files-v1" (a missing or damaged file gives an empty or partial cache).
Result<std::unique_ptr<PrepContext>> load_verified_files_cache(const std::filesystem::path& metadata_folder,
                                                               std::shared_ptr<const std::atomic<bool>> cancel,
                                                               ProgressReporter progress, PrepSettings settings = {});
// Writes the cache back when it changed and its lock is sound.
void save_verified_files_cache(PrepContext& ctx);

// The allowed-host rule: https, a listed host exactly, no user information, no explicit
// port, no fragment. Anything else is 422.
Result<Url> check_download_url(const PrepContext& ctx, std::string_view url);

// Cancel check, URL check and GET; a 2xx body streams into the sink, any other answer or a
// failed transfer is 502. The sink's own error (when it sets one) wins.
Status send_game_file_request(const PrepContext& ctx, std::string_view url, const http::BodySink& sink,
                              std::optional<BackendError>* sink_error = nullptr);

// Lower-case SHA-1 of an open file, read in 64 KiB blocks; more than `limit` bytes is 422.
Result<std::string> hash_local_file(const PrepContext& ctx, int fd, std::uint64_t limit);

bool file_spec_matches(const GameFileSpec& spec, std::uint64_t size, std::string_view digest);

// One file present and proven.
Status download_game_files(PrepContext& ctx, const GameFileSpec& spec);
// Many files on up to 32 workers, reporting (phase, done, total).
Status download_game_file_list(PrepContext& ctx, const std::vector<GameFileSpec>& specs, LaunchPhase phase);

// A download entry of the game's metadata ({url, sha1, size?}) for a target path.
Result<GameFileSpec> read_download_entry(const Json& entry, const std::filesystem::path& target);
// Fetches one checked JSON document (at most 16 MiB) to `target` and parses it.
Result<Json> fetch_checked_json(PrepContext& ctx, const Json& entry, const std::filesystem::path& target);

// Creates a uniquely named, empty temporary file in `folder` (exclusive, no link followed).
Result<std::pair<UniqueFd, std::filesystem::path>> create_temp_file_in(const std::filesystem::path& folder);

}  // namespace tarvik
