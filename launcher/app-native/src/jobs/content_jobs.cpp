#include "jobs/content_jobs.h"

#include "jobs/app_tasks.h"

#include <fcntl.h>
#include <sys/stat.h>

#include <algorithm>

#include "bridge/bridge.h"
#include "files/content_kinds.h"
#include "files/content_metadata.h"
#include "files/folder_listings.h"
#include "files/trash.h"
#include "tarvik/clock.h"
#include "tarvik/digest.h"
#include "tarvik/text.h"
#include "tarvik/unique_fd.h"

namespace tarvik::app {

namespace fs = std::filesystem;

namespace {

struct ContentFolder {
  const char* folder;
  const char* kind;
};
constexpr ContentFolder kContentFolders[] = {{"mods", "mod"}, {"resourcepacks", "resourcepack"}, {"shaderpacks", "shader"}};

constexpr std::size_t kHashedEntriesPerFolder = 500;
constexpr std::uint64_t kMaxHashedBytes = 268'435'455;

std::string entry_name(const fs::directory_entry& entry) { return utf8_lossy(entry.path().filename().native()); }

std::string non_empty_text(const Json& object, const char* key) {
  auto it = object.find(key);
  return it != object.end() && it->is_string() ? it->get<std::string>() : std::string();
}

std::string text_input(const Json& inputs, const char* key) {
  if (!inputs.is_object()) return {};
  auto it = inputs.find(key);
  return it != inputs.end() && it->is_string() ? it->get<std::string>() : std::string();
}

std::vector<std::string> texts_input(const Json& inputs, const char* key) {
  std::vector<std::string> out;
  if (!inputs.is_object()) return out;
  auto it = inputs.find(key);
  if (it == inputs.end() || !it->is_array()) return out;
  for (const auto& v : *it)
    if (v.is_string()) out.push_back(v.get<std::string>());
  return out;
}

// The launcher's own mod files and the loader libraries it installs itself.
bool is_launcher_managed_mod(std::string_view name) {
  for (std::string_view prefix : {"tarvik", "fabric-api-", "osl-", "ornithe-standard-libraries-"})
    if (starts_with(name, prefix)) return true;
  return false;
}

}  // namespace

Json list_content_files(const fs::path& profile_dir) {
  Json rows = Json::array();
  for (const auto& [folder, kind] : kContentFolders) {
    std::error_code ec;
    fs::directory_iterator it(profile_dir / folder, ec);
    if (ec) continue;
    for (; it != fs::directory_iterator(); it.increment(ec)) {
      const std::string name = entry_name(*it);
      if (!name.empty() && name.front() == '.') continue;
      const bool enabled = !(name.size() >= 9 && ends_with(name, ".disabled"));
      const std::string base = files::strip_suffixes(name, ".disabled");
      const bool archive = ends_with(base, ".jar") || ends_with(base, ".zip");
      if (std::string_view(kind) == "mod" && !ends_with(base, ".jar")) continue;
      const Json metadata = archive ? files::read_content_metadata(it->path()) : Json::object();
      auto title = metadata.find("title");
      struct ::stat st {};
      std::uint64_t added = 0;
      if (::lstat(it->path().c_str(), &st) == 0) added = files::unix_millis_of(st.st_mtim).value_or(0);
      rows.push_back(Json{
          {"type", kind},
          {"file", name},
          {"enabled", enabled},
          {"title", title != metadata.end() && title->is_string()
                        ? title->get<std::string>()
                        : files::strip_suffixes(files::strip_suffixes(base, ".jar"), ".zip")},
          {"version", non_empty_text(metadata, "version")},
          {"author", non_empty_text(metadata, "author")},
          {"icon", non_empty_text(metadata, "icon")},
          {"added", added},
      });
    }
  }
  files::sort_by_type_then_title(rows);
  return rows;
}

Json move_content_file_to_trash(Bridge& bridge, const fs::path& profile_dir, std::string_view kind,
                                std::string_view name) {
  bridge.release_instance(profile_dir);
  return files::trash_content_of_kind(profile_dir, kind, name);
}

Json reset_profile_content(Bridge& bridge, const fs::path& profile_dir) {
  bridge.release_instance(profile_dir);
  std::uint64_t moved = 0, failed = 0;
  for (const auto& [folder, kind] : kContentFolders) {
    std::vector<std::string> names;
    files::FolderEntryNames listing(profile_dir / folder);
    while (auto name = listing.next()) names.push_back(std::move(*name));
    if (names.empty()) continue;
    std::sort(names.begin(), names.end());
    for (const auto& name : names) {
      if (!files::is_plain_file_name(name)) continue;
      if (std::string_view(folder) == "mods" && is_launcher_managed_mod(name)) continue;
      ++(trash_content_file(profile_dir, folder, name) ? moved : failed);
    }
  }
  return Json{{"ok", failed == 0}, {"moved", moved}, {"failed", failed}};
}

Json run_bin_listing(const fs::path& profile_dir) {
  const std::int64_t now = default_clock().unix_millis();
  return files::list_trash(profile_dir, static_cast<std::uint64_t>(std::max<std::int64_t>(now, 0)));
}

Json run_bin_move(Bridge& bridge, const fs::path& profile_dir, std::string_view kind,
                  const std::vector<std::string>& names) {
  bridge.release_instance(profile_dir);
  Json left = Json::array();
  for (const auto& name : names) {
    const Json reply = files::trash_content_of_kind(profile_dir, kind, name);
    if (reply.value("ok", Json(false)) != Json(true)) left.push_back(name);
  }
  return left;
}

Json run_bin_restore(const fs::path& profile_dir, std::string_view id) {
  return files::restore_from_trash(profile_dir, id);
}

Json run_bin_restore_many(const fs::path& profile_dir, const std::vector<std::string>& ids) {
  std::uint64_t count = 0;
  bool all = true, taken = false;
  std::string first_failure;
  for (const auto& id : ids) {
    const Json reply = files::restore_from_trash(profile_dir, id);
    if (reply.value("ok", Json(false)) == Json(true)) {
      ++count;
      continue;
    }
    if (all) first_failure = non_empty_text(reply, "file");
    all = false;
    if (reply.value("error", Json()) == Json("taken")) taken = true;
  }
  return Json{{"ok", all}, {"count", count}, {"error", taken ? "taken" : ""}, {"file", first_failure}};
}

std::optional<std::string> ContentHashCache::find(const std::string& key) {
  std::lock_guard lock(mu_);
  auto it = entries_.find(key);
  if (it == entries_.end()) return std::nullopt;
  return it->second;
}

void ContentHashCache::insert(const std::string& key, std::string digest) {
  std::lock_guard lock(mu_);
  if (entries_.size() > limit_) entries_.clear();
  entries_[key] = std::move(digest);
}

std::size_t ContentHashCache::size() {
  std::lock_guard lock(mu_);
  return entries_.size();
}

ContentHashCache& content_hash_cache() {
  static ContentHashCache cache;
  return cache;
}

std::vector<ContentFileHash> hash_profile_content(const fs::path& profile_dir, ContentHashCache& cache) {
  std::vector<ContentFileHash> out;
  for (const auto& [folder, kind] : kContentFolders) {
    std::error_code ec;
    fs::directory_iterator it(profile_dir / folder, ec);
    if (ec) continue;
    std::size_t looked_at = 0;
    for (; it != fs::directory_iterator() && looked_at < kHashedEntriesPerFolder; it.increment(ec), ++looked_at) {
      const std::string name = entry_name(*it);
      const auto dot = name.rfind('.');
      const std::string extension =
          dot == std::string::npos || dot == 0 ? std::string() : files::lower_case_full(name.substr(dot + 1));
      struct ::stat st {};
      if (::stat(it->path().c_str(), &st) != 0 || S_ISDIR(st.st_mode)) continue;
      if (extension != "jar" && extension != "zip") continue;
      if (static_cast<std::uint64_t>(st.st_size) > kMaxHashedBytes) continue;
      const std::string key = it->path().native() + ":" + std::to_string(st.st_size) + ":" +
                              std::to_string(st.st_mtim.tv_sec) + "." + std::to_string(st.st_mtim.tv_nsec);
      std::optional<std::string> digest = cache.find(key);
      if (!digest) {
        // Read in blocks: a large jar is never held whole.
        UniqueFd fd(::open(it->path().c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK));
        struct ::stat opened {};
        if (!fd || ::fstat(fd.get(), &opened) != 0 || !S_ISREG(opened.st_mode)) continue;
        digest = digest_fd_hex(DigestKind::Sha1, fd.get());
        if (!digest) continue;
        cache.insert(key, *digest);
      }
      out.push_back(ContentFileHash{std::move(*digest), kind});
    }
  }
  return out;
}

void add_content_jobs(JobTable& table) {
  auto folder = [](const Json& inputs) { return fs::path(text_input(inputs, "folder")); };
  table.add(kContentLoadJob, packs_load_job([](const std::string& dir) { return list_content_files(dir); }));
  table.add(kBinListingJob, JobEntry{[folder](const Json& in, JobContext&) { return run_bin_listing(folder(in)); },
                                     nullptr});
  table.add(kBinMoveJob, JobEntry{[folder](const Json& in, JobContext& context) {
                                    return run_bin_move(context.bridge, folder(in), text_input(in, "kind"),
                                                        texts_input(in, "names"));
                                  },
                                  Json::array()});
  table.add(kBinRestoreJob, JobEntry{[folder](const Json& in, JobContext&) {
                                       return run_bin_restore(folder(in), text_input(in, "id"));
                                     },
                                     nullptr});
  table.add(kBinRestoreManyJob, JobEntry{[folder](const Json& in, JobContext&) {
                                           return run_bin_restore_many(folder(in), texts_input(in, "ids"));
                                         },
                                         nullptr});
  table.add(kResetContentJob, JobEntry{[folder](const Json& in, JobContext& context) {
                                         return reset_profile_content(context.bridge, folder(in));
                                       },
                                       nullptr});
  table.add(kTrashContentOfKindJob, JobEntry{[folder](const Json& in, JobContext& context) {
                                               return move_content_file_to_trash(context.bridge, folder(in),
                                                                                 text_input(in, "kind"),
                                                                                 text_input(in, "file"));
                                             },
                                             nullptr});
}

}  // namespace tarvik::app
