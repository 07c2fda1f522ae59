#pragma once
// Points a launcher home at a loopback game mirror (launch/launch_mirror.h): the mirror's hosts
// routed to its fixture and trusted, and the game service base addresses set to them. The data
// folder a preparation needs comes from LaunchMirror::prepare_data_folder(home.backend()).
#include <cstdlib>

#include "harness/window_harness.h"
#include "launch/launch_mirror.h"
#include "tarvik/backend/game/service_hosts.h"

namespace tarvik::harness {

inline void use_mirror(LauncherHome& home, const testing::LaunchMirror& mirror) {
  home.route_to(mirror.server);
  const GameServiceHosts h = prepare_testing::prep_hosts();
  const std::pair<const char*, const std::string*> settings[] = {
      {"TARVIK_VERSION_METADATA_URL", &h.version_metadata}, {"TARVIK_FILE_DOWNLOAD_URL", &h.file_download},
      {"TARVIK_LAUNCHER_METADATA_URL", &h.launcher_metadata}, {"TARVIK_LIBRARIES_URL", &h.libraries},
      {"TARVIK_ASSETS_URL", &h.assets},                       {"TARVIK_MODRINTH_API_URL", &h.modrinth_api},
      {"TARVIK_FABRIC_META_URL", &h.fabric_meta},             {"TARVIK_FABRIC_MAVEN_URL", &h.fabric_maven},
      {"TARVIK_ORNITHE_MAIN_URL", &h.ornithe_main},           {"TARVIK_ORNITHE_META_URL", &h.ornithe_meta},
  };
  for (const auto& [name, value] : settings) home.set_setting(name, *value);
  const std::string cdn = h.modrinth_cdn;
  home.set_setting("TARVIK_MODRINTH_FILE_HOST", cdn.substr(cdn.find("://") + 3));
  // The client bundle's download base, manifest and shipped folder, which the mirror sets in
  // this process only.
  for (const char* name : {"TARVIK_CLIENT_BASE", "TARVIK_CLIENT_MANIFEST", "TARVIK_CLIENT_BUNDLE"})
    if (const char* value = std::getenv(name)) home.set_setting(name, value);
}

}  // namespace tarvik::harness
