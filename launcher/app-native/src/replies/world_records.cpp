#include "replies/world_records.h"

#include <algorithm>
#include <array>
#include <string_view>

#include "i18n/translation.h"
#include "replies/lenient.h"
#include "text/status_texts.h"

namespace tarvik::app {

std::optional<WorldEntry> read_world_entry(const Json& entry) {
  auto id = read_required_text(entry, "id");
  if (!id) return std::nullopt;
  WorldEntry w;
  w.name = read_text(entry, "name", *id);
  w.id = std::move(*id);
  w.last_played = read_signed(entry, "lastPlayed");
  w.size_bytes = read_whole_or(entry, "sizeBytes");
  w.game_mode = read_text(entry, "gameMode");
  w.version = read_text(entry, "version");
  w.path = read_text(entry, "path");
  w.icon = read_flag(entry, "icon");
  return w;
}

std::vector<WorldEntry> read_worlds_list(const Json& data) {
  return read_entries(json_list(data, "worlds"), read_world_entry);
}

std::optional<ImportCandidate> read_import_candidate(const Json& entry, const std::vector<std::string>& supported) {
  static constexpr std::array<std::string_view, 5> kKnownLoaders{"quilt", "forge", "fabric", "vanilla", "neoforge"};
  ImportCandidate c;
  c.loader = read_text(entry, "loader", "vanilla");
  c.version = read_text(entry, "version");
  if (std::find(kKnownLoaders.begin(), kKnownLoaders.end(), c.loader) != kKnownLoaders.end()) {
    if (!c.version.empty() && std::find(supported.begin(), supported.end(), c.version) == supported.end())
      c.problem =
          format_placeholders(translated_default("Minecraft {version} is not supported"), {{"version", c.version}});
  } else {
    c.problem = format_placeholders(translated_default("Tarvik runs Fabric, and {loader} profiles can't come over"),
                                    {{"loader", capitalize_first(c.loader)}});
  }
  auto name = read_required_text(entry, "name");
  auto dir = read_required_text(entry, "dir");
  if (!name || !dir) return std::nullopt;
  c.name = std::move(*name);
  c.dir = std::move(*dir);
  c.icon = read_text(entry, "icon");
  return c;
}

std::optional<ImportSource> read_import_source(const Json& entry, const std::vector<std::string>& supported) {
  ImportSource s;
  s.instances =
      read_entries(json_list(entry, "instances"), [&](const Json& e) { return read_import_candidate(e, supported); });
  if (s.instances.empty()) return std::nullopt;
  s.name = read_text(entry, "name", "Launcher");
  return s;
}

std::vector<ImportSource> read_import_instances(const Json& scan, const std::vector<std::string>& supported) {
  return read_entries(&scan, [&](const Json& e) { return read_import_source(e, supported); });
}

std::vector<ImportSelection> next_import_selection(const std::vector<ImportCandidate>& candidates,
                                                   const std::vector<bool>& picked,
                                                   const std::vector<std::string>& chosen_versions) {
  std::vector<ImportSelection> out;
  for (std::size_t i = 0; i < candidates.size(); ++i) {
    const ImportCandidate& c = candidates[i];
    if (i >= picked.size() || !picked[i] || c.problem) continue;
    std::string version = c.version;
    if (version.empty() && i < chosen_versions.size()) version = chosen_versions[i];
    if (version.empty()) continue;
    out.push_back({c.name, std::move(version), c.loader, c.dir, c.icon, i});
  }
  return out;
}

std::optional<SetupVersionEntry> read_setup_version(const Json& entry) {
  auto id = read_required_text(entry, "id");
  if (!id) return std::nullopt;
  return SetupVersionEntry{std::move(*id), read_whole_or(entry, "bytes"), read_flag(entry, "downloaded"),
                           read_flag(entry, "suggested")};
}

std::vector<SetupVersionEntry> read_setup_versions(const Json* list) { return read_entries(list, read_setup_version); }

std::vector<std::string> versions_to_download(const std::vector<SetupVersionEntry>& versions,
                                              const std::set<std::string>& picked) {
  std::vector<std::string> out;
  for (const SetupVersionEntry& v : versions)
    if (picked.contains(v.id) && !v.downloaded) out.push_back(v.id);
  return out;
}

}  // namespace tarvik::app
