#include "tarvik/backend/prepare/assets.h"

#include <map>
#include <unordered_set>

#include "tarvik/backend/game/argument_rules.h"
#include "tarvik/backend/game/game_paths.h"
#include "tarvik/backend/prepare/version_metadata.h"

namespace tarvik {

namespace fs = std::filesystem;

namespace {

bool is_hex40(std::string_view s) {
  if (s.size() != 40) return false;
  for (char c : s)
    if (!((c >= '0' && c <= '9') || (c >= 'a' && c <= 'f') || (c >= 'A' && c <= 'F'))) return false;
  return true;
}

}  // namespace

Result<std::string> prepare_assets(PrepContext& ctx, const fs::path& gamedata, const Json& version) {
  if (!version.is_object()) return fail(prep_invalid());
  auto index_entry = version.find("assetIndex");
  if (index_entry == version.end() || !index_entry->is_object()) return fail(prep_invalid());
  auto id = find_json_key(*index_entry, "id");
  if (!id || !is_safe_path_component(*id)) return fail(prep_invalid());
  const std::string index_id(*id);

  auto index_path = gamedata_subdir(gamedata, "assets/indexes/" + index_id + ".json", false);
  if (!index_path) return index_path.failure();
  auto index = fetch_entry_json(ctx, *index_entry, *index_path);
  if (!index) return index.failure();
  auto objects = index->is_object() ? index->find("objects") : index->end();
  if (!index->is_object() || objects == index->end() || !objects->is_object() ||
      objects->size() > kMaxAssetObjects)
    return fail(prep_invalid());

  auto store = gamedata_subdir(gamedata, "assets/objects", true);
  if (!store) return store.failure();
  std::string base = ctx.hosts.assets;
  while (!base.empty() && base.back() == '/') base.pop_back();

  std::vector<GameFileSpec> downloads;
  downloads.reserve(objects->size());
  std::unordered_set<std::string> taken;
  std::map<std::string, fs::path> prefix_folders;
  // Members of a Json object are kept in byte order of their names.
  for (const auto& [name, object] : objects->items()) {
    // Forty hexadecimal digits are also a text without control characters.
    auto hash = object.is_object() ? object.find("hash") : object.end();
    if (!object.is_object() || hash == object.end() || !hash->is_string() ||
        !is_hex40(hash->get_ref<const std::string&>()))
      return fail(prep_invalid());
    const std::string& h = hash->get_ref<const std::string&>();
    if (!taken.insert(h).second) continue;
    std::string prefix = h.substr(0, 2);
    auto folder = prefix_folders.find(prefix);
    if (folder == prefix_folders.end()) {
      auto made = gamedata_subdir(*store, prefix, true);
      if (!made) return made.failure();
      folder = prefix_folders.emplace(prefix, std::move(*made)).first;
    }
    auto size = object.find("size");
    if (size == object.end() || !json_is_unsigned_integer(*size)) return fail(prep_invalid());
    GameFileSpec spec;
    spec.size = size->get<std::uint64_t>();
    spec.path = folder->second / h;
    spec.url = base + "/" + prefix + "/" + h;
    spec.sha1 = h;
    downloads.push_back(std::move(spec));
  }
  TARVIK_TRY(download_game_file_list(ctx, downloads, LaunchPhase::Assets));
  return index_id;
}

}  // namespace tarvik
