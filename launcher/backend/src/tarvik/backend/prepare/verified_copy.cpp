#include "tarvik/backend/prepare/verified_copy.h"

#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <set>
#include <vector>

#include "tarvik/backend/profiles/profile_dir.h"
#include "tarvik/clock.h"
#include "tarvik/digest.h"
#include "tarvik/fd_io.h"
#include "tarvik/json_io.h"
#include "tarvik/platform/storage.h"
#include "tarvik/text.h"

namespace tarvik {

namespace fs = std::filesystem;

namespace {

constexpr std::size_t kBlock = 65536;
constexpr std::size_t kMaxLiveAllowedBytes = 16u * 1024 * 1024;

BackendError unreadable() { return backend_error(500, kVerifiedCopyUnreadable); }

// Writes the text to "<path>.part" and renames it over the path.
Status replace_document(const fs::path& path, std::string_view text) {
  fs::path part = path;
  part += ".part";
  auto fd = open_no_follow(part, O_WRONLY | O_CREAT | O_TRUNC);
  if (!fd) return fail(unreadable());
  bool ok = write_all(fd->get(), text.data(), text.size()) && ::fsync(fd->get()) == 0;
  fd->reset();
  if (!ok || ::rename(part.c_str(), path.c_str()) != 0) {
    ::unlink(part.c_str());
    return fail(unreadable());
  }
  return {};
}

// Copies a mod file into its blob. The copy is digested as it is written, so a file that
// changed since it was digested never ends up under a name that is not its content's.
Status copy_into_blob(const fs::path& source, const fs::path& blob, std::string_view sha) {
  fs::path part = blob;
  part += ".part";
  auto in = open_no_follow(source, O_RDONLY);
  if (!in) return fail(unreadable());
  auto out = open_no_follow(part, O_WRONLY | O_CREAT | O_TRUNC);
  if (!out) return fail(unreadable());
  Digest digest(DigestKind::Sha256);
  std::vector<char> buf(kBlock);
  bool ok = true;
  for (;;) {
    ssize_t n = ::read(in->get(), buf.data(), buf.size());
    if (n < 0 && errno == EINTR) continue;
    if (n < 0) {
      ok = false;
      break;
    }
    if (n == 0) break;
    digest.update(buf.data(), static_cast<std::size_t>(n));
    if (!write_all(out->get(), buf.data(), static_cast<std::size_t>(n))) {
      ok = false;
      break;
    }
  }
  out->reset();
  if (!ok || digest.finish_hex() != sha || ::rename(part.c_str(), blob.c_str()) != 0) {
    ::unlink(part.c_str());
    return fail(unreadable());
  }
  return {};
}

Status make_folder(const fs::path& path) {
  std::error_code ec;
  fs::create_directories(path, ec);
  if (ec || !check_storage_target(path, TargetKind::Folder)) return fail(unreadable());
  return {};
}

}  // namespace

Result<std::string> hash_regular_file_sha256(const fs::path& path) {
  auto fd = open_no_follow(path, O_RDONLY);
  if (!fd) return fail(unreadable());
  struct stat st {};
  if (::fstat(fd->get(), &st) != 0 || !S_ISREG(st.st_mode)) return fail(unreadable());
  auto hex = digest_fd_hex(DigestKind::Sha256, fd->get());
  if (!hex) return fail(unreadable());
  return std::move(*hex);
}

Result<SealedFiles> snapshot_verified_copy(const fs::path& home, std::string_view profile_id,
                                           std::uint64_t blob_budget) {
  auto profile = resolve_profile_dir(home, profile_id);
  if (!profile) return profile.failure();
  auto folder = integrity_folder(home, profile_id);
  if (!folder) return folder.failure();
  const fs::path blobs = *folder / "blobs";
  TARVIK_TRY(make_folder(blobs));

  const fs::path mods = *profile / "mods";
  SealedFiles sealed;
  std::uint64_t total = 0;
  for (const IntegrityFile& file : list_integrity_files(mods)) {
    auto sha = hash_regular_file_sha256(mods / file.name);
    if (!sha) return sha.failure();
    total += file.size;
    const fs::path blob = blobs / *sha;
    struct stat st {};
    if (::lstat(blob.c_str(), &st) != 0 && total <= blob_budget)
      TARVIK_TRY(copy_into_blob(mods / file.name, blob, *sha));
    sealed[file.name] = SealedFile{file.modified, *sha, file.size};
  }

  std::set<std::string> kept;
  for (const auto& [name, file] : sealed) kept.insert(file.sha);
  if (DIR* dir = ::opendir(blobs.c_str())) {
    std::vector<std::string> stale;
    while (dirent* e = ::readdir(dir)) {
      std::string name = e->d_name;
      if (name == "." || name == ".." || !is_valid_utf8(name) || kept.count(name)) continue;
      stale.push_back(std::move(name));
    }
    ::closedir(dir);
    for (const auto& name : stale) {
      std::error_code ec;
      fs::remove(blobs / name, ec);
    }
  }

  Json files = Json::object();
  for (const auto& [name, file] : sealed)
    files[name] = Json{{"len", file.len}, {"modified", file_time_to_text(file.modified)}, {"sha", file.sha}};
  Json manifest{{"sealedAt", default_clock().unix_millis()}, {"files", std::move(files)}};
  TARVIK_TRY(replace_document(*folder / "manifest.json", to_pretty(manifest)));
  std::error_code ec;
  fs::remove(*folder / "live-allowed.json", ec);
  return sealed;
}

Status record_live_allowed(const fs::path& home, std::string_view profile_id, std::string_view file_name,
                           const fs::path& file) {
  auto folder = integrity_folder(home, profile_id);
  if (!folder) return folder.failure();
  TARVIK_TRY(make_folder(*folder));
  struct stat st {};
  if (::stat(file.c_str(), &st) != 0) return fail(unreadable());

  const fs::path list_path = *folder / "live-allowed.json";
  Json list = Json::object();
  if (auto fd = open_no_follow(list_path, O_RDONLY)) {
    if (auto bytes = read_up_to(fd->get(), kMaxLiveAllowedBytes))
      if (auto doc = parse_json(*bytes); doc && doc->is_object()) list = std::move(*doc);
  }
  auto sha = hash_regular_file_sha256(file);
  if (!sha) return sha.failure();
  list[std::string(file_name)] = Json{{"sha", *sha}, {"len", static_cast<std::uint64_t>(st.st_size)}};
  return replace_document(list_path, to_compact(list));
}

Result<fs::path> tampered_file_path(const fs::path& home, std::string_view profile_id) {
  auto folder = integrity_folder(home, profile_id);
  if (!folder) return folder.failure();
  return *folder / "tampered.json";
}

ManifestMap build_manifest_map(const SealedFiles& sealed) {
  ManifestMap out;
  for (const auto& [name, file] : sealed) out.emplace(name, ManifestCheck{name, file.sha, file.len, std::nullopt});
  return out;
}

}  // namespace tarvik
