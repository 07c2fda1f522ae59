#include "tarvik/backend/prepare/game_api.h"

#include <dirent.h>

#include <array>
#include <string>
#include <utility>

#include "tarvik/backend/game/argument_rules.h"
#include "tarvik/backend/game/game_paths.h"
#include "tarvik/backend/game/metadata.h"
#include "tarvik/platform/storage.h"
#include "tarvik/text.h"

namespace tarvik {

namespace fs = std::filesystem;

namespace {

constexpr std::array<std::pair<std::string_view, std::string_view>, 6> kPinned = {{
    {"26.1", "0.145.1+26.1"},
    {"26.2", "0.161.0+26.2"},
    {"26.3", "0.165.2+26.3"},
    {"1.21.1", "0.116.17+1.21.1"},
    {"1.21.10", "0.138.4+1.21.10"},
    {"1.21.11", "0.141.6+1.21.11"},
}};

struct ChosenJar {
  std::string file_name;
  GameFileSpec spec;
};

bool has_family_marker(std::string_view name, bool legacy) {
  if (!ends_with(name, ".jar")) return false;
  if (!legacy) return name.size() > 10 && starts_with(name, "fabric-api-");
  return starts_with(name, "osl-") || (name.size() > 26 && starts_with(name, "ornithe-standard-libraries-"));
}

// The file of a Modrinth version object: the first primary one, else the first.
Result<ChosenJar> jar_from_version(const Json& version, bool decode_name) {
  if (!version.is_object()) return fail(prep_invalid());
  auto files = version.find("files");
  if (files == version.end() || !files->is_array() || files->empty()) return fail(prep_invalid());
  const Json* file = &files->front();
  for (const Json& f : *files) {
    if (f.is_object() && f.contains("primary") && f["primary"] == true) {
      file = &f;
      break;
    }
  }
  auto name = find_json_key(*file, "filename");
  if (!name) return name.failure();
  auto url = find_json_key(*file, "url");
  if (!url) return url.failure();
  auto hashes = file->find("hashes");
  if (hashes == file->end()) return fail(prep_invalid());
  auto sha1 = find_json_key(*hashes, "sha1");
  if (!sha1) return sha1.failure();
  ChosenJar jar;
  jar.file_name = decode_name ? decode_percent_escapes(*name) : std::string(*name);
  jar.spec.url = std::string(*url);
  jar.spec.sha1 = std::string(*sha1);
  if (auto size = file->find("size"); size != file->end() && json_is_unsigned_integer(*size))
    jar.spec.size = size->get<std::uint64_t>();
  return jar;
}

Result<ChosenJar> choose_jar(PrepContext& ctx, std::string_view game_version, bool legacy) {
  if (legacy) {
    auto list = fetch_project_versions(ctx, "osl", game_version, "ornithe");
    if (!list) return list.failure();
    if (!list->is_array() || list->empty()) return fail(prep_invalid());
    return jar_from_version(list->front(), false);
  }
  if (auto pinned = pinned_fabric_api_version(game_version)) {
    std::string base = ctx.hosts.fabric_maven;
    while (!base.empty() && base.back() == '/') base.pop_back();
    ChosenJar jar;
    jar.file_name = "fabric-api-" + std::string(*pinned) + ".jar";
    jar.spec.url = base + "/net/fabricmc/fabric-api/fabric-api/" + std::string(*pinned) + "/" + jar.file_name;
    auto sha1 = fetch_sha1_sidecar(ctx, jar.spec.url);
    if (!sha1) return sha1.failure();
    jar.spec.sha1 = *sha1;
    return jar;
  }
  auto list = fetch_project_versions(ctx, "fabric-api", game_version, "fabric");
  if (!list) return list.failure();
  if (!list->is_array() || list->empty()) return fail(prep_invalid());
  const Json* chosen = &list->front();
  for (const Json& v : *list) {
    if (v.is_object() && json_text(v, "version_type") == "release") {
      chosen = &v;
      break;
    }
  }
  return jar_from_version(*chosen, true);
}

}  // namespace

std::optional<std::string_view> pinned_fabric_api_version(std::string_view game_version) {
  for (const auto& [game, api] : kPinned)
    if (game == game_version) return api;
  return std::nullopt;
}

Status install_game_api(PrepContext& ctx, const fs::path& profile_dir, std::string_view game_version, bool legacy) {
  auto mods = gamedata_subdir(profile_dir, "mods", true);
  if (!mods) return mods.failure();
  auto jar = choose_jar(ctx, game_version, legacy);
  if (!jar) return jar.failure();
  if (!is_safe_path_component(jar->file_name) || !ends_with(jar->file_name, ".jar")) return fail(prep_invalid());

  DIR* listing = ::opendir(mods->c_str());
  if (!listing) return fail(prep_unreadable());
  std::optional<fs::path> existing;
  errno = 0;
  while (dirent* entry = ::readdir(listing)) {
    std::string_view name = entry->d_name;
    if (name == "." || name == "..") continue;
    if (name != jar->file_name && has_family_marker(name, legacy)) {
      existing = *mods / std::string(name);
      break;
    }
  }
  bool listing_failed = errno != 0 && !existing;
  ::closedir(listing);
  if (listing_failed) return fail(prep_unreadable());
  if (existing) {
    if (!check_storage_target(*existing, TargetKind::File)) return fail(prep_unreadable());
    return {};
  }

  auto target = gamedata_subdir(*mods, jar->file_name, false);
  if (!target) return target.failure();
  jar->spec.path = *target;
  return download_game_files(ctx, jar->spec);
}

}  // namespace tarvik
