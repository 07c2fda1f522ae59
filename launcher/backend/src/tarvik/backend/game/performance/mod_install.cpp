#include "tarvik/backend/game/performance/mod_install.h"

#include <fcntl.h>
#include <sys/stat.h>

#include <array>
#include <thread>

#include "tarvik/backend/game/argument_rules.h"
#include "tarvik/backend/game/game_paths.h"
#include "tarvik/backend/game/metadata.h"
#include "tarvik/backend/game/performance/mods_inventory.h"
#include "tarvik/backend/version_predicates.h"
#include "tarvik/platform/storage.h"
#include "tarvik/text.h"

namespace tarvik::performance {

namespace fs = std::filesystem;

namespace {

constexpr std::uint64_t kMaxModFileBytes = 512ull * 1024 * 1024;

struct KnownDependency {
  std::string_view project;
  std::string_view mod_id;
};
constexpr std::array<KnownDependency, 7> kKnownDependencies{{
    {"P7dR8mSH", "fabric-api"},
    {"eXts2L7r", "placeholder-api"},
    {"AANobbMI", "sodium"},
    {"EHGtwpJv", "osl"},
    {"QRMV06RW", "argentum"},
    {"Ha28R6CL", "fabric-language-kotlin"},
    {"hYykXjDp", "fzzy_config"},
}};

// Every required dependency is one of the known projects and its mod is present and enabled.
bool dependencies_satisfied(const Json& candidate, const ModIdSet& enabled_ids) {
  auto deps = candidate.is_object() ? candidate.find("dependencies") : candidate.end();
  if (!candidate.is_object() || deps == candidate.end() || !deps->is_array()) return true;
  for (const auto& d : *deps) {
    if (!d.is_object() || json_text(d, "dependency_type") != "required") continue;
    auto project = json_text(d, "project_id");
    if (!project || project->size() != 8) return false;
    bool known = false;
    for (const auto& k : kKnownDependencies)
      if (k.project == *project) known = enabled_ids.contains(k.mod_id);
    if (!known) return false;
  }
  return true;
}

// The first file whose "primary" is true, else the first file; nullptr for an empty list.
const Json* primary_file(const Json& files) {
  if (files.empty()) return nullptr;
  for (const auto& f : files)
    if (f.is_object() && f.value("primary", false) == true) return &f;
  return &files.front();
}

std::optional<std::uint64_t> fd_size(int fd) {
  struct stat st {};
  if (::fstat(fd, &st) != 0) return std::nullopt;
  return static_cast<std::uint64_t>(st.st_size);
}

// Takes the prefetched file stored under the digest; a poisoned map is 422.
Result<std::optional<content::TempFile>> take_prefetched(ModInstallContext& ctx, const std::string& sha512) {
  auto guard = ctx.prefetched.lock();
  if (guard.poisoned()) return fail(prep_invalid());
  auto it = guard->find(sha512);
  if (it == guard->end()) return std::optional<content::TempFile>{};
  std::optional<content::TempFile> out(std::move(it->second));
  guard->erase(it);
  return out;
}

enum class Verdict { Take, Reject };

// Steps on a downloaded jar: right mod, release version, fits the installed mods and the game.
Result<Verdict> check_jar(const content::TempFile& tmp, const std::string& filename, std::string_view mod_id,
                          std::string_view game_version, const std::vector<ModJarRecord>& records) {
  auto fd = open_no_follow(tmp.path(), O_RDONLY);
  if (!fd) return fail(prep_unreadable());
  std::uint64_t budget = content::kNestedJarBudget;
  auto read = content::read_mod_jar_records(std::move(fd).value(), filename, true, budget);
  if (!read) return read.failure();
  if (read->empty()) return fail(prep_invalid());
  const Json& meta = read->front().metadata;
  if (json_text(meta, "id") != mod_id) return fail(prep_invalid());
  auto version = json_text(meta, "version");
  if (is_prerelease_version(version.value_or(""))) return Verdict::Reject;
  if (!version) return fail(prep_invalid());
  for (const auto& r : records) {
    if (!r.enabled) continue;
    auto depends = r.metadata.find("depends");
    if (depends == r.metadata.end() || !depends->is_object()) continue;
    auto entry = depends->find(std::string(mod_id));
    if (entry != depends->end() && !version_predicate_matches(*entry, *version)) return Verdict::Reject;
  }
  auto depends = meta.find("depends");
  if (depends != meta.end() && depends->is_object()) {
    auto mc = depends->find("minecraft");
    if (mc != depends->end() && !version_predicate_matches(*mc, game_version)) return Verdict::Reject;
    if (content::has_unmet_dependencies(*depends, records)) return Verdict::Reject;
  }
  return Verdict::Take;
}

}  // namespace

Result<content::TempFile> read_version_file_entry(ModInstallContext& ctx, const Json& file_entry,
                                                  const fs::path& target_folder) {
  if (ctx.prep.cancelled()) return fail(prep_cancelled());
  if (!file_entry.is_object()) return fail(prep_invalid());
  auto size_it = file_entry.find("size");
  if (size_it == file_entry.end() || !json_is_unsigned_integer(*size_it)) return fail(prep_invalid());
  std::uint64_t size = size_it->get<std::uint64_t>();
  if (size < 1 || size > kMaxModFileBytes) return fail(prep_invalid());
  auto url = find_json_key(file_entry, "url");
  auto hashes = file_entry.find("hashes");
  if (!url || hashes == file_entry.end()) return fail(prep_invalid());
  auto sha512 = find_json_key(*hashes, "sha512");
  auto sha1 = find_json_key(*hashes, "sha1");
  if (!sha512 || !sha1) return fail(prep_invalid());

  content::ContentDownload request;
  request.temp_folder = target_folder;
  request.url = std::string(*url);
  request.sha512 = std::string(*sha512);
  request.sha1 = std::string(*sha1);
  request.size_limit = size;
  auto downloaded = content::download_checked_file(request);
  if (!downloaded) return downloaded.failure();
  content::TempFile file = std::move(downloaded->file);
  auto actual = fd_size(file.fd());
  if (!actual) return fail(prep_unreadable());
  if (*actual != size) return fail(prep_invalid());
  if (ctx.prep.cancelled()) return fail(prep_cancelled());
  return file;
}

void prefetch_project_file(ModInstallContext& ctx, std::string_view project, std::string_view game_version,
                           std::string_view loader, const fs::path& mods_folder) {
  auto versions = fetch_project_versions(ctx.prep, project, game_version, loader);
  if (!versions) return;
  auto picked = pick_project_version(*versions, game_version, loader);
  if (!picked || picked->empty()) return;
  const Json& version = picked->front();
  auto files = version.find("files");
  if (files == version.end() || !files->is_array()) return;
  const Json* file = primary_file(*files);
  if (!file || !file->is_object()) return;
  auto filename = json_text(*file, "filename");
  auto hashes = file->find("hashes");
  if (!filename || hashes == file->end() || !hashes->is_object()) return;
  auto sha512 = json_text(*hashes, "sha512");
  if (!sha512 || is_invalid_mod_file_name(*filename)) return;
  std::error_code ec;
  if (fs::exists(mods_folder / *filename, ec) || ec) return;
  auto tmp = read_version_file_entry(ctx, *file, mods_folder);
  if (!tmp) return;
  auto guard = ctx.prefetched.lock();
  if (guard.poisoned()) return;  // the temporary file is deleted as `tmp` goes
  (*guard)[to_lower_ascii(*sha512)] = std::move(tmp).value();
}

void prefetch_mod_files(ModInstallContext& ctx, const std::vector<std::string>& slugs, std::string_view game_version,
                        std::string_view loader, const fs::path& mods_folder) {
  std::vector<std::thread> workers;
  workers.reserve(slugs.size());
  for (const auto& slug : slugs)
    workers.emplace_back([&ctx, &slug, game_version, loader, &mods_folder] {
      prefetch_project_file(ctx, slug, game_version, loader, mods_folder);
    });
  for (auto& w : workers) w.join();
}

Result<InstallOutcome> install_mod_from_modrinth(ModInstallContext& ctx, const fs::path& mods_folder,
                                                 std::string_view game_version, bool legacy, std::string_view slug,
                                                 std::string_view mod_id) {
  std::string_view loader = legacy ? "ornithe" : "fabric";
  auto records = scan_mods_folder(mods_folder);
  if (!records) return records.failure();
  ModIdSet enabled_ids = collect_mod_ids(*records, true);
  auto versions = fetch_project_versions(ctx.prep, slug, game_version, loader);
  if (!versions) return versions.failure();
  auto candidates = pick_project_version(*versions, game_version, loader);
  if (!candidates) return fail(prep_invalid());
  if (candidates->empty()) return InstallOutcome::no_release();

  int taken = 0;
  for (const Json& candidate : *candidates) {
    if (taken++ == kMaxInstallCandidates) break;
    if (!dependencies_satisfied(candidate, enabled_ids)) continue;
    auto files = candidate.is_object() ? candidate.find("files") : candidate.end();
    if (!candidate.is_object() || files == candidate.end() || !files->is_array()) return fail(prep_invalid());
    const Json* file = primary_file(*files);
    if (!file) continue;
    auto filename_text = find_json_key(*file, "filename");
    if (!filename_text || is_invalid_mod_file_name(*filename_text)) return fail(prep_invalid());
    std::string filename(*filename_text);
    fs::path target = mods_folder / filename;
    if (!check_storage_target(target, TargetKind::File)) return fail(prep_unreadable());
    if (entry_exists(target)) continue;
    if (ctx.prep.cancelled()) return fail(prep_cancelled());
    auto hashes = file->find("hashes");
    if (hashes == file->end()) return fail(prep_invalid());
    auto sha512 = find_json_key(*hashes, "sha512");
    if (!sha512) return fail(prep_invalid());

    auto prefetched = take_prefetched(ctx, to_lower_ascii(*sha512));
    if (!prefetched) return prefetched.failure();
    std::optional<content::TempFile> tmp = std::move(prefetched).value();
    if (tmp) {
      auto have = fd_size(tmp->fd());
      if (!have) return fail(prep_unreadable());
      auto size = file->find("size");
      if (size == file->end() || !json_is_unsigned_integer(*size) || size->get<std::uint64_t>() != *have)
        tmp.reset();  // deletes the file
    }
    if (!tmp) {
      auto fetched = read_version_file_entry(ctx, *file, mods_folder);
      if (!fetched) return fetched.failure();
      tmp.emplace(std::move(fetched).value());
    }
    auto verdict = check_jar(*tmp, filename, mod_id, game_version, *records);
    if (!verdict) return verdict.failure();
    if (*verdict == Verdict::Reject) continue;
    if (!tmp->persist_noclobber(target)) return fail(prep_invalid());
    return InstallOutcome::installed(filename);
  }
  return InstallOutcome::none_suitable();
}

}  // namespace tarvik::performance
