#include "tarvik/backend/content/repair.h"

#include <sys/stat.h>

#include <map>

#include "tarvik/atomic_file.h"
#include "tarvik/backend/launch/game_table.h"
#include "tarvik/backend/content/install.h"
#include "tarvik/backend/profiles/profile_dir.h"
#include "tarvik/backend/profiles/profile_files.h"
#include "tarvik/clock.h"
#include "tarvik/platform/storage.h"
#include "tarvik/text.h"

namespace tarvik::content {

namespace fs = std::filesystem;

namespace {

constexpr std::size_t kMaxCheckedFiles = 2000;

bool is_regular_file_no_follow(const fs::path& p) {
  struct stat st {};
  return ::lstat(p.c_str(), &st) == 0 && S_ISREG(st.st_mode);
}

// What step 8 has done so far, to be undone when a later step fails.
struct Placement {
  fs::path backup;
  std::vector<fs::path> placed;
  std::vector<std::pair<fs::path, fs::path>> moved;  // (former path, backup path)
  bool kept_any = false;
};

Status move_file_aside(Placement& p, const fs::path& path) {
  if (!entry_exists(path)) return {};
  if (!check_storage_target(path, TargetKind::File)) return fail(document_unreadable_error());
  if (!path.has_filename()) return fail(409, kRepairNotPlaced);
  std::error_code ec;
  fs::create_directories(p.backup, ec);
  if (ec || !check_storage_target(p.backup, TargetKind::Folder)) return fail(document_unreadable_error());
  const std::string name = path.filename().string();
  for (int n = 1; n < 10000; ++n) {
    // "name", then "name (2)", "name (3)", ...
    fs::path target = p.backup / (n == 1 ? name : name + " (" + std::to_string(n) + ")");
    auto moved = move_noclobber(path, target);
    if (moved) {
      p.moved.emplace_back(path, target);
      p.kept_any = true;
      return {};
    }
    if (moved.error().code != std::errc::file_exists) return fail(document_unreadable_error());
  }
  return fail(document_unreadable_error());
}

void undo_file_moves(Placement& p) {
  for (auto it = p.placed.rbegin(); it != p.placed.rend(); ++it) {
    std::error_code ignored;
    fs::remove(*it, ignored);
  }
  for (auto it = p.moved.rbegin(); it != p.moved.rend(); ++it) (void)move_noclobber(it->second, it->first);
}

struct Prepared {
  fs::path destination;
  TempFile file;
  std::string relative;
};

}  // namespace

Result<std::vector<CheckedFile>> check_profile_files(const fs::path& profile_dir, const ModrinthContentClient* client) {
  auto list = read_installed_content(profile_dir);
  if (!list) return std::vector<CheckedFile>();
  if (list->size() > kMaxCheckedFiles) return fail(413, kTooManyFiles);
  const fs::path mods = profile_dir / "mods";
  if (!check_storage_target(mods, TargetKind::Folder)) return fail(document_unreadable_error());

  std::vector<CheckedFile> problems;
  struct Present {
    std::size_t index;
    std::string digest;
  };
  std::vector<Present> present;
  std::vector<CheckedFile> files;
  for (const auto& element : *list) {
    if (!element.is_object()) continue;
    auto name = element.find("filename");
    if (name == element.end() || !name->is_string()) continue;
    const std::string filename = name->get<std::string>();
    if (!is_valid_content_file_name(filename) || !ends_with(filename, ".jar")) continue;
    std::optional<std::string> version;
    if (auto v = element.find("versionId"); v != element.end() && v->is_string() && is_modrinth_id(v->get<std::string>()))
      version = v->get<std::string>();
    std::string on_disk = filename;
    if (!entry_exists(mods / on_disk) && entry_exists(mods / (filename + ".disabled"))) on_disk += ".disabled";
    CheckedFile checked{"mods/" + on_disk, version, "missing"};
    const fs::path path = mods / on_disk;
    if (!entry_exists(path)) {
      problems.push_back(checked);
      continue;
    }
    if (!is_regular_file_no_follow(path)) {
      checked.state = "damaged";
      problems.push_back(checked);
      continue;
    }
    if (!version || !client) continue;
    auto digest = file_sha512_hex(path);
    if (!digest) return digest.failure();
    files.push_back(checked);
    present.push_back(Present{files.size() - 1, *digest});
  }
  if (!present.empty()) {
    std::vector<std::string> digests;
    for (const auto& p : present) digests.push_back(p.digest);
    auto known = lookup_version_files(*client, digests);
    if (known) {
      for (const auto& p : present) {
        auto it = known->find(p.digest);
        const CheckedFile& f = files[p.index];
        if (it == known->end()) {
          problems.push_back(CheckedFile{f.relative, f.version_id, "damaged"});
        } else if (json_text(it->second, "id") != f.version_id) {
          problems.push_back(CheckedFile{f.relative, f.version_id, "changed"});
        }
      }
    }
  }
  return problems;
}

Json summarise_file_check(const std::vector<CheckedFile>& files) {
  Json out = Json::array();
  for (const auto& f : files)
    out.push_back(Json{{"file", f.relative}, {"fixable", f.version_id.has_value()}, {"problem", f.state}});
  return out;
}

Result<Json> repair_profile_mods(BackendState& state, const std::string& profile_id) {
  auto claim = claim_profile(state.running_games, profile_id);
  if (!claim) return claim.failure();
  auto client = build_content_http_client();
  if (!client) return client.failure();
  auto profile = resolve_profile_dir(state.home, profile_id);
  if (!profile) return profile.failure();
  auto checked = check_profile_files(*profile, &*client);
  if (!checked) return checked.failure();
  const fs::path mods = *profile / "mods";
  std::error_code ec;
  fs::create_directories(mods, ec);
  if (ec || !check_storage_target(mods, TargetKind::Folder)) return fail(document_unreadable_error());

  // Every download first; a failure here drops the temporary files and changes nothing.
  std::vector<Prepared> prepared;
  std::vector<CheckedFile> left;
  for (const auto& file : *checked) {
    if (!file.version_id) {
      left.push_back(file);
      continue;
    }
    auto version = fetch_version_by_id(*client, *file.version_id);
    if (!version) return version.failure();
    if (!*version) return fail(404, kRepairGone);
    std::string wanted = fs::path(file.relative).filename().string();
    if (ends_with(wanted, ".disabled")) wanted.resize(wanted.size() - 9);
    const Json& record = **version;
    auto files = record.is_object() ? record.find("files") : record.end();
    if (files == record.end() || !files->is_array()) return fail(502, kRepairUnexpected);
    if (files->empty()) return fail(409, kRepairNotPlaced);
    const Json* chosen = nullptr;
    for (const auto& f : *files)
      if (json_text(f, "filename") == std::optional<std::string>(wanted)) {
        chosen = &f;
        break;
      }
    if (!chosen)
      for (const auto& f : *files)
        if (f.is_object() && f.contains("primary") && f["primary"] == true) {
          chosen = &f;
          break;
        }
    if (!chosen) chosen = &files->front();
    auto downloaded = download_modrinth_file(*chosen, mods);
    if (!downloaded) return downloaded.failure();
    prepared.push_back(Prepared{*profile / file.relative, std::move(downloaded->file), file.relative});
  }

  Placement placement;
  placement.backup = *profile / "tarvik" / "repair" / std::to_string(default_clock().unix_seconds());
  for (auto& p : prepared) {
    bool ok = static_cast<bool>(check_storage_target(p.destination, TargetKind::File));
    if (ok) ok = move_file_aside(placement, p.destination).ok();
    if (ok && entry_exists(p.destination)) ok = move_file_aside(placement, p.destination).ok();
    if (ok) ok = p.file.persist_noclobber(p.destination).ok();
    if (!ok) {
      prepared.clear();  // drops every temporary file still waiting
      undo_file_moves(placement);
      return fail(409, kRepairNotPlaced);
    }
    placement.placed.push_back(p.destination);
  }

  Json repaired = Json::array();
  for (const auto& p : prepared) repaired.push_back(p.relative);
  Json kept = placement.kept_any ? Json(utf8_lossy(placement.backup.string())) : Json(nullptr);
  return Json{{"kept", std::move(kept)}, {"left", summarise_file_check(left)}, {"repaired", std::move(repaired)}};
}

}  // namespace tarvik::content
