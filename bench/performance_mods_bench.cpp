// Launch phase "performance mods" when nothing is to be installed: a profile of 200 mod jars of
// about 1,000 entries each (20 of them with nested jars), among them the player's own copy of
// every catalogue mod, so the phase only reads its state and scans the folder. The jars were
// read by an earlier launch of the same process, as on every launch after the first.
#include <benchmark/benchmark.h>

#include <iostream>

#include "../launcher/backend/tests/prepare/prepare_fixture.h"
#include "tarvik/backend/game/performance/mods_inventory.h"
#include "tarvik/backend/game/performance/performance_mods.h"
#include "tarvik/backend/game/performance/performance_rules.h"

namespace {

namespace fs = std::filesystem;
using namespace tarvik;

constexpr int kJars = 200;
constexpr int kEntries = 1000;

std::string jar_bytes(const std::string& id, bool nested) {
  std::vector<std::pair<std::string, std::string>> entries;
  Json meta{{"schemaVersion", 1}, {"id", id}, {"version", "1.0.0"}, {"depends", {{"minecraft", ">=1.21"}}}};
  if (nested) {
    meta["jars"] = Json::array({{{"file", "META-INF/jars/inner-a.jar"}}, {{"file", "META-INF/jars/inner-b.jar"}}});
    for (const char* inner : {"a", "b"})
      entries.emplace_back(
          std::string("META-INF/jars/inner-") + inner + ".jar",
          prepare_testing::make_zip(
              {{"fabric.mod.json", to_compact(Json{{"id", id + "-inner-" + inner}, {"version", "0.1"}})}}));
  }
  entries.insert(entries.begin(), {"fabric.mod.json", to_compact(meta)});
  for (int i = static_cast<int>(entries.size()); i < kEntries; ++i)
    entries.emplace_back("com/example/" + id + "/C" + std::to_string(i) + ".class", std::string(64, 'c'));
  return prepare_testing::make_zip(entries);
}

struct Profile {
  game_testing::GameFixture g;
  std::unique_ptr<PrepContext> ctx;
  fs::path folder;
  performance::PerformanceEnvironment env;
  bool ok = false;

  Profile() {
    folder = g.dir.path() / "profile";
    fs::create_directories(folder / "mods");
    std::vector<std::string> ids;
    for (const auto& row : performance::current_catalogue()) ids.emplace_back(row.mod_id);
    while (ids.size() < kJars) ids.push_back("mod" + std::to_string(ids.size()));
    for (int i = 0; i < kJars; ++i)
      testing::write_file(folder / "mods" / (ids[i] + ".jar"), jar_bytes(ids[i], i % 10 == 5));
    ctx = g.context();
    env.processor_count = [] { return 8u; };
    env.write_error = [](std::string_view line) { std::cerr << line; };
    ok = performance::prepare_performance_mods(*ctx, folder, "1.21.4", env).ok() && g.server.total_count() == 0;
  }
};

void BM_PerformanceModsNothingToInstall200Jars(benchmark::State& state) {
  Profile p;
  if (!p.ok) {
    state.SkipWithError("setup failed");
    return;
  }
  for (auto _ : state) {
    if (!performance::prepare_performance_mods(*p.ctx, p.folder, "1.21.4", p.env)) state.SkipWithError("phase failed");
  }
  if (p.g.server.total_count() != 0) state.SkipWithError("the phase asked Modrinth");
}
BENCHMARK(BM_PerformanceModsNothingToInstall200Jars)->Unit(benchmark::kMillisecond)->UseRealTime();

// The first scan of the folder in a process: every jar read.
void BM_FirstScanModsFolder200Jars(benchmark::State& state) {
  static Profile p;
  for (auto _ : state) {
    performance::forget_scanned_jars();
    benchmark::DoNotOptimize(performance::scan_mods_folder(p.folder / "mods"));
  }
}
BENCHMARK(BM_FirstScanModsFolder200Jars)->Unit(benchmark::kMillisecond)->UseRealTime();

}  // namespace

BENCHMARK_MAIN();
