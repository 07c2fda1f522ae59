#include "tarvik/backend/game/performance/mods_inventory.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <thread>
#include <unordered_map>

#include "tarvik/backend/game/game_paths.h"
#include "tarvik/backend/version_predicates.h"
#include "tarvik/locked.h"
#include "tarvik/platform/storage.h"
#include "tarvik/text.h"

namespace tarvik::performance {

namespace fs = std::filesystem;

bool is_invalid_mod_file_name(std::string_view name) {
  return !(is_safe_path_component(name) && name.size() >= 4 && ends_with(name, ".jar") && name.front() != '.');
}

namespace {

// What identifies a jar's content without reading it: a write, a rename over it or a
// replacement changes the inode, a time stamp or the size.
struct JarIdentity {
  dev_t dev = 0;
  ino_t ino = 0;
  off_t size = 0;
  timespec mtime{};
  timespec ctime{};

  static JarIdentity of(const struct stat& st) { return {st.st_dev, st.st_ino, st.st_size, st.st_mtim, st.st_ctim}; }
  bool operator==(const JarIdentity& o) const {
    return dev == o.dev && ino == o.ino && size == o.size && mtime.tv_sec == o.mtime.tv_sec &&
           mtime.tv_nsec == o.mtime.tv_nsec && ctime.tv_sec == o.ctime.tv_sec && ctime.tv_nsec == o.ctime.tv_nsec;
  }
};

struct CachedJar {
  JarIdentity identity;
  std::optional<std::vector<ModJarRecord>> records;  // nothing: unreadable
};

// Jars read before, by path, so a launch whose mods did not change reads none of them again.
Locked<std::unordered_map<std::string, CachedJar>>& jar_cache() {
  static Locked<std::unordered_map<std::string, CachedJar>> cache;
  return cache;
}
constexpr std::size_t kMaxCachedJars = 20'000;

struct JarToRead {
  std::string name;
  fs::path path;
  bool enabled = false;
  JarIdentity identity;
  bool cached = false;
  bool open_failed = false;
  std::optional<std::vector<ModJarRecord>> records;  // nothing: unreadable, left out
};

// Reads the opened jars on a few threads; each slot keeps its place in the listing.
void read_jars(std::vector<JarToRead>& jars) {
  {
    auto cache = jar_cache().lock();
    if (!cache.poisoned())
      for (auto& jar : jars)
        if (auto it = cache->find(jar.path.native()); it != cache->end() && it->second.identity == jar.identity) {
          jar.records = it->second.records;
          jar.cached = true;
        }
  }
  std::atomic<std::size_t> next{0};
  auto work = [&] {
    for (std::size_t i = next++; i < jars.size(); i = next++) {
      if (jars[i].cached) continue;
      auto fd = open_no_follow(jars[i].path, O_RDONLY | O_CLOEXEC);
      if (!fd) {
        jars[i].open_failed = true;
        continue;
      }
      std::uint64_t budget = content::kNestedJarBudget;
      auto read = content::read_mod_jar_records(std::move(fd).value(), jars[i].name, jars[i].enabled, budget);
      if (read) jars[i].records = std::move(read).value();
    }
  };
  std::size_t workers = std::min<std::size_t>(
      {kMaxScanThreads, std::max(1u, std::thread::hardware_concurrency()), (jars.size() + 7) / 8});
  std::vector<std::thread> threads;
  for (std::size_t i = 1; i < workers; ++i) threads.emplace_back(work);
  work();
  for (auto& t : threads) t.join();

  auto cache = jar_cache().lock();
  if (cache.poisoned()) return;
  if (cache->size() > kMaxCachedJars) cache->clear();
  for (const auto& jar : jars)
    if (!jar.cached && !jar.open_failed) (*cache)[jar.path.native()] = CachedJar{jar.identity, jar.records};
}

}  // namespace

void forget_scanned_jars() { jar_cache().lock()->clear(); }

Result<std::vector<ModJarRecord>> scan_mods_folder(const fs::path& folder) {
  if (!check_storage_target(folder, TargetKind::Folder)) return fail(prep_unreadable());
  std::vector<JarToRead> jars;
  std::error_code ec;
  fs::directory_iterator it(folder, ec);
  if (ec) return fail(prep_unreadable());
  for (fs::directory_iterator end; it != end; it.increment(ec)) {
    if (ec) return fail(prep_unreadable());
    std::string name = it->path().filename().string();
    if (!is_valid_utf8(name)) continue;
    bool disabled = ends_with(name, ".jar.disabled");
    if (!disabled && !ends_with(name, ".jar")) continue;
    fs::path path = folder / name;
    if (!check_storage_target(path, TargetKind::File)) return fail(prep_unreadable());
    struct stat st {};
    if (::lstat(path.c_str(), &st) != 0) return fail(prep_unreadable());
    if (static_cast<std::uint64_t>(st.st_size) > kMaxScannedJarBytes) continue;
    jars.push_back(
        JarToRead{std::move(name), std::move(path), !disabled, JarIdentity::of(st), false, false, std::nullopt});
  }
  if (ec) return fail(prep_unreadable());
  read_jars(jars);
  std::vector<ModJarRecord> out;
  for (auto& jar : jars) {
    if (jar.open_failed) return fail(prep_unreadable());
    if (!jar.records) continue;
    for (auto& r : *jar.records) out.push_back(std::move(r));
    if (out.size() > kMaxModRecords) return fail(prep_invalid());
  }
  return out;
}

ModIdSet collect_mod_ids(const std::vector<ModJarRecord>& records, bool enabled_only) {
  ModIdSet ids;
  for (const auto& r : records) {
    if (enabled_only && !r.enabled) continue;
    if (auto id = json_text(r.metadata, "id")) ids.insert(*id);
    auto provides = r.metadata.find("provides");
    if (provides != r.metadata.end() && provides->is_array())
      for (const auto& p : *provides)
        if (p.is_string()) ids.insert(p.get<std::string>());
  }
  return ids;
}

bool required_mod_missing(const std::vector<ModJarRecord>& records, std::string_view mod_id) {
  return !collect_mod_ids(records, true).contains(mod_id);
}

const ModJarRecord* find_installed_record(const std::vector<ModJarRecord>& records, std::string_view file_name,
                                          std::string_view mod_id) {
  for (const auto& r : records)
    if (r.enabled && r.file_name == file_name && json_text(r.metadata, "id") == mod_id) return &r;
  return nullptr;
}

namespace {

// The dependency entry of an enabled record of another file for the id, or nullptr.
template <class F>
bool any_other_dependent(const std::vector<ModJarRecord>& records, std::string_view mod_id, std::string_view file_name,
                         F&& test) {
  for (const auto& r : records) {
    if (!r.enabled || r.file_name == file_name) continue;
    auto depends = r.metadata.find("depends");
    if (depends == r.metadata.end() || !depends->is_object()) continue;
    auto entry = depends->find(std::string(mod_id));
    if (entry != depends->end() && test(*entry)) return true;
  }
  return false;
}

}  // namespace

bool is_needed_by_other_mod(const std::vector<ModJarRecord>& records, std::string_view mod_id,
                            std::string_view file_name) {
  return any_other_dependent(records, mod_id, file_name, [](const Json&) { return true; });
}

bool breaks_installed_dependents(const std::vector<ModJarRecord>& records, std::string_view mod_id,
                                 std::string_view file_name, const ModJarRecord& record) {
  std::string version = json_text(record.metadata, "version").value_or("*");
  return any_other_dependent(records, mod_id, file_name,
                             [&](const Json& entry) { return !version_predicate_matches(entry, version); });
}

Status remove_mod_file(const fs::path& folder, std::string_view name) {
  if (is_invalid_mod_file_name(name)) return fail(prep_invalid());
  for (const std::string& candidate : {std::string(name), std::string(name) + ".disabled"}) {
    fs::path path = folder / candidate;
    if (!check_storage_target(path, TargetKind::File)) return fail(prep_unreadable());
    if (!entry_exists(path)) continue;
    if (::unlink(path.c_str()) != 0 && errno != ENOENT) return fail(prep_unreadable());
  }
  return {};
}

}  // namespace tarvik::performance
