#include "tarvik/backend/bundle/bundle_store.h"

#include <sys/stat.h>
#include <unistd.h>

#include <cctype>
#include <set>

#include "tarvik/digest.h"
#include "tarvik/fd_io.h"
#include "tarvik/http/http_client.h"
#include "tarvik/platform/storage.h"
#include "tarvik/text.h"

namespace tarvik::bundle {

namespace fs = std::filesystem;

namespace {

bool is_regular_of_size(const fs::path& path, std::uint64_t bytes) {
  if (!check_storage_target(path, TargetKind::File)) return false;
  struct stat st {};
  return ::lstat(path.c_str(), &st) == 0 && S_ISREG(st.st_mode) && static_cast<std::uint64_t>(st.st_size) == bytes;
}

bool retryable(const BackendError& e) {
  return (e.status == 502 && e.message == kBundleDownloadFailed) || (e.status == 503 && e.message == kBundleServerDown);
}

Result<content::TempFile> fetch_once(const http::HttpClient& client, const std::string& url, const ClientBundleJar& jar,
                                     const fs::path& store, BundleProgress& progress) {
  auto tmp = content::TempFile::create_in(store);
  if (!tmp) return fail(507, kBundleNotSaved);
  Digest sha(DigestKind::Sha256);
  std::uint64_t count = 0;
  std::optional<BackendError> stop;
  auto sink = [&](std::string_view chunk) {
    while (!chunk.empty()) {
      std::string_view piece = chunk.substr(0, kBundlePieceBytes);
      chunk.remove_prefix(piece.size());
      count += piece.size();
      if (count > jar.bytes) {
        stop = backend_error(422, kBundleChecksum);
        return false;
      }
      sha.update(piece);
      if (!write_all(tmp->fd(), piece)) {
        stop = backend_error(507, kBundleNotSaved);
        return false;
      }
      progress.done += piece.size();
      if (!progress.report()) {
        stop = backend_error(409, kLaunchCancelled);
        return false;
      }
    }
    return true;
  };
  auto answer = client.stream(http::get_request(url), sink);
  if (stop) return fail(*stop);
  if (!answer) return fail(502, kBundleDownloadFailed);
  if (!answer->success()) {
    if (answer->status >= 500 && answer->status <= 599) return fail(503, kBundleServerDown);
    return fail(503, kBundleNotOnServer);
  }
  if (auto stated = answer->header("Content-Length"); stated && *stated != std::to_string(jar.bytes))
    return fail(422, kBundleChecksum);
  if (count < jar.bytes) return fail(502, kBundleDownloadFailed);
  if (sha.finish_hex() != jar.sha256) return fail(422, kBundleChecksum);
  if (!tmp->flush()) return fail(507, kBundleNotSaved);
  return std::move(tmp).value();
}

}  // namespace

PoisonMutex& client_store_lock() {
  static PoisonMutex lock;
  return lock;
}

std::string store_name(const ClientBundleJar& jar) { return jar.sha256 + ".jar"; }

Result<fs::path> clients_dir(const fs::path& home) {
  fs::path dir = home / "clients";
  if (!check_storage_target(dir, TargetKind::Folder)) return fail(500, kDocumentUnreadable);
  return dir;
}

std::optional<fs::path> store_copy(const fs::path& store, const ClientBundleJar& jar) {
  fs::path p = store / store_name(jar);
  if (!is_regular_of_size(p, jar.bytes)) return std::nullopt;
  return p;
}

std::optional<fs::path> shipped_copy(const ClientBundleSource& source, const ClientBundleJar& jar) {
  if (!source.shipped || !check_storage_target(*source.shipped, TargetKind::Folder)) return std::nullopt;
  fs::path p = *source.shipped / jar.filename;
  if (!is_regular_of_size(p, jar.bytes)) return std::nullopt;
  return p;
}

Result<content::TempFile> fetch_client_bundle_jar(const ClientBundleSource& source, const ClientBundleJar& jar,
                                                  const fs::path& store, BundleProgress& progress, Clock& clock) {
  auto url = parse_url(source.base.serialize() + "client/" + jar.sha256 + ".jar");
  if (!url) return fail(bundle_damaged());
  http::HttpPolicy policy;
  policy.https_only = !is_loopback_http_address(*url);
  policy.follow_redirects = false;
  policy.connect_timeout = std::chrono::seconds(15);
  policy.total_timeout = std::chrono::seconds(60);
  policy.user_agent = content::backend_user_agent();
  http::HttpClient client(policy);
  const std::string address = url->serialize();
  const std::uint64_t start = progress.done;
  for (int attempt = 0;; ++attempt) {
    progress.done = start;
    auto got = fetch_once(client, address, jar, store, progress);
    if (got) return got;
    if (attempt == 2 || !retryable(got.error())) return got.failure();
    clock.sleep_for(std::chrono::milliseconds(500 * (attempt + 1)));
  }
}

void remove_unused_bundles(const fs::path& store, const ClientBundleManifest& manifest) {
  std::set<std::string> keep;
  for (const auto& v : manifest.versions) keep.insert(store_name(v.jar));
  if (manifest.assets) keep.insert(store_name(*manifest.assets));
  std::error_code ec;
  fs::directory_iterator it(store, ec);
  if (ec) return;
  std::vector<fs::path> doomed;
  for (fs::directory_iterator end; it != end; it.increment(ec)) {
    if (ec) break;
    std::string name = utf8_lossy(it->path().filename().string());
    if (name.size() <= 3) continue;
    bool drop = false;
    if (starts_with(name, ".tmp")) {
      drop = true;
    } else if (name.size() == 68 && ends_with(name, ".jar") &&
               std::all_of(name.begin(), name.begin() + 64, [](unsigned char c) { return std::isxdigit(c) != 0; })) {
      drop = !keep.contains(name);
    }
    if (drop) doomed.push_back(it->path());
  }
  for (const auto& p : doomed) {
    struct stat st {};
    if (::lstat(p.c_str(), &st) == 0 && !S_ISDIR(st.st_mode) && !S_ISLNK(st.st_mode)) ::unlink(p.c_str());
  }
}

Result<fs::path> ensure_client_bundle(const fs::path& home, const ClientBundleSource& source,
                                      const ClientBundleJar& jar, BundleProgress& progress, Clock& clock) {
  auto store = clients_dir(home);
  if (!store) return store.failure();
  auto guard = client_store_lock().lock();
  if (guard.poisoned()) return fail(bundle_damaged());
  if (auto have = store_copy(*store, jar)) return *have;
  std::error_code ec;
  fs::create_directories(*store, ec);
  if (ec) return fail(507, kBundleNotSaved);
  if (!check_storage_target(*store, TargetKind::Folder)) return fail(500, kDocumentUnreadable);
  remove_unused_bundles(*store, source.manifest);
  auto tmp = fetch_client_bundle_jar(source, jar, *store, progress, clock);
  if (!tmp) return tmp.failure();
  fs::path target = *store / store_name(jar);
  if (!check_storage_target(target, TargetKind::File)) return fail(500, kDocumentUnreadable);
  if (!tmp->persist_replace(target)) return fail(507, kBundleNotSaved);
  return target;
}

}  // namespace tarvik::bundle
