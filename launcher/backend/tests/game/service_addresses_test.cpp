// The outside service addresses as settings: each setting replaces its built-in address, an
// unset, empty or non-UTF-8 one keeps it, and every reader (game preparation, content downloads,
// the sign-in services of a starting back end) sees the same value.
#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "tarvik/backend/auth/sign_in_client.h"
#include "tarvik/backend/backend_state.h"
#include "tarvik/backend/content/content_download.h"
#include "tarvik/backend/game/game_files.h"
#include "tarvik/backend/game/service_hosts.h"
#include "tarvik/testing/scoped_env.h"

namespace tarvik {
namespace {

using testing::ScopedEnv;

TEST(ServiceAddresses, EachGameSettingReplacesItsAddressOnly) {
  struct Case {
    const char* name;
    std::string GameServiceHosts::*field;
  };
  const Case cases[] = {
      {"TARVIK_VERSION_METADATA_URL", &GameServiceHosts::version_metadata},
      {"TARVIK_FILE_DOWNLOAD_URL", &GameServiceHosts::file_download},
      {"TARVIK_LAUNCHER_METADATA_URL", &GameServiceHosts::launcher_metadata},
      {"TARVIK_LAUNCHER_DOWNLOAD_URL", &GameServiceHosts::launcher_download},
      {"TARVIK_LIBRARIES_URL", &GameServiceHosts::libraries},
      {"TARVIK_ASSETS_URL", &GameServiceHosts::assets},
      {"TARVIK_MODRINTH_API_URL", &GameServiceHosts::modrinth_api},
      {"TARVIK_FABRIC_META_URL", &GameServiceHosts::fabric_meta},
      {"TARVIK_FABRIC_MAVEN_URL", &GameServiceHosts::fabric_maven},
      {"TARVIK_ORNITHE_MAIN_URL", &GameServiceHosts::ornithe_main},
      {"TARVIK_ORNITHE_META_URL", &GameServiceHosts::ornithe_meta},
      {"TARVIK_ORNITHE_MAVEN_URL", &GameServiceHosts::ornithe_maven},
      {"TARVIK_LEGACY_FABRIC_REPO_URL", &GameServiceHosts::legacy_fabric_repo},
      {"TARVIK_LEGACY_FABRIC_MAVEN_URL", &GameServiceHosts::legacy_fabric_maven},
      {"TARVIK_MAVEN_CENTRAL_URL", &GameServiceHosts::maven_central},
      {"TARVIK_MAVEN_CENTRAL_MIRROR_URL", &GameServiceHosts::maven_central_mirror},
  };
  // Other tests of this program may leave settings behind.
  std::vector<std::unique_ptr<ScopedEnv>> unset;
  for (const auto& c : cases) unset.push_back(std::make_unique<ScopedEnv>(c.name, std::nullopt));
  unset.push_back(std::make_unique<ScopedEnv>("TARVIK_MODRINTH_FILE_HOST", std::nullopt));
  const GameServiceHosts built_in;
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    {
      ScopedEnv set(c.name, std::string("https://mirror.example.test//"));
      const GameServiceHosts read = game_service_hosts();
      for (const auto& other : cases)
        EXPECT_EQ(read.*other.field, other.field == c.field ? "https://mirror.example.test" : built_in.*other.field)
            << other.name;
      EXPECT_EQ(PrepSettings{}.hosts.*c.field, "https://mirror.example.test");
    }
    for (const std::optional<std::string>& kept : {std::optional<std::string>(), std::optional<std::string>(""),
                                                    std::optional<std::string>("/"), std::optional<std::string>("\xff")}) {
      ScopedEnv set(c.name, kept);
      EXPECT_EQ(game_service_hosts().*c.field, built_in.*c.field);
    }
  }
}

TEST(ServiceAddresses, ModrinthSettingsReachPreparationAndContentAlike) {
  ScopedEnv api("TARVIK_MODRINTH_API_URL", std::string("https://api.modrinth.test/"));
  ScopedEnv files("TARVIK_MODRINTH_FILE_HOST", std::string("CDN.Modrinth.Test"));
  const GameServiceHosts hosts = game_service_hosts();
  EXPECT_EQ(hosts.modrinth_cdn, "https://cdn.modrinth.test");
  const content::ContentHosts content = content::content_hosts();
  EXPECT_EQ(content.api_base, hosts.modrinth_api);
  EXPECT_EQ(content.api_base, "https://api.modrinth.test");
  EXPECT_EQ(content.file_host, "cdn.modrinth.test");
  const auto allowed = hosts.allowed_hosts();
  EXPECT_NE(std::find(allowed.begin(), allowed.end(), "cdn.modrinth.test"), allowed.end());
  EXPECT_EQ(std::find(allowed.begin(), allowed.end(), "cdn.modrinth.com"), allowed.end());
}

TEST(ServiceAddresses, SignInSettingsAreTakenAsTheBackEndStarts) {
  struct Case {
    const char* name;
    std::string SignInServices::*field;
  };
  const Case cases[] = {
      {"TARVIK_IDENTITY_PLATFORM_URL", &SignInServices::identity_platform},
      {"TARVIK_XBOX_USER_AUTH_URL", &SignInServices::xbox_user_auth},
      {"TARVIK_XSTS_URL", &SignInServices::xsts},
      {"TARVIK_MINECRAFT_SERVICES_URL", &SignInServices::minecraft_services},
      {"TARVIK_SESSION_SERVICE_URL", &SignInServices::session_service},
  };
  std::vector<std::unique_ptr<ScopedEnv>> unset;
  for (const auto& c : cases) unset.push_back(std::make_unique<ScopedEnv>(c.name, std::nullopt));
  const SignInServices built_in;
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    std::optional<NetworkContext> network;
    {
      ScopedEnv set(c.name, std::string("https://127.0.0.1:8443/"));
      network.emplace();
    }
    for (const auto& other : cases)
      EXPECT_EQ((*network->sign_in_services).*other.field,
                other.field == c.field ? "https://127.0.0.1:8443" : built_in.*other.field)
          << other.name;
    EXPECT_EQ(network->sign_in_services->xbox_site_name, built_in.xbox_site_name);
    ScopedEnv empty(c.name, std::string(""));
    EXPECT_EQ(sign_in_services_from_settings().*c.field, built_in.*c.field);
  }
}

}  // namespace
}  // namespace tarvik
