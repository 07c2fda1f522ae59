// GET /instances over 1,000 profiles and GET /settings through the request interface.
#include <benchmark/benchmark.h>

#include <cstdio>

#include "tarvik/backend/backend.h"
#include "tarvik/json_io.h"
#include "tarvik/testing/temp_dir.h"

namespace {

using tarvik::Json;

struct Setup {
  tarvik::testing::TempDir dir;
  tarvik::BackendHandle handle;
  Setup() {
    handle = tarvik::start_backend_at(dir.path() / "home").value();
    for (int i = 0; i < 1000; ++i) {
      char id[40];
      std::snprintf(id, sizeof id, "00000000-0000-4000-8000-%012d", i);
      Json doc{{"id", id},
               {"name", "Profile " + std::to_string(i)},
               {"mcVersion", i % 3 ? "1.21.1" : "1.12.2"},
               {"createdAtEpochMillis", 1700000000000LL + (i * 7919) % 1000},
               {"playMillis", i * 1000},
               {"extraJvmArgs", "-XX:+UseG1GC"}};
      auto folder = dir.path() / "home" / "instances" / id;
      tarvik::testing::write_file(folder / "instance.json", tarvik::to_pretty(doc));
      for (int m = 0; m < 5; ++m) tarvik::testing::write_file(folder / "mods" / ("mod" + std::to_string(m) + ".jar"), "");
    }
  }
};

Setup& setup() {
  static Setup s;
  return s;
}

void BM_ListInstances1000(benchmark::State& state) {
  auto& s = setup();
  for (auto _ : state) {
    Json reply = tarvik::serve_local_request(s.handle, "GET", "/instances", std::nullopt);
    if (reply["status"] != 200 || reply["data"]["instances"].size() != 1000) state.SkipWithError("listing failed");
    benchmark::DoNotOptimize(reply);
  }
}
BENCHMARK(BM_ListInstances1000)->Unit(benchmark::kMillisecond);

void BM_GetSettings(benchmark::State& state) {
  auto& s = setup();
  for (auto _ : state) {
    Json reply = tarvik::serve_local_request(s.handle, "GET", "/settings", std::nullopt);
    benchmark::DoNotOptimize(reply);
  }
}
BENCHMARK(BM_GetSettings)->Unit(benchmark::kMicrosecond);

}  // namespace

BENCHMARK_MAIN();
