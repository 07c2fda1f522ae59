#include "tarvik/backend/game/service_hosts.h"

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

}  // namespace tarvik
