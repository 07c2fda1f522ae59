#include "tarvik/backend/bundle/bundle_placement.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include "tarvik/backend/content/jar_metadata.h"
#include "tarvik/backend/game/argument_rules.h"
#include "tarvik/digest.h"
#include "tarvik/fd_io.h"
#include "tarvik/platform/storage.h"
#include "tarvik/text.h"

namespace tarvik::bundle {

namespace fs = std::filesystem;

namespace {

BackendError unreadable() { return backend_error(500, kDocumentUnreadable); }

// "x.jar" -> "x.jar.disabled".
fs::path disabled_twin(const fs::path& jar) {
  fs::path twin = jar;
  twin.replace_extension(".jar.disabled");
  return twin;
}

// Whether `inner` lies inside `outer`, compared by path components.
bool lies_inside(const fs::path& inner, const fs::path& outer) {
  auto a = inner.lexically_normal(), b = outer.lexically_normal();
  auto it = a.begin();
  for (const auto& part : b) {
    if (part.empty()) continue;
    if (it == a.end() || *it != part) return false;
    ++it;
  }
  return true;
}

Result<std::optional<std::string>> jar_mod_id(const fs::path& path) { return content::read_fabric_mod_id(path); }

// The SHA-256 of an open file, read in 256 KiB pieces.
std::optional<std::string> sha256_of(int fd) {
  Digest d(DigestKind::Sha256);
  std::string buf(kBundlePieceBytes, '\0');
  for (;;) {
    ssize_t n = ::read(fd, buf.data(), buf.size());
    if (n < 0 && errno == EINTR) continue;
    if (n < 0) return std::nullopt;
    if (n == 0) return d.finish_hex();
    d.update(buf.data(), static_cast<std::size_t>(n));
  }
}

// Copies the source into a new temporary file in `mods`, checking size and digest on the way.
Result<content::TempFile> copy_checked(const fs::path& source, const fs::path& mods, const ClientBundleJar& jar) {
  auto in = open_no_follow(source, O_RDONLY);
  if (!in) return fail(unreadable());
  auto tmp = content::TempFile::create_in(mods);
  if (!tmp) return fail(507, kBundleNotSaved);
  Digest d(DigestKind::Sha256);
  std::string buf(kBundlePieceBytes, '\0');
  std::uint64_t count = 0;
  for (;;) {
    ssize_t n = ::read(in->get(), buf.data(), buf.size());
    if (n < 0 && errno == EINTR) continue;
    if (n < 0) return fail(503, kBundleFileDamaged);
    if (n == 0) break;
    count += static_cast<std::uint64_t>(n);
    if (count > jar.bytes) return fail(503, kBundleFileDamaged);
    d.update(buf.data(), static_cast<std::size_t>(n));
    if (!write_all(tmp->fd(), buf.data(), static_cast<std::size_t>(n))) return fail(507, kBundleNotSaved);
  }
  if (count < jar.bytes || d.finish_hex() != jar.sha256) return fail(503, kBundleFileDamaged);
  if (!tmp->flush()) return fail(507, kBundleNotSaved);
  return std::move(tmp).value();
}

}  // namespace

std::optional<fs::path> mods_folder_copy(const fs::path& mods, const ClientBundleJar& jar) {
  fs::path p = mods / jar.filename;
  if (!check_storage_target(p, TargetKind::File)) return std::nullopt;
  struct stat st {};
  if (::lstat(p.c_str(), &st) != 0 || !S_ISREG(st.st_mode) || static_cast<std::uint64_t>(st.st_size) != jar.bytes)
    return std::nullopt;
  return p;
}

Status scan_client_bundle_jars(const fs::path& mods, const std::optional<fs::path>& kept, std::string_view name) {
  auto legacy = legacy_bundle_mod_id(name);
  std::vector<fs::path> entries;
  std::error_code ec;
  fs::directory_iterator it(mods, ec);
  if (ec) return fail(unreadable());
  for (fs::directory_iterator end; it != end; it.increment(ec)) {
    if (ec) return fail(unreadable());
    entries.push_back(it->path());
  }
  for (const auto& entry : entries) {
    if (kept && entry.lexically_normal() == kept->lexically_normal()) continue;
    std::string file = entry.filename().string();
    std::string lower = to_lower_ascii(file);
    if (legacy && (ends_with(lower, ".jar") || ends_with(lower, ".jar.disabled")) && is_legacy_client_jar_name(lower)) {
      auto id = jar_mod_id(entry);
      if (!id) return id.failure();
      if (*id == legacy) {
        if (::unlink(entry.c_str()) != 0) return fail(unreadable());
        continue;
      }
    }
    if (entry.extension() != ".jar") continue;
    auto id = jar_mod_id(entry);
    if (!id) return id.failure();
    if (*id != name) continue;
    fs::path twin = disabled_twin(entry);
    if (!check_storage_target(twin, TargetKind::File)) return fail(unreadable());
    if (entry_exists(twin)) {
      auto twin_id = jar_mod_id(twin);
      if (!twin_id) return twin_id.failure();
      if (*twin_id != name) return fail(bundle_damaged());
      if (::unlink(twin.c_str()) != 0) return fail(unreadable());
    }
    if (::rename(entry.c_str(), twin.c_str()) != 0) return fail(unreadable());
  }
  return {};
}

Status install_client_bundle(const fs::path& mods, const fs::path& source, const ClientBundleItem& item) {
  fs::path target = mods / item.jar.filename;
  if (!check_storage_target(target, TargetKind::File)) return fail(unreadable());
  bool in_place = false;
  struct stat st {};
  if (::lstat(target.c_str(), &st) != 0) {
    if (errno != ENOENT) return fail(unreadable());
  } else if (S_ISREG(st.st_mode) && static_cast<std::uint64_t>(st.st_size) == item.jar.bytes) {
    auto fd = open_no_follow(target, O_RDONLY);
    if (!fd) return fail(unreadable());
    auto digest = sha256_of(fd->get());
    if (!digest) return fail(unreadable());
    in_place = *digest == item.jar.sha256;
  }
  std::optional<content::TempFile> tmp;
  if (!in_place) {
    auto copied = copy_checked(source, mods, item.jar);
    if (!copied) return copied.failure();
    tmp.emplace(std::move(copied).value());
  }
  TARVIK_TRY(scan_client_bundle_jars(mods, target, item.name));
  fs::path twin = disabled_twin(target);
  if (!check_storage_target(twin, TargetKind::File)) return fail(unreadable());
  if (entry_exists(twin)) {
    auto id = jar_mod_id(twin);
    if (!id) return id.failure();
    if (*id == item.name && ::unlink(twin.c_str()) != 0) return fail(unreadable());
  }
  if (in_place) return {};
  if (!check_storage_target(target, TargetKind::File)) return fail(unreadable());
  if (!tmp->persist_replace(target)) return fail(507, kBundleNotSaved);
  return {};
}

Status prepare_client_bundle(const fs::path& home, const fs::path& profile_folder, std::string_view game_version,
                             const BundleProgressCallback& callback, Clock& clock) {
  auto source = load_client_bundle_manifest();
  if (!source) return source.failure();
  const ClientBundleVersion* version = source->manifest.find(game_version);
  if (!version) {
    const auto& supported = supported_game_versions();
    if (std::find(supported.begin(), supported.end(), game_version) != supported.end()) return {};
    return fail(bundle_damaged());
  }
  auto items = bundle_items(source->manifest, *version);
  if (!items) return items.failure();
  fs::path mods = profile_folder / "mods";
  if (!check_storage_target(mods, TargetKind::Folder)) return fail(unreadable());
  std::error_code ec;
  fs::create_directories(mods, ec);
  if (ec) return fail(unreadable());
  auto store = clients_dir(home);
  if (!store) return store.failure();

  BundleProgress progress{callback, 0, 0};
  for (const auto& item : *items)
    if (!mods_folder_copy(mods, item.jar) && !store_copy(*store, item.jar) && !shipped_copy(*source, item.jar))
      progress.total += item.jar.bytes;
  if (progress.total > 0 && !progress.report()) return fail(409, kLaunchCancelled);

  bool has_assets = false;
  for (const auto& item : *items) {
    has_assets = has_assets || item.name == "tarvik-assets";
    fs::path from;
    if (auto p = mods_folder_copy(mods, item.jar)) {
      from = *p;
    } else if (auto s = store_copy(*store, item.jar)) {
      from = *s;
    } else if (auto sh = shipped_copy(*source, item.jar)) {
      from = *sh;
    } else {
      auto fetched = ensure_client_bundle(home, *source, item.jar, progress, clock);
      if (!fetched) return fetched.failure();
      from = *fetched;
    }
    auto installed = install_client_bundle(mods, from, item);
    if (installed) continue;
    if (installed.error() != backend_error(503, kBundleFileDamaged)) return installed.failure();
    if (lies_inside(from, *store)) ::unlink(from.c_str());
    progress.total += item.jar.bytes;
    auto fetched = ensure_client_bundle(home, *source, item.jar, progress, clock);
    if (!fetched) return fetched.failure();
    TARVIK_TRY(install_client_bundle(mods, *fetched, item));
  }
  if (!has_assets) TARVIK_TRY(scan_client_bundle_jars(mods, std::nullopt, "tarvik-assets"));
  return {};
}

bool report_launch_download_progress(LaunchDownloadProgress& c, std::uint64_t done, std::uint64_t total) {
  if (done == 0) {
    Json words{{"code", "phase.client.download"}, {"args", {{"version", c.version}}}};
    publish_backend_event(c.events, Json{{"type", "phase"},
                                         {"instanceId", c.profile_id},
                                         {"phase", "Downloading Tarvik for Minecraft " + c.version},
                                         {"words", std::move(words)}});
  }
  bool publish = true;
  auto now = c.clock.monotonic_now();
  if (done != 0 && done != total && (now < c.last_report || now - c.last_report < std::chrono::milliseconds(250)))
    publish = false;
  if (publish) {
    c.last_report = now;
    double fraction = static_cast<double>(done) / static_cast<double>(total == 0 ? 1 : total);
    publish_backend_event(c.events, Json{{"type", "progress"}, {"instanceId", c.profile_id}, {"fraction", fraction}});
    publish_backend_event(c.events,
                          Json{{"type", "bytes"}, {"instanceId", c.profile_id}, {"done", done}, {"total", total}});
  }
  return !(c.cancel && c.cancel->load());
}

}  // namespace tarvik::bundle
