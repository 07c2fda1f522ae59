// The whole preparation of a launch (validation, run folder, every phase and both argument
// lists) over a version with 4,000 assets that is already in place and remembered by the
// verified-files cache, with the performance mods switched off for the profile.
#include <benchmark/benchmark.h>

#include "../launcher/backend/tests/prepare/prepare_fixture.h"
#include "tarvik/backend/launch/preparation_phases.h"
#include "tarvik/backend/prepare/class_sharing.h"

namespace {

namespace fs = std::filesystem;
using namespace tarvik;

constexpr int kAssets = 4000;

struct CachedPlan {
  prepare_testing::PrepFixture fx;
  PreparationEnvironment env;
  bool ok = false;
  int requests = 0;

  LaunchPlan plan() {
    LaunchPlan p;
    p.data_folder = fx.home();
    p.profile_folder = fx.home() / "instances" / "0c0ffee0-1111-4222-8333-444455556666";
    p.game_version = fx.game;
    p.java = {JavaChoice::Kind::Bundled, {}};
    return p;
  }
  bool run() { return run_preparation_phases(plan(), fx.cancel, {}, env).ok(); }

  CachedPlan() {
    fx.default_runtime();
    fx.client_jar = prepare_testing::make_zip({{"net/minecraft/client/Main.class", "client"}});
    fx.loader_extra = Json{{"mainClass", "net.fabricmc.loader.impl.launch.knot.KnotClient"}};
    fx.version_extra = Json{{"minecraftArguments", "--username ${auth_player_name} --version ${version_name}"}};
    for (int i = 0; i < kAssets; ++i)
      fx.assets["minecraft/sounds/" + std::to_string(i) + ".ogg"] = "asset " + std::to_string(i) + std::string(200, 'x');
    const std::string api = "fabric api";
    fx.server.serve("/data/api/fabric-api.jar", api);
    fx.server.serve("/v2/project/fabric-api/version",
                    to_compact(Json::array({Json{{"version_type", "release"},
                                                {"files", Json::array({Json{{"primary", true},
                                                                            {"filename", "fabric-api-1.jar"},
                                                                            {"url", "https://cdn.modrinth.test/data/api/fabric-api.jar"},
                                                                            {"hashes", {{"sha1", sha1_hex(api)}}}}})}}})));
    fx.publish();
    fs::create_directories(plan().profile_folder);
    testing::write_file(plan().profile_folder / "tarvik-performance-mods.json", R"({"enabled": false, "installed": {}})");
    env.prep.hosts = prepare_testing::prep_hosts();
    env.prep.clock = &fx.clock;
    env.performance.write_error = [](std::string_view) {};
    if (!run()) return;
    // A few minutes later every file is proven by its digest once and remembered.
    fx.clock.set_wall(std::chrono::system_clock::now() + std::chrono::minutes(5));
    if (!run()) return;
    wait_for_class_sharing_builds();
    requests = fx.server.total_count();
    ok = true;
  }
};

void BM_PreparationPhasesCached4000Assets(benchmark::State& state) {
  CachedPlan s;
  if (!s.ok) {
    state.SkipWithError("setup failed");
    return;
  }
  for (auto _ : state)
    if (!s.run()) state.SkipWithError("cached preparation failed");
  state.counters["requests"] = s.fx.server.total_count() - s.requests;
  state.counters["assets"] = kAssets;
}
BENCHMARK(BM_PreparationPhasesCached4000Assets)->Unit(benchmark::kMillisecond)->MinTime(2.0);

}  // namespace

BENCHMARK_MAIN();
