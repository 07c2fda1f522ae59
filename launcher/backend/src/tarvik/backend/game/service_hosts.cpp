#include "tarvik/backend/game/service_hosts.h"

#include <cstdlib>
#include <utility>

#include "tarvik/text.h"
#include "tarvik/url.h"

namespace tarvik {

namespace {
std::string host_of(const std::string& base) {
  auto u = parse_url(base);
  return u ? u->host : std::string();
}
}  // namespace

std::vector<std::string> GameServiceHosts::allowed_hosts() const {
  std::vector<std::string> out;
  for (const std::string* base :
       {&version_metadata, &file_download, &launcher_metadata, &launcher_download, &libraries, &assets, &modrinth_api,
        &modrinth_cdn, &fabric_meta, &fabric_maven, &ornithe_main, &ornithe_meta, &ornithe_maven, &legacy_fabric_repo,
        &legacy_fabric_maven, &maven_central, &maven_central_mirror}) {
    std::string h = host_of(*base);
    if (!h.empty()) out.push_back(std::move(h));
  }
  return out;
}

std::string GameServiceHosts::modrinth_api_host() const { return host_of(modrinth_api); }

std::optional<std::string> base_address_setting(const char* name) {
  const char* value = std::getenv(name);
  if (!value || !*value || !is_valid_utf8(value)) return std::nullopt;
  std::string base = value;
  while (!base.empty() && base.back() == '/') base.pop_back();
  if (base.empty()) return std::nullopt;
  return base;
}

GameServiceHosts game_service_hosts() {
  GameServiceHosts h;
  const std::pair<const char*, std::string*> settings[] = {
      {"TARVIK_VERSION_METADATA_URL", &h.version_metadata},
      {"TARVIK_FILE_DOWNLOAD_URL", &h.file_download},
      {"TARVIK_LAUNCHER_METADATA_URL", &h.launcher_metadata},
      {"TARVIK_LAUNCHER_DOWNLOAD_URL", &h.launcher_download},
      {"TARVIK_LIBRARIES_URL", &h.libraries},
      {"TARVIK_ASSETS_URL", &h.assets},
      {"TARVIK_MODRINTH_API_URL", &h.modrinth_api},
      {"TARVIK_FABRIC_META_URL", &h.fabric_meta},
      {"TARVIK_FABRIC_MAVEN_URL", &h.fabric_maven},
      {"TARVIK_ORNITHE_MAIN_URL", &h.ornithe_main},
      {"TARVIK_ORNITHE_META_URL", &h.ornithe_meta},
      {"TARVIK_ORNITHE_MAVEN_URL", &h.ornithe_maven},
      {"TARVIK_LEGACY_FABRIC_REPO_URL", &h.legacy_fabric_repo},
      {"TARVIK_LEGACY_FABRIC_MAVEN_URL", &h.legacy_fabric_maven},
      {"TARVIK_MAVEN_CENTRAL_URL", &h.maven_central},
      {"TARVIK_MAVEN_CENTRAL_MIRROR_URL", &h.maven_central_mirror},
  };
  for (const auto& [name, field] : settings)
    if (auto base = base_address_setting(name)) *field = std::move(*base);
  if (auto host = base_address_setting("TARVIK_MODRINTH_FILE_HOST")) h.modrinth_cdn = "https://" + to_lower_ascii(*host);
  return h;
}

}  // namespace tarvik
