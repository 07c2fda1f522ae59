#include "tarvik/backend/profiles/listing.h"

#include <sys/stat.h>

#include <cerrno>

#include <algorithm>

#include "tarvik/backend/documents.h"
#include "tarvik/backend/game_versions.h"
#include "tarvik/backend/profiles/profile_dir.h"
#include "tarvik/backend/profiles/profile_files.h"
#include "tarvik/backend/profiles/profile_ids.h"
#include "tarvik/backend/profiles/profiles_lock.h"
#include "tarvik/platform/storage.h"
#include "tarvik/text.h"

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

Result<std::uint64_t> count_mods(const fs::path& profile_dir) {
  fs::path mods = profile_dir / "mods";
  struct stat st {};
  if (::lstat(mods.c_str(), &st) != 0) {
    if (errno == ENOENT) return std::uint64_t{0};
    return fail(document_unreadable());
  }
  if (!S_ISDIR(st.st_mode)) return fail(document_unreadable());
  DirWalk walk(mods);
  if (!walk.opened()) return fail(document_unreadable());
  std::uint64_t count = 0;
  while (auto entry = walk.next()) {
    std::string name = to_lower_unicode(os_string_to_text(entry->path().filename()));
    if (!(ends_with(name, ".jar") || ends_with(name, ".jar.disabled"))) continue;
    if (name.size() > 6 && starts_with(name, "tarvik") && (name[6] == '-' || name[6] == '.' || name[6] == '+'))
      continue;
    if (is_client_mod_name(name)) continue;
    ++count;
  }
  return count;
}

}  // namespace

void sort_profile_list(std::vector<Json>& items) {
  std::stable_sort(items.begin(), items.end(), [](const Json& a, const Json& b) { return sort_key(a) < sort_key(b); });
}

Result<Json> list_profiles(BackendState& state) {
  auto lock = lock_profiles(state);
  if (!lock) return lock.failure();
  fs::path instances = state.home / "instances";
  if (!check_storage_target(instances, TargetKind::Folder)) return fail(document_unreadable());
  if (!is_folder(instances)) return Json{{"instances", Json::array()}};

  std::error_code ec;
  fs::directory_iterator it(instances, ec);
  if (ec) return fail(document_unreadable());
  std::vector<Json> entries;
  for (; it != fs::directory_iterator(); it.increment(ec)) {
    if (ec) return fail(document_unreadable());
    std::string name = os_string_to_text(it->path().filename());
    if (!validate_profile_id(name)) continue;
    fs::path folder = it->path();
    if (!check_storage_target(folder, TargetKind::Folder)) return fail(document_unreadable());
    TARVIK_TRY(recover_version_change(folder, name));
    // The document that resolve_profile_dir checked is read under the profiles lock, so it is
    // the one listed; no second read is needed.
    Json entry;
    auto dir = resolve_profile_dir(state.home, name, &entry);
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
    auto mods = count_mods(*dir);
    if (!mods) return mods.failure();
    entry["mods"] = *mods;
    entries.push_back(std::move(entry));
  }
  if (ec) return fail(document_unreadable());
  sort_profile_list(entries);
  Json reply = Json::object();
  reply["instances"] = Json(std::move(entries));
  return reply;
}

}  // namespace tarvik
