#pragma once
// What moving a modpack profile from its pack version to another would change: content files
// matched by identity (Modrinth project, else the file name without version words) and compared
// by digest, override files counted per folder group, then names and version numbers from
// Modrinth and the game version change.
#include <map>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "tarvik/backend/content/modrinth_client.h"
#include "tarvik/backend/modpacks/mrpack.h"
#include "tarvik/json_io.h"

namespace tarvik::modpacks {

struct PackFileRef {
  std::string path;
  std::optional<std::string> url;
  std::string sha512;
};

struct PackContentEntry {
  std::string path;
  std::string hash;
  std::optional<std::string> project;
  std::optional<std::string> version;
};

std::map<std::string, PackContentEntry> build_content_map(const std::vector<PackFileRef>& files,
                                                          const std::vector<OverrideFile>& overrides);
std::string pack_override_folder(std::string_view path);

// {items, settings, kept}; pure.
Json diff_pack_contents(const std::vector<PackFileRef>& installed, const std::vector<OverrideFile>& installed_overrides,
                        const std::vector<PackFileRef>& next, const std::vector<OverrideFile>& next_overrides);

// The whole plan {items, settings, kept, game}; Modrinth lookups that fail only leave names and
// version numbers less complete.
Json diff_modpack_versions(const Json& record, const MrpackIndex& index, const std::vector<MrpackFile>& next_files,
                           const std::vector<OverrideFile>& next_overrides,
                           const content::ModrinthContentClient& client);

// Updated, then added, then the rest; each group by lower-cased name.
bool sort_by_change_name(const Json& a, const Json& b);

// The file name of a change without its folder and its trailing ".jar" and ".zip" endings.
std::string base_file_name(const Json& change);
// Control characters dropped, then the first `limit` characters kept.
std::string clean_display_text(std::string_view text, std::size_t limit);

}  // namespace tarvik::modpacks
