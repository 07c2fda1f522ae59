#include "tarvik/backend/modpacks/pack_diff.h"

#include <algorithm>
#include <set>
#include <unordered_map>

#include "tarvik/backend/packs/pack_files.h"
#include "tarvik/text.h"

namespace tarvik::modpacks {

namespace {

Json opt(const std::optional<std::string>& s) { return optional_string_to_json(s); }

bool is_content_override(std::string_view path) {
  const std::string_view first = path.substr(0, path.find('/'));
  return (first == "mods" || first == "resourcepacks" || first == "shaderpacks") &&
         (ends_with(path, ".jar") || ends_with(path, ".zip"));
}

std::unordered_map<std::string, std::string> settings_set(const std::vector<OverrideFile>& overrides) {
  std::unordered_map<std::string, std::string> set;
  for (const auto& o : overrides) {
    if (packs::pack_entry_kind(o.path) != "file" && (ends_with(o.path, ".jar") || ends_with(o.path, ".zip"))) continue;
    set[to_lower_ascii(o.path)] = o.sha1;
  }
  return set;
}

int change_order(const Json& entry) {
  if (!entry.is_object()) return 2;
  auto it = entry.find("change");
  if (it == entry.end()) return 2;
  if (*it == "updated") return 0;
  if (*it == "added") return 1;
  return 2;
}

std::string lowered_name(const Json& entry) {
  if (!entry.is_object()) return {};
  auto name = json_text(entry, "name");
  return name ? to_lower_unicode(*name) : std::string();
}

// Project titles or version numbers by id, in requests of at most 100 ids; any failure other
// than 404 drops the whole answer.
std::map<std::string, std::string> fetch_modrinth_by_ids(const content::ModrinthContentClient& client,
                                                         std::string_view path, const std::set<std::string>& ids,
                                                         const char* value_key) {
  std::vector<Json> collected;
  std::vector<std::string> list(ids.begin(), ids.end());
  for (std::size_t start = 0; start < list.size(); start += 100) {
    Json chunk = Json::array();
    for (std::size_t i = start; i < std::min(list.size(), start + 100); ++i) chunk.push_back(list[i]);
    auto answer = content::retry_modrinth_request(client, path, {{"ids", to_compact(chunk)}});
    if (!answer) return {};
    if (*answer && (*answer)->is_array())
      for (auto& element : **answer) collected.push_back(std::move(element));
  }
  std::map<std::string, std::string> map;
  for (const Json& element : collected) {
    if (!element.is_object()) continue;
    auto id = json_text(element, "id");
    auto value = json_text(element, value_key);
    if (id && value) map[*id] = *value;
  }
  return map;
}

}  // namespace

std::string pack_override_folder(std::string_view path) {
  static const std::map<std::string_view, const char*> kGroups = {
      {"config", "config"},       {"defaultconfigs", "config"}, {"kubejs", "scripts"},
      {"scripts", "scripts"},     {"datapacks", "datapacks"},   {"shaderpacks", "shaderpacks"},
      {"resourcepacks", "resourcepacks"}, {"options.txt", "options"}, {"servers.dat", "servers"}};
  auto it = kGroups.find(path.substr(0, path.find('/')));
  return it == kGroups.end() ? "other" : it->second;
}

std::map<std::string, PackContentEntry> build_content_map(const std::vector<PackFileRef>& files,
                                                          const std::vector<OverrideFile>& overrides) {
  std::map<std::string, PackContentEntry> map;
  for (const auto& f : files) {
    const std::string kind = packs::pack_entry_kind(f.path);
    auto ids = f.url ? modrinth_cdn_url_ok(*f.url) : std::nullopt;
    if (ids)
      map[kind + ":" + ids->first] = PackContentEntry{f.path, f.sha512, ids->first, ids->second};
    else
      map[kind + ":" + packs::content_match_key(f.path)] = PackContentEntry{f.path, f.sha512, std::nullopt, std::nullopt};
  }
  for (const auto& o : overrides) {
    if (!is_content_override(o.path)) continue;
    map.try_emplace(packs::pack_entry_kind(o.path) + ":" + packs::content_match_key(o.path),
                    PackContentEntry{o.path, o.sha1, std::nullopt, std::nullopt});
  }
  return map;
}

Json diff_pack_contents(const std::vector<PackFileRef>& installed, const std::vector<OverrideFile>& installed_overrides,
                        const std::vector<PackFileRef>& next, const std::vector<OverrideFile>& next_overrides) {
  const auto before = build_content_map(installed, installed_overrides);
  const auto after = build_content_map(next, next_overrides);
  std::uint64_t kept = 0;
  Json items = Json::array();
  for (const auto& [key, entry] : after) {
    auto old = before.find(key);
    if (old != before.end() && old->second.hash == entry.hash) {
      ++kept;
      continue;
    }
    Json item{{"kind", packs::pack_entry_kind(entry.path)}, {"to", opt(entry.version)}, {"toFile", entry.path}};
    if (old != before.end()) {
      item["change"] = "updated";
      item["project"] = opt(entry.project ? entry.project : old->second.project);
      item["from"] = opt(old->second.version);
      item["fromFile"] = old->second.path;
    } else {
      item["change"] = "added";
      item["project"] = opt(entry.project);
    }
    items.push_back(std::move(item));
  }
  for (const auto& [key, entry] : before) {
    if (after.count(key)) continue;
    items.push_back(Json{{"kind", packs::pack_entry_kind(entry.path)},
                         {"change", "removed"},
                         {"project", opt(entry.project)},
                         {"from", opt(entry.version)},
                         {"fromFile", entry.path}});
  }

  const auto old_set = settings_set(installed_overrides);
  const auto new_set = settings_set(next_overrides);
  std::map<std::string, std::array<std::uint64_t, 3>> groups;  // changed, added, removed
  for (const auto& [path, sha1] : new_set) {
    auto old = old_set.find(path);
    if (old == old_set.end())
      ++groups[pack_override_folder(path)][1];
    else if (old->second != sha1)
      ++groups[pack_override_folder(path)][0];
  }
  for (const auto& [path, sha1] : old_set)
    if (!new_set.count(path)) ++groups[pack_override_folder(path)][2];
  Json settings = Json::array();
  for (const auto& [group, counts] : groups)
    settings.push_back(Json{{"group", group}, {"changed", counts[0]}, {"added", counts[1]}, {"removed", counts[2]}});
  return Json{{"items", std::move(items)}, {"settings", std::move(settings)}, {"kept", kept}};
}

bool sort_by_change_name(const Json& a, const Json& b) {
  const int oa = change_order(a), ob = change_order(b);
  if (oa != ob) return oa < ob;
  return lowered_name(a) < lowered_name(b);
}

std::string base_file_name(const Json& change) {
  std::string name;
  if (auto to = json_text(change, "toFile"))
    name = *to;
  else if (auto from = json_text(change, "fromFile"))
    name = *from;
  if (auto slash = name.rfind('/'); slash != std::string::npos) name.erase(0, slash + 1);
  while (ends_with(name, ".jar")) name.resize(name.size() - 4);
  while (ends_with(name, ".zip")) name.resize(name.size() - 4);
  return name;
}

std::string clean_display_text(std::string_view text, std::size_t limit) {
  std::u32string out;
  for (char32_t c : utf8_decode_lossy(text)) {
    if (c < 0x20 || (c >= 0x7F && c <= 0x9F)) continue;
    if (out.size() == limit) break;
    out.push_back(c);
  }
  return utf8_encode(out);
}

Json diff_modpack_versions(const Json& record, const MrpackIndex& index, const std::vector<MrpackFile>& next_files,
                           const std::vector<OverrideFile>& next_overrides,
                           const content::ModrinthContentClient& client) {
  std::vector<PackFileRef> installed;
  std::vector<OverrideFile> installed_overrides;
  if (record.is_object() && record.contains("files") && record["files"].is_array())
    for (const Json& f : record["files"]) {
      if (!f.is_object()) continue;
      auto path = json_text(f, "path");
      auto sha512 = json_text(f, "sha512");
      if (path && sha512) installed.push_back(PackFileRef{*path, json_text(f, "url"), *sha512});
    }
  if (record.is_object() && record.contains("overrides") && record["overrides"].is_array())
    for (const Json& o : record["overrides"]) {
      if (!o.is_object()) continue;
      auto path = json_text(o, "path");
      auto sha1 = json_text(o, "sha1");
      if (path && sha1) installed_overrides.push_back(OverrideFile{*path, *sha1});
    }
  std::vector<PackFileRef> next;
  for (const auto& f : next_files) next.push_back(PackFileRef{f.path, f.url, f.sha512});

  Json plan = diff_pack_contents(installed, installed_overrides, next, next_overrides);
  Json& items = plan["items"];
  std::set<std::string> projects, versions;
  for (const Json& item : items) {
    if (auto p = json_text(item, "project")) projects.insert(*p);
    for (const char* key : {"from", "to"})
      if (auto v = json_text(item, key)) versions.insert(*v);
  }
  const auto titles = projects.empty() ? std::map<std::string, std::string>{}
                                       : fetch_modrinth_by_ids(client, "projects", projects, "title");
  const auto numbers = versions.empty() ? std::map<std::string, std::string>{}
                                        : fetch_modrinth_by_ids(client, "versions", versions, "version_number");
  for (Json& item : items) {
    std::string name = base_file_name(item);
    if (auto p = json_text(item, "project"))
      if (auto t = titles.find(*p); t != titles.end()) name = t->second;
    item["name"] = clean_display_text(name, 80);
    for (auto [id_key, number_key] : {std::pair{"from", "fromVersion"}, std::pair{"to", "toVersion"}})
      if (auto v = json_text(item, id_key))
        if (auto n = numbers.find(*v); n != numbers.end()) item[number_key] = clean_display_text(n->second, 40);
  }
  std::stable_sort(items.begin(), items.end(), sort_by_change_name);
  const Json deps = index.is_object() && index.contains("dependencies") ? index["dependencies"] : Json();
  Json to = deps.is_object() && deps.contains("minecraft") ? deps["minecraft"] : Json(nullptr);
  Json from = record.is_object() && record.contains("game") ? record["game"] : Json(nullptr);
  plan["game"] = Json{{"from", std::move(from)}, {"to", std::move(to)}};
  return plan;
}

}  // namespace tarvik::modpacks
