#include "tarvik/backend/profiles/listing.h"

#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>

#include <algorithm>
#include <memory>

#include "tarvik/backend/documents.h"
#include "tarvik/backend/game_versions.h"
#include "tarvik/backend/profiles/profile_dir.h"
#include "tarvik/backend/profiles/profile_files.h"
#include "tarvik/backend/profiles/profile_ids.h"
#include "tarvik/backend/profiles/profiles_lock.h"
#include "tarvik/backend/profiles/version_recovery.h"
#include "tarvik/platform/storage.h"
#include "tarvik/text.h"
#include "tarvik/unique_fd.h"

namespace tarvik {

namespace fs = std::filesystem;

namespace {

std::uint64_t sort_key(const Json& item) {
  if (!item.is_object()) return 0;
  auto it = item.find("createdAtEpochMillis");
  if (it == item.end()) return 0;
  return json_is_unsigned_integer(*it) ? it->get<std::uint64_t>() : 0;
}

bool is_folder(const fs::path& p) {
  struct stat st {};
  return ::stat(p.c_str(), &st) == 0 && S_ISDIR(st.st_mode);
}

bool counts_as_mod(std::string_view raw_name) {
  if (raw_name == "." || raw_name == "..") return false;
  std::string name = to_lower_unicode(utf8_lossy(raw_name));
  if (!(ends_with(name, ".jar") || ends_with(name, ".jar.disabled"))) return false;
  if (name.size() > 6 && starts_with(name, "tarvik") && (name[6] == '-' || name[6] == '.' || name[6] == '+'))
    return false;
  return !is_client_mod_name(name);
}

// Counts from the kernel's entries of the open folder directly: no stream object, none of
// the checks fdopendir repeats on a descriptor that was just opened as a folder.
Result<std::uint64_t> count_mods_in(UniqueFd dir) {
  std::uint64_t count = 0;
  alignas(dirent64) char buf[16384];
  for (;;) {
    ssize_t n = ::getdents64(dir.get(), buf, sizeof buf);
    if (n < 0) {
      if (errno == EINTR) continue;
      return fail(document_unreadable());
    }
    if (n == 0) break;
    for (ssize_t at = 0; at < n;) {
      const auto* e = reinterpret_cast<const dirent64*>(buf + at);
      if (counts_as_mod(e->d_name)) ++count;
      at += e->d_reclen;
    }
  }
  return count;
}

// A missing mods folder counts none; a file or a link where it belongs fails the listing.
Result<std::uint64_t> count_mods(int opened, int open_errno) {
  if (opened < 0) {
    if (open_errno == ENOENT) return std::uint64_t{0};
    return fail(document_unreadable());
  }
  return count_mods_in(UniqueFd(opened));
}

// The listing's entry for a profile whose folder and document passed their checks.
Json listing_entry(Json entry, std::uint64_t mods) {
  auto copy = [&](const char* from) { return entry.contains(from) ? entry[from] : Json(nullptr); };
  entry["version"] = copy("mcVersion");
  entry["createdAt"] = copy("createdAtEpochMillis");
  entry["playMillis"] = entry.contains("playMillis") ? entry["playMillis"] : Json(0);
  entry["sessions"] = entry.contains("sessions") ? entry["sessions"] : Json(0);
  entry["running"] = false;
  const Json& version = entry["version"];
  entry["loader"] =
      version.is_string() && is_legacy_game_version(version.get_ref<const std::string&>()) ? "ornithe" : "fabric";
  entry["jvmArgs"] = entry.contains("extraJvmArgs") ? entry["extraJvmArgs"] : Json("");
  entry["mods"] = mods;
  return entry;
}

// One profile, step by step from its open folder. Nothing when the profile is left out (a
// version change it cannot recover, a document that does not check); fails the listing when
// a file or a link stands where the folder or its mods folder belongs.
Result<std::optional<Json>> list_profile_at(int instances_fd, const fs::path& instances, const std::string& name) {
  int profile_raw = ::openat(instances_fd, name.c_str(), O_PATH | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC);
  if (profile_raw < 0) return fail(document_unreadable());
  UniqueFd profile_fd(profile_raw);
  // An interrupted version change is recovered first. The document is read under the
  // profiles lock, so it is the one listed.
  auto pending = version_change_pending(profile_fd.get());
  if (!pending) return pending.failure();
  Json document;
  if (*pending) {
    TARVIK_TRY(recover_version_change_in(instances / name, name));
    if (!check_profile_folder_at(profile_fd.get(), name, &document).ok()) return std::optional<Json>();
  } else if (!read_profile_document_in(profile_fd.get(), name, &document).ok()) {
    return std::optional<Json>();
  }
  int mods_raw = ::openat(profile_fd.get(), "mods", O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC);
  auto mods = count_mods(mods_raw, errno);
  if (!mods) return mods.failure();
  return std::optional<Json>(listing_entry(std::move(document), *mods));
}

// The usual case in fewer calls: a real folder (as the listing reported it) without a
// version change, its document and mods folder opened by path with no link followed on the
// way. Nothing when any step needs the careful path above, which then decides.
Result<std::optional<Json>> list_plain_profile(int instances_fd, const std::string& name, bool* decided) {
  *decided = false;
  struct stat st {};
  const std::string record = name + "/tarvik/version-change.json";
  if (::fstatat(instances_fd, record.c_str(), &st, AT_SYMLINK_NOFOLLOW) == 0 || errno != ENOENT)
    return std::optional<Json>();
  int doc_raw = open_without_links(instances_fd, (name + "/instance.json").c_str(), O_RDONLY | O_NONBLOCK);
  if (doc_raw < 0) return std::optional<Json>();
  *decided = true;
  auto document = read_json_document_from(UniqueFd(doc_raw));
  if (!document || !read_profile_summary(*document, name).ok()) return std::optional<Json>();
  int mods_raw = open_without_links(instances_fd, (name + "/mods").c_str(), O_RDONLY | O_DIRECTORY);
  auto mods = count_mods(mods_raw, errno);
  if (!mods) return mods.failure();
  return std::optional<Json>(listing_entry(std::move(document).value(), *mods));
}

}  // namespace

void sort_profile_list(std::vector<Json>& items) {
  if (items.size() < 2) return;
  std::vector<std::pair<std::uint64_t, std::size_t>> keys;
  keys.reserve(items.size());
  for (std::size_t i = 0; i < items.size(); ++i) keys.emplace_back(sort_key(items[i]), i);
  std::stable_sort(keys.begin(), keys.end(), [](const auto& a, const auto& b) { return a.first < b.first; });
  std::vector<Json> sorted;
  sorted.reserve(items.size());
  for (const auto& [key, index] : keys) sorted.push_back(std::move(items[index]));
  items = std::move(sorted);
}

Result<Json> list_profiles(BackendState& state) {
  auto lock = lock_profiles(state);
  if (!lock) return lock.failure();
  fs::path instances = state.home / "instances";
  if (!check_storage_target(instances, TargetKind::Folder)) return fail(document_unreadable());
  if (!is_folder(instances)) return Json{{"instances", Json::array()}};

  int raw = ::open(instances.c_str(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC);
  if (raw < 0) return fail(document_unreadable());
  UniqueFd instances_fd(raw);
  DIR* listing = ::fdopendir(::dup(instances_fd.get()));
  if (!listing) return fail(document_unreadable());
  std::unique_ptr<DIR, int (*)(DIR*)> listing_guard(listing, ::closedir);
  std::vector<Json> entries;
  for (;;) {
    errno = 0;
    dirent* e = ::readdir(listing);
    if (!e) {
      if (errno != 0) return fail(document_unreadable());
      break;
    }
    std::string name = utf8_lossy(e->d_name);
    if (!validate_profile_id(name)) continue;
    // A canonical name must be a real folder: a file or a link here fails the whole listing.
    std::optional<Json> entry;
    bool decided = false;
    if (e->d_type == DT_DIR) {
      auto plain = list_plain_profile(instances_fd.get(), name, &decided);
      if (!plain) return plain.failure();
      entry = std::move(*plain);
    }
    if (!decided) {
      auto careful = list_profile_at(instances_fd.get(), instances, name);
      if (!careful) return careful.failure();
      entry = std::move(*careful);
    }
    if (entry) entries.push_back(std::move(*entry));
  }
  sort_profile_list(entries);
  Json reply = Json::object();
  reply["instances"] = Json(std::move(entries));
  return reply;
}

}  // namespace tarvik
