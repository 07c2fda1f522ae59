#pragma once
// A loopback HTTPS fixture standing in for the game's service hosts, and a preparation context
// pointed at it through the HTTP layer's test route.
#include <atomic>
#include <memory>

#include "tarvik/backend/game/game_files.h"
#include "tarvik/digest.h"
#include "tarvik/testing/fixture_server.h"
#include "tarvik/testing/temp_dir.h"

namespace tarvik::game_testing {

inline GameServiceHosts fixture_hosts() {
  GameServiceHosts h;
  h.version_metadata = "https://meta.example.test";
  h.file_download = "https://resources.example.test";
  h.assets = "https://resources.example.test";
  h.libraries = "https://libraries.example.test";
  h.fabric_maven = "https://libraries.example.test";
  h.modrinth_api = "https://api.modrinth.test";
  h.modrinth_cdn = "https://cdn.modrinth.test";
  return h;
}

struct GameFixture {
  testing::FixtureServer server;
  testing::ScopedConnectionRoute route{server.route()};
  testing::TempDir dir;
  FakeClock clock;
  std::shared_ptr<std::atomic<bool>> cancel = std::make_shared<std::atomic<bool>>(false);

  std::filesystem::path gamedata() const { return dir.path() / "gamedata"; }
  std::filesystem::path metadata() const { return dir.path() / "gamedata" / "metadata"; }

  std::unique_ptr<PrepContext> context(ProgressReporter progress = {}) {
    std::filesystem::create_directories(metadata());
    PrepSettings s;
    s.hosts = fixture_hosts();
    s.clock = &clock;
    s.request_timeout = std::chrono::milliseconds(10'000);
    auto ctx = load_verified_files_cache(metadata(), cancel, std::move(progress), s);
    return std::move(ctx.value());
  }

  // Serves bytes at a path of resources.example.test and returns the matching spec.
  GameFileSpec file(const std::string& path, const std::string& bytes, const std::string& local_name) {
    server.serve(path, bytes);
    std::filesystem::create_directories(gamedata());
    return GameFileSpec{bytes.size(), gamedata() / local_name, "https://resources.example.test" + path,
                        sha1_hex(bytes)};
  }
};

}  // namespace tarvik::game_testing
