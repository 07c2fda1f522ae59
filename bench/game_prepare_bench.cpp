// A repeated game preparation of a version with 4,000 assets whose files are all in place and
// remembered by the verified-files cache: version documents, Java runtime, libraries and
// assets are accepted on their stamps, without reading any game file's content.
#include <benchmark/benchmark.h>

#include <iostream>

#include "../launcher/backend/tests/prepare/prepare_fixture.h"
#include "tarvik/backend/prepare/assets.h"
#include "tarvik/backend/prepare/libraries.h"
#include "tarvik/backend/prepare/version_metadata.h"

namespace {

namespace fs = std::filesystem;
using namespace tarvik;

constexpr int kAssets = 4000;

bool prepare_once(prepare_testing::PrepFixture& fx, PrepContext& ctx) {
  auto meta = resolve_version_metadata(ctx, {fx.game, std::nullopt, false}, fx.gamedata());
  if (!meta) return false;
  if (!prepare_java_runtime(ctx, fx.home(), meta->version, false, {JavaChoice::Kind::Bundled, {}})) return false;
  if (!prepare_libraries(ctx, RuleFacts{}, fx.gamedata() / "libraries", *meta, fx.natives())) return false;
  return prepare_assets(ctx, fx.gamedata(), meta->version).ok();
}

// The version's files in place and proven once, so the verified-files cache knows them all.
struct CachedSetup {
  prepare_testing::PrepFixture fx;
  bool ok = false;
  int requests = 0;
  CachedSetup() {
    fx.default_runtime();
    for (int i = 0; i < kAssets; ++i)
      fx.assets["minecraft/sounds/" + std::to_string(i) + ".ogg"] = "asset " + std::to_string(i) + std::string(200, 'x');
    fx.publish();
    auto ctx = fx.context();
    if (!prepare_once(fx, *ctx)) return;
    // A few minutes later: every file is proven by its digest once and remembered.
    fx.clock.set_wall(std::chrono::system_clock::now() + std::chrono::minutes(5));
    ctx = fx.context();
    if (!prepare_once(fx, *ctx)) return;
    save_verified_files_cache(*ctx);
    requests = fx.server.total_count();
    ok = true;
  }
};

// A whole cached preparation: loading the cache, the four phases, writing the cache back.
void BM_CachedPreparation4000Assets(benchmark::State& state) {
  CachedSetup s;
  if (!s.ok) {
    state.SkipWithError("setup failed");
    return;
  }
  for (auto _ : state) {
    auto ctx = s.fx.context();
    bool ok = prepare_once(s.fx, *ctx);
    save_verified_files_cache(*ctx);
    if (!ok) state.SkipWithError("cached preparation failed");
  }
  if (s.fx.server.total_count() != s.requests) state.SkipWithError("a cached preparation went to the network");
  state.counters["assets"] = kAssets;
}
BENCHMARK(BM_CachedPreparation4000Assets)->Unit(benchmark::kMillisecond)->MinTime(2.0);

// The four phases alone, with the cache already loaded.
void BM_CachedPhases4000Assets(benchmark::State& state) {
  CachedSetup s;
  if (!s.ok) {
    state.SkipWithError("setup failed");
    return;
  }
  for (auto _ : state) {
    state.PauseTiming();
    auto ctx = s.fx.context();
    state.ResumeTiming();
    if (!prepare_once(s.fx, *ctx)) state.SkipWithError("cached preparation failed");
  }
  if (s.fx.server.total_count() != s.requests) state.SkipWithError("a cached preparation went to the network");
  state.counters["assets"] = kAssets;
}
BENCHMARK(BM_CachedPhases4000Assets)->Unit(benchmark::kMillisecond)->MinTime(2.0);

}  // namespace

BENCHMARK_MAIN();
