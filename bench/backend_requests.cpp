// GET /instances over 1,000 profiles and GET /settings through the request interface.
#include <benchmark/benchmark.h>

#include <cstdio>

#include "bench_profiles.h"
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
    tarvik::bench::write_bench_profiles(dir.path() / "home" / "instances", 1000);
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
