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

Result<std::uint64_t> count_mods(int profile_fd) {
  int raw = ::openat(profile_fd, "mods", O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC);
  if (raw < 0) {
    if (errno == ENOENT) return std::uint64_t{0};
    return fail(document_unreadable());  // a file or a link where the folder belongs
  }
  DIR* dir = ::fdopendir(raw);
  if (!dir) {
    ::close(raw);
    return fail(document_unreadable());
  }
  std::uint64_t count = 0;
  errno = 0;
  while (dirent* e = ::readdir(dir)) {
    std::string_view raw_name = e->d_name;
    if (raw_name == "." || raw_name == "..") continue;
    std::string name = to_lower_unicode(utf8_lossy(raw_name));
    if (!(ends_with(name, ".jar") || ends_with(name, ".jar.disabled"))) continue;
    if (name.size() > 6 && starts_with(name, "tarvik") && (name[6] == '-' || name[6] == '.' || name[6] == '+'))
      continue;
    if (is_client_mod_name(name)) continue;
    ++count;
  }
  ::closedir(dir);
  return count;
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
    struct stat st {};
    if (::fstatat(instances_fd.get(), e->d_name, &st, AT_SYMLINK_NOFOLLOW) != 0 || !S_ISDIR(st.st_mode))
      return fail(document_unreadable());
    int profile_raw = ::openat(instances_fd.get(), e->d_name, O_PATH | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC);
    if (profile_raw < 0) return fail(document_unreadable());
    UniqueFd profile_fd(profile_raw);
    TARVIK_TRY(recover_version_change_at(profile_fd.get(), instances / name, name));
    // The document that resolve_profile_dir checked is read under the profiles lock, so it is
    // the one listed; no second read is needed.
    Json entry;
    auto dir = resolve_profile_dir_at(instances_fd.get(), instances, name, &entry);
    if (!dir) continue;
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
    auto mods = count_mods(profile_fd.get());
    if (!mods) return mods.failure();
    entry["mods"] = *mods;
    entries.push_back(std::move(entry));
  }
  sort_profile_list(entries);
  Json reply = Json::object();
  reply["instances"] = Json(std::move(entries));
  return reply;
}

}  // namespace tarvik
