#include "tarvik/backend/prepare/assets.h"

#include <algorithm>
#include <map>
#include <string_view>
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

// One member of the index's "objects": only what the preparation reads.
struct IndexObject {
  std::string name;
  bool is_object = false;
  bool hash_is_text = false;
  std::string hash;
  bool size_ok = false;
  std::uint64_t size = 0;
};

// Reads "objects" of an asset index straight from the text, without building the document
// (an index lists thousands of objects and is read at every start). A repeated name keeps its
// last value, as a parsed document would.
class AssetIndexReader final : public nlohmann::json_sax<Json> {
 public:
  bool top_is_object = false;
  bool objects_is_object = false;
  std::vector<IndexObject> objects;

  bool null() override { return scalar(); }
  bool boolean(bool) override { return scalar(); }
  bool number_integer(std::int64_t v) override { return number(v >= 0, static_cast<std::uint64_t>(v)); }
  bool number_unsigned(std::uint64_t v) override { return number(true, v); }
  bool number_float(double, const std::string&) override { return number(false, 0); }
  bool string(std::string& s) override {
    if (in_member_value() && member_key_ == "hash") {
      current().hash_is_text = true;
      current().hash = std::move(s);
      return true;
    }
    return scalar();
  }
  bool binary(binary_t&) override { return scalar(); }
  bool start_object(std::size_t) override { return open(true); }
  bool start_array(std::size_t) override { return open(false); }
  bool end_object() override { return close(); }
  bool end_array() override { return close(); }
  bool key(std::string& k) override {
    if (depth_ == 1) {
      objects_key_ = k == "objects";
    } else if (depth_ == 2 && in_objects_) {
      IndexObject object;
      object.name = std::move(k);
      objects.push_back(std::move(object));
    } else if (depth_ == 3 && in_objects_) {
      member_key_ = std::move(k);
    }
    return true;
  }
  bool parse_error(std::size_t, const std::string&, const nlohmann::detail::exception&) override { return false; }

 private:
  std::size_t depth_ = 0;
  bool objects_key_ = false;
  bool in_objects_ = false;
  std::string member_key_;

  IndexObject& current() { return objects.back(); }
  bool in_member_value() const { return depth_ == 3 && in_objects_; }
  // A value of the "objects" key begins (at the top object's level).
  void objects_value(bool is_object) {
    objects.clear();
    objects_is_object = is_object;
    in_objects_ = is_object;
  }
  void member_value_is_not(const char* key) {
    if (member_key_ == key) {
      if (member_key_ == "hash") current().hash_is_text = false;
      else current().size_ok = false;
    }
  }
  bool scalar() {
    if (depth_ == 1 && objects_key_) objects_value(false);
    if (in_member_value()) {
      member_value_is_not("hash");
      member_value_is_not("size");
    }
    return true;
  }
  bool number(bool non_negative, std::uint64_t v) {
    if (in_member_value() && member_key_ == "size") {
      current().size_ok = non_negative;
      current().size = v;
      return true;
    }
    return scalar();
  }
  bool open(bool is_object) {
    if (depth_ == 0) top_is_object = is_object;
    if (depth_ == 1 && objects_key_) objects_value(is_object);
    if (depth_ == 2 && in_objects_) current().is_object = is_object;
    if (in_member_value()) {
      member_value_is_not("hash");
      member_value_is_not("size");
    }
    ++depth_;
    return true;
  }
  bool close() {
    --depth_;
    if (depth_ == 1) in_objects_ = false;
    if (depth_ == 2) member_key_.clear();
    return true;
  }
};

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
  auto text = fetch_entry_text(ctx, *index_entry, *index_path);
  if (!text) return text.failure();
  AssetIndexReader reader;
  if (!json_text_within_limits(*text) || !Json::sax_parse(*text, &reader)) return fail(prep_invalid());
  if (!reader.top_is_object || !reader.objects_is_object) return fail(prep_invalid());
  // By name in byte order; of equal names the last one stands.
  std::vector<const IndexObject*> sorted;
  sorted.reserve(reader.objects.size());
  for (const IndexObject& o : reader.objects) sorted.push_back(&o);
  std::stable_sort(sorted.begin(), sorted.end(),
                   [](const IndexObject* a, const IndexObject* b) { return a->name < b->name; });
  std::vector<const IndexObject*> members;
  members.reserve(sorted.size());
  for (std::size_t i = 0; i < sorted.size(); ++i)
    if (i + 1 == sorted.size() || sorted[i + 1]->name != sorted[i]->name) members.push_back(sorted[i]);
  if (members.size() > kMaxAssetObjects) return fail(prep_invalid());

  auto store = gamedata_subdir(gamedata, "assets/objects", true);
  if (!store) return store.failure();
  std::string base = ctx.hosts.assets;
  while (!base.empty() && base.back() == '/') base.pop_back();

  std::vector<GameFileSpec> downloads;
  downloads.reserve(members.size());
  std::unordered_set<std::string_view> taken;
  taken.reserve(members.size());
  std::map<std::string, std::string> prefix_folders;  // prefix -> folder text ending in "/"
  for (const IndexObject* object : members) {
    // Forty hexadecimal digits are also a text without control characters.
    if (!object->is_object || !object->hash_is_text || !is_hex40(object->hash)) return fail(prep_invalid());
    const std::string& h = object->hash;
    if (!taken.insert(h).second) continue;
    std::string prefix = h.substr(0, 2);
    auto folder = prefix_folders.find(prefix);
    if (folder == prefix_folders.end()) {
      auto made = gamedata_subdir(*store, prefix, true);
      if (!made) return made.failure();
      folder = prefix_folders.emplace(prefix, made->native() + "/").first;
    }
    if (!object->size_ok) return fail(prep_invalid());
    GameFileSpec spec;
    spec.size = object->size;
    spec.path = folder->second + h;
    spec.url = base + "/" + prefix + "/" + h;
    spec.sha1 = h;
    downloads.push_back(std::move(spec));
  }
  TARVIK_TRY(download_game_file_list(ctx, downloads, LaunchPhase::Assets));
  return index_id;
}

}  // namespace tarvik
