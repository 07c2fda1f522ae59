#pragma once
// Records of a profile's installed content, a world's data packs, the Recently deleted
// list and folder listings, with the drop notices of modpack files.
#include <cstdint>
#include <filesystem>
#include <functional>
#include <map>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "app/app.h"
#include "tarvik/json_io.h"

namespace tarvik::app {

// Whether a lower-cased file name is a development build of the launcher's client mod.
using DevClientJarTest = std::function<bool(std::string_view)>;

// One entry of `items`; every entry gives an item (a non-object one has every default),
// except the launcher's own client mods, which are hidden (nothing).
std::optional<ContentItem> read_content_item(const Json& entry, const DevClientJarTest& is_dev_client_jar = {});
std::vector<ContentItem> read_content_items(const Json* items, const DevClientJarTest& is_dev_client_jar = {});

struct DataPackEntry {
  std::string file;
  std::string title;
  bool folder = false;
  friend bool operator==(const DataPackEntry&, const DataPackEntry&) = default;
};
std::optional<DataPackEntry> read_data_pack_entry(const Json& entry);
std::vector<DataPackEntry> read_content_files(const Json* list);

std::optional<TrashEntry> read_deleted_item(const Json& entry);
std::vector<TrashEntry> read_deleted_items(const Json* list);

struct FolderEntry {
  std::string name;  // invalid UTF-8 replaced by U+FFFD
  std::uint64_t size = 0;
  std::uint64_t modified = 0;  // ms since 1970; 0 before
  bool is_dir = false;
  friend bool operator==(const FolderEntry&, const FolderEntry&) = default;
};
// The entries of one folder, in the listing's order. Symbolic links are left out (never
// followed), and so are entries whose own metadata cannot be read. A folder that cannot
// be listed gives none.
std::vector<FolderEntry> read_folder_entries(const std::filesystem::path& folder);
// The first entry whose lower-cased extension is "zip", as a full path.
std::optional<std::filesystem::path> first_zip_file(const std::filesystem::path& folder);

struct DropNotice {
  std::string title;
  std::string body;
  friend bool operator==(const DropNotice&, const DropNotice&) = default;
};
// One notice per dropped path whose lower-cased extension is "mrpack", in order.
std::vector<DropNotice> dropped_mrpack_notices(const std::vector<std::filesystem::path>& paths);

// Pictures the Modrinth browser still has to fetch: (project identifier, icon address)
// of each hit that has an address and whose identifier is not a key of `pictures`. The
// hit's fields are read with `id_of` and `icon_of` (an optional address).
using IconRequest = std::pair<std::string, std::string>;
template <class Hit, class Picture, class IdOf, class IconOf>
std::vector<IconRequest> missing_search_icons(const std::vector<Hit>& hits,
                                              const std::map<std::string, Picture>& pictures, IdOf&& id_of,
                                              IconOf&& icon_of) {
  std::vector<IconRequest> out;
  for (const Hit& hit : hits) {
    std::optional<std::string> icon = icon_of(hit);
    std::string id = id_of(hit);
    if (icon && !pictures.contains(id)) out.emplace_back(std::move(id), std::move(*icon));
  }
  return out;
}

// The same for dependency rows in depth-first order: a row, then its child rows
// (`children_of`), then the next row.
template <class Row, class Picture, class IdOf, class IconOf, class ChildrenOf>
void missing_row_icons(const std::vector<Row>& rows, const std::map<std::string, Picture>& pictures, IdOf&& id_of,
                       IconOf&& icon_of, ChildrenOf&& children_of, std::vector<IconRequest>& out) {
  for (const Row& row : rows) {
    std::optional<std::string> icon = icon_of(row);
    std::string id = id_of(row);
    if (icon && !pictures.contains(id)) out.emplace_back(std::move(id), std::move(*icon));
    missing_row_icons(children_of(row), pictures, id_of, icon_of, children_of, out);
  }
}

}  // namespace tarvik::app
