#include "tarvik/backend/prepare/version_metadata.h"

#include <fcntl.h>
#include <sys/stat.h>

#include "tarvik/backend/game/argument_rules.h"
#include "tarvik/backend/game/game_paths.h"
#include "tarvik/backend/game/metadata.h"
#include "tarvik/backend/prepare/zip_archive.h"
#include "tarvik/platform/storage.h"
#include "tarvik/text.h"

namespace tarvik {

namespace fs = std::filesystem;

namespace {

constexpr std::uint64_t kMaxVersionJsonBytes = 65536;
constexpr std::int64_t kMaxWorldVersion = 2147483647;

std::string base_url(std::string base) {
  while (!base.empty() && base.back() == '/') base.pop_back();
  return base;
}

bool inherits_ok(const Json& loader, std::string_view game_version, bool legacy) {
  if (!loader.is_object()) return false;
  auto it = loader.find("inheritsFrom");
  if (it == loader.end()) return true;
  if (!it->is_string()) return false;
  const auto& v = it->get_ref<const std::string&>();
  if (v == game_version) return true;
  return legacy && v == std::string(game_version) + "-vanilla";
}

}  // namespace

Result<GameFileSpec> read_game_download(const Json& entry, const fs::path& target) {
  if (!entry.is_object()) return fail(prep_invalid());
  TARVIK_TRY(find_json_key(entry, "url"));
  TARVIK_TRY(find_json_key(entry, "sha1"));
  return read_download_entry(entry, target);
}

Result<std::string> fetch_entry_text(PrepContext& ctx, const Json& entry, const fs::path& target) {
  auto spec = read_game_download(entry, target);
  if (!spec) return spec.failure();
  if (spec->size && *spec->size > kMaxCheckedJsonBytes) return fail(prep_invalid());
  TARVIK_TRY(download_game_files(ctx, *spec));
  auto fd = open_regular_file(target);
  if (!fd) return fd.failure();
  auto bytes = read_up_to(fd->get(), kMaxCheckedJsonBytes + 1);
  if (!bytes) return fail(prep_unreadable());
  if (bytes->size() > kMaxCheckedJsonBytes) return fail(prep_invalid());
  return std::move(*bytes);
}

Result<Json> fetch_entry_json(PrepContext& ctx, const Json& entry, const fs::path& target) {
  auto bytes = fetch_entry_text(ctx, entry, target);
  if (!bytes) return bytes.failure();
  auto doc = parse_json(*bytes);
  if (!doc) return fail(prep_invalid());
  return std::move(*doc);
}

Result<VersionMetadata> resolve_version_metadata(PrepContext& ctx, const VersionRequest& request,
                                                 const fs::path& gamedata) {
  const std::string& game = request.game_version;
  std::string loader = request.loader_version.value_or(request.legacy ? kDefaultLegacyLoader : kDefaultModernLoader);
  if (!is_safe_path_component(loader) || loader.find(' ') != std::string::npos) return fail(prep_invalid());

  VersionMetadata out;
  if (!request.legacy) {
    auto manifest =
        download_metadata_json(ctx, base_url(ctx.hosts.version_metadata) + "/mc/game/version_manifest_v2.json");
    if (!manifest) return manifest.failure();
    const Json* entry = nullptr;
    if (manifest->is_object()) {
      auto versions = manifest->find("versions");
      if (versions != manifest->end() && versions->is_array()) {
        for (const Json& v : *versions) {
          if (!v.is_object()) continue;
          auto id = v.find("id");
          if (id != v.end() && id->is_string() && *id == game) {
            entry = &v;
            break;
          }
        }
      }
    }
    if (!entry) return fail(prep_invalid());
    auto target = gamedata_subdir(gamedata, "versions/" + game + "/version.json", false);
    if (!target) return target.failure();
    auto version = fetch_entry_json(ctx, *entry, *target);
    if (!version) return version.failure();
    out.version = std::move(*version);
    auto profile = download_metadata_json(
        ctx, base_url(ctx.hosts.fabric_meta) + "/v2/versions/loader/" + game + "/" + loader + "/profile/json");
    if (!profile) return profile.failure();
    out.loader_profile = std::move(*profile);
  } else {
    auto version = download_metadata_json(
        ctx, base_url(ctx.hosts.ornithe_main) + "/mc-versions/gen2/version/manifest/" + game + ".json");
    if (!version) return version.failure();
    auto profile = download_metadata_json(
        ctx, base_url(ctx.hosts.ornithe_meta) + "/v3/versions/fabric-loader/" + game + "/" + loader + "/profile/json");
    if (!profile) return profile.failure();
    auto extra = download_metadata_json(ctx, base_url(ctx.hosts.ornithe_meta) + "/v3/versions/gen2/libraries/" + game);
    if (!extra) return extra.failure();
    if (!profile->is_object() || !extra->is_array()) return fail(prep_invalid());
    auto libs = profile->find("libraries");
    if (libs == profile->end() || !libs->is_array()) return fail(prep_invalid());
    for (auto& lib : *extra) libs->push_back(std::move(lib));
    out.version = std::move(*version);
    out.loader_profile = std::move(*profile);
  }

  if (!inherits_ok(out.loader_profile, game, request.legacy)) return fail(prep_invalid());
  if (!out.version.is_object()) return fail(prep_invalid());
  auto id = out.version.find("id");
  if (id == out.version.end() || !id->is_string() || *id != game) return fail(prep_invalid());
  return out;
}

Result<std::uint32_t> read_version_json(const fs::path& client_jar) {
  auto fd = open_no_follow(client_jar, O_RDONLY);
  if (!fd) return fail(prep_unreadable());
  auto zip = open_zip_archive(std::move(fd.value()));
  if (!zip) return fail(prep_invalid());
  zip_int64_t index = zip_name_locate(zip.get(), "version.json", ZIP_FL_ENC_RAW);
  if (index < 0) return fail(prep_invalid());
  auto info = zip_entry_info(zip.get(), static_cast<std::uint64_t>(index));
  if (!info) return fail(prep_unreadable());
  if (info->size > kMaxVersionJsonBytes) return fail(prep_invalid());
  auto text = read_zip_entry(zip.get(), static_cast<std::uint64_t>(index), kMaxVersionJsonBytes + 1);
  if (!text || !is_valid_utf8(*text)) return fail(prep_unreadable());
  if (text->size() > kMaxVersionJsonBytes) return fail(prep_invalid());
  auto doc = parse_json(*text);
  if (!doc || !doc->is_object()) return fail(prep_invalid());
  auto wv = doc->find("world_version");
  if (wv == doc->end() || !json_is_unsigned_integer(*wv)) return fail(prep_invalid());
  auto value = wv->template get<std::uint64_t>();
  if (value < 1 || value > static_cast<std::uint64_t>(kMaxWorldVersion)) return fail(prep_invalid());
  return static_cast<std::uint32_t>(value);
}

}  // namespace tarvik
