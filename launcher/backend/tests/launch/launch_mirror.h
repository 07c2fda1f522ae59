#pragma once
// A loopback mirror a whole game start can be prepared from: the version documents (Java 17, so
// the automatic choice takes the system JDK), libraries with Linux natives, assets, a client
// jar, loader metadata whose profile names the game's own main class, and the game API mod.
// The launch environment that points a run at it, and a stand-in game host in a launcher folder
// of its own.
#include <sys/stat.h>

#include <string>

#include "../prepare/prepare_fixture.h"
#include "tarvik/backend/launch/game_session.h"
#include "tarvik/testing/temp_dir.h"

namespace tarvik::testing {

inline constexpr const char* kGameMainClass = "net.minecraft.client.main.Main";
inline constexpr const char* kMirrorBackendToken = "backend-secret-0123456789abcdef";

struct LaunchMirror : prepare_testing::PrepFixture {
  TempDir launcher;  // holds the game host

  explicit LaunchMirror(std::string client = prepare_testing::make_zip({{"net/minecraft/client/main/Main.class", "x"}})) {
    client_jar = std::move(client);
    loader_extra = Json{{"mainClass", kGameMainClass}};
    version_extra = Json{{"minecraftArguments", "--username ${auth_player_name} --accessToken ${auth_access_token} --version ${version_name}"}};
    for (int i = 0; i < 3; ++i) assets["minecraft/sounds/s" + std::to_string(i) + ".ogg"] = "sound " + std::to_string(i);
    serve_game_api();
    publish();
  }

  // The folders a data folder needs before its first preparation.
  static void prepare_data_folder(const std::filesystem::path& data) {
    std::filesystem::create_directories(data / "gamedata" / "metadata");
    std::filesystem::create_directories(data / "gamedata" / "libraries");
    std::filesystem::create_directories(data / "natives");
  }

  // Writes the launcher folder's "tarvik-game" as this shell script.
  void write_game_host(const std::string& script) {
    const auto host = launcher.path() / "tarvik-game";
    write_file(host, "#!/bin/sh\n" + script);
    ::chmod(host.c_str(), 0755);
  }

  LaunchRunEnvironment environment() {
    LaunchRunEnvironment env;
    env.preparation.prep.hosts = prepare_testing::prep_hosts();
    env.preparation.prep.clock = &clock;
    env.preparation.performance.write_error = [](std::string_view) {};
    const auto folder = launcher.path();
    env.services = [folder] {
      LaunchServices s = LaunchServices::from_this_process();
      s.launcher_folder = folder;
      s.environment.push_back(std::string("TARVIK_BACKEND_TOKEN=") + kMirrorBackendToken);
      return s;
    };
    env.watch_pause = std::chrono::milliseconds(20);
    return env;
  }
};

}  // namespace tarvik::testing
