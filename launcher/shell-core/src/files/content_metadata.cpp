#include "files/content_metadata.h"

#include <sys/stat.h>

#include <map>
#include <mutex>

#include "tarvik/archive_reader.h"
#include "tarvik/base64.h"
#include "tarvik/text.h"

namespace tarvik::files {

namespace {

struct MetadataCache {
  std::mutex mu;
  std::map<std::string, Json, std::less<>> entries;
};

MetadataCache& metadata_cache() {
  static MetadataCache cache;
  return cache;
}

// The entry's bytes; any failure of the archive or the entry is absent here.
std::optional<std::string> archive_entry(const std::filesystem::path& path, const std::string& name) {
  auto read = read_named_archive_entry(path, name);
  if (!read || read->empty()) return std::nullopt;
  return std::move(read->front().data);
}

void set_icon(Json& result, const std::optional<std::string>& bytes) {
  if (bytes && bytes->size() < kMaxIconBytes) result["icon"] = "data:image/png;base64," + base64_encode(*bytes);
}

Json read_uncached(const std::filesystem::path& path) {
  Json result = Json::object();
  auto mod_json = archive_entry(path, "fabric.mod.json");
  if (!mod_json) {
    set_icon(result, archive_entry(path, "pack.png"));
    return result;
  }
  std::string text = utf8_lossy(*mod_json);
  std::size_t start = 0;
  while (text.compare(start, 3, "\xEF\xBB\xBF") == 0) start += 3;
  auto document = parse_json(std::string_view(text).substr(start));
  if (!document) return result;

  const Json missing;
  auto member = [&](const char* key) -> const Json& {
    if (!document->is_object()) return missing;
    auto it = document->find(key);
    return it == document->end() ? missing : *it;
  };
  const Json& name = member("name");
  const Json& id = member("id");
  result["title"] = name.is_string() ? name : id.is_string() ? id : Json(nullptr);
  result["version"] = member("version");
  result["modId"] = id;
  std::string authors;
  if (const Json& list = member("authors"); list.is_array()) {
    std::size_t position = 0;
    while (auto author = next_author_name(list, position)) authors += (authors.empty() ? "" : ", ") + *author;
  }
  result["author"] = authors;

  std::optional<std::string> icon_name;
  const Json& icon = member("icon");
  if (icon.is_string()) {
    icon_name = icon.get<std::string>();
  } else if (icon.is_object() && !icon.empty()) {
    // Of the sizes offered, the one whose key comes last byte by byte ("16", "32", "128" → "32").
    const Json& last = icon.rbegin().value();
    if (last.is_string()) icon_name = last.get<std::string>();
  }
  if (icon_name) set_icon(result, archive_entry(path, *icon_name));
  return result;
}

}  // namespace

std::optional<std::string> next_author_name(const Json& authors, std::size_t& position) {
  if (!authors.is_array()) return std::nullopt;
  while (position < authors.size()) {
    const Json& element = authors[position++];
    if (element.is_string()) return element.get<std::string>();
    if (element.is_object()) {
      auto it = element.find("name");
      if (it != element.end() && it->is_string()) return it->get<std::string>();
    }
  }
  return std::nullopt;
}

Json read_content_metadata(const std::filesystem::path& path) {
  struct ::stat st {};
  if (::stat(path.c_str(), &st) != 0) return Json::object();
  const std::string key = path.native() + ":" + std::to_string(st.st_size) + ":" + std::to_string(st.st_mtim.tv_sec) +
                          "." + std::to_string(st.st_mtim.tv_nsec);
  MetadataCache& cache = metadata_cache();
  {
    std::lock_guard lock(cache.mu);
    auto it = cache.entries.find(key);
    if (it != cache.entries.end()) return it->second;
  }
  Json result = read_uncached(path);
  std::lock_guard lock(cache.mu);
  cache.entries[key] = result;
  return result;
}

}  // namespace tarvik::files
