#pragma once
// The outside services game preparation talks to. Each is a base address setting ("https://"
// and a host, no path); their hosts form the allow-list every download address must pass.
#include <optional>
#include <string>
#include <vector>

namespace tarvik {

struct GameServiceHosts {
  std::string version_metadata = "https://piston-meta.mojang.com";
  std::string file_download = "https://piston-data.mojang.com";
  std::string launcher_metadata = "https://launchermeta.mojang.com";
  std::string launcher_download = "https://launcher.mojang.com";
  std::string libraries = "https://libraries.minecraft.net";
  std::string assets = "https://resources.download.minecraft.net";
  std::string modrinth_api = "https://api.modrinth.com";
  std::string modrinth_cdn = "https://cdn.modrinth.com";
  std::string fabric_meta = "https://meta.fabricmc.net";
  std::string fabric_maven = "https://maven.fabricmc.net";
  std::string ornithe_main = "https://ornithemc.net";
  std::string ornithe_meta = "https://meta.ornithemc.net";
  std::string ornithe_maven = "https://maven.ornithemc.net";
  std::string legacy_fabric_repo = "https://repo.legacyfabric.net";
  std::string legacy_fabric_maven = "https://maven.legacyfabric.net";
  std::string maven_central = "https://repo.maven.apache.org";
  std::string maven_central_mirror = "https://repo1.maven.org";

  // The host names of the seventeen services, lower case, in the order above.
  std::vector<std::string> allowed_hosts() const;
  std::string modrinth_api_host() const;
};

// A base address from the environment variable `name`: its text without trailing "/", or nothing
// when it is unset, empty or not UTF-8. The one reader of every service address setting.
std::optional<std::string> base_address_setting(const char* name);

// The built-in addresses above, each replaced by its setting when that is set:
// TARVIK_VERSION_METADATA_URL, TARVIK_FILE_DOWNLOAD_URL, TARVIK_LAUNCHER_METADATA_URL,
// TARVIK_LAUNCHER_DOWNLOAD_URL, TARVIK_LIBRARIES_URL, TARVIK_ASSETS_URL, TARVIK_MODRINTH_API_URL,
// TARVIK_FABRIC_META_URL, TARVIK_FABRIC_MAVEN_URL, TARVIK_ORNITHE_MAIN_URL, TARVIK_ORNITHE_META_URL,
// TARVIK_ORNITHE_MAVEN_URL, TARVIK_LEGACY_FABRIC_REPO_URL, TARVIK_LEGACY_FABRIC_MAVEN_URL,
// TARVIK_MAVEN_CENTRAL_URL and TARVIK_MAVEN_CENTRAL_MIRROR_URL; the Modrinth file host comes from
// TARVIK_MODRINTH_FILE_HOST (a host name). Read at every call.
GameServiceHosts game_service_hosts();

}  // namespace tarvik
