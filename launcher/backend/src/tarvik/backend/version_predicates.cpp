#include "tarvik/backend/version_predicates.h"

#include <optional>

#include "tarvik/backend/game_versions.h"
#include "tarvik/text.h"

namespace tarvik {

namespace {

std::string main_part(std::string_view v) {
  auto cut = v.find_first_of("-+");
  return std::string(cut == std::string_view::npos ? v : v.substr(0, cut));
}

bool token_matches(std::string_view token, std::string_view version) {
  if (token == "*" || version == "*") return true;
  auto cmp = [&](std::string_view rest) { return compare_game_versions(version, rest); };
  if (starts_with(token, ">=")) return cmp(token.substr(2)) != std::strong_ordering::less;
  if (starts_with(token, "<=")) return cmp(token.substr(2)) != std::strong_ordering::greater;
  if (starts_with(token, ">")) return cmp(token.substr(1)) == std::strong_ordering::greater;
  if (starts_with(token, "<")) return cmp(token.substr(1)) == std::strong_ordering::less;
  if (starts_with(token, "=")) return cmp(token.substr(1)) == std::strong_ordering::equal;
  if (starts_with(token, "^")) {
    auto rest = token.substr(1);
    auto v = split_version_parts(version), r = split_version_parts(rest);
    return cmp(rest) != std::strong_ordering::less && !v.empty() && !r.empty() && v[0] == r[0];
  }
  if (starts_with(token, "~")) {
    auto rest = token.substr(1);
    auto v = split_version_parts(version), r = split_version_parts(rest);
    return cmp(rest) != std::strong_ordering::less && v.size() >= 2 && !r.empty() && v[0] == r[0] &&
           (r.size() == 1 || v[1] == r[1]);
  }
  if (token.find_first_of("*xX") != std::string_view::npos) {
    auto vparts = split(main_part(version), '.');
    auto tparts = split(token, '.');
    for (std::size_t i = 0; i < tparts.size(); ++i) {
      if (tparts[i] == "*" || tparts[i] == "x" || tparts[i] == "X") return true;
      if (i >= vparts.size() || vparts[i] != tparts[i]) return false;
    }
    return true;
  }
  return cmp(token) == std::strong_ordering::equal || main_part(version) == main_part(token);
}

}  // namespace

bool version_predicate_matches(const Json& predicate, std::string_view version) {
  if (predicate.is_array()) {
    if (predicate.empty()) return true;
    for (const auto& item : predicate)
      if (version_predicate_matches(item, version)) return true;
    return false;
  }
  if (!predicate.is_string()) return true;
  for (const auto& token : split_unicode_whitespace(predicate.get_ref<const std::string&>()))
    if (!token_matches(token, version)) return false;
  return true;
}

std::vector<std::pair<std::string, std::string>> mod_provided_ids(const ModRecord& record,
                                                                 const std::vector<Json>& metadata_objects) {
  std::vector<std::pair<std::string, std::string>> out;
  for (const auto& meta : metadata_objects) {
    if (!meta.is_object()) continue;
    std::string version =
        json_text(meta, "version").value_or(json_text(record.metadata, "version").value_or("*"));
    if (auto id = json_text(meta, "id")) out.emplace_back(*id, version);
    if (auto provides = meta.find("provides"); provides != meta.end() && provides->is_array())
      for (const auto& item : *provides)
        if (item.is_string()) out.emplace_back(item.get<std::string>(), version);
  }
  return out;
}

bool is_launcher_own_mod(std::string_view id) {
  return id == "orlane-client" || id == "orlane-client-assets" || id == "orlane-addons" || id == "orlane_client";
}

bool classify_mod_loader(std::string_view id) {
  if (id == "tarvik" || id == "tarvik-assets" || id == "tarvik-addons" || id == "fabric" || id == "fabric-api")
    return true;
  if (is_launcher_own_mod(id)) return true;
  return starts_with(id, "fabric-") && id != "fabric-language-kotlin";
}

std::optional<std::string> first_unmanaged_mod(const std::vector<ModRecord>& records, const Json& mod_list) {
  for (const auto& record : records) {
    if (!record.active) continue;
    if (classify_mod_loader(json_text(record.metadata, "id").value_or(""))) continue;
    bool listed = false;
    if (mod_list.is_array())
      for (const auto& entry : mod_list)
        if (entry.is_object() && json_text(entry, "file") == record.file_name && entry.contains("enabled") &&
            entry["enabled"].is_boolean() && entry["enabled"].get<bool>())
          listed = true;
    if (!listed) return "mods/" + record.file_name;
  }
  return std::nullopt;
}

}  // namespace tarvik
