// Game file downloads from a loopback HTTPS fixture: Tarvik's downloader (SHA-1 checked while
// streaming, 32 workers) against the curl program fetching the same list with 32 parallel
// transfers and no checks, and a re-check of a complete set through the verified-files cache.
#include <benchmark/benchmark.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <iostream>
#include <random>

#include "tarvik/backend/game/game_files.h"
#include "tarvik/digest.h"
#include "tarvik/testing/fixture_server.h"
#include "tarvik/testing/temp_dir.h"

namespace {

namespace fs = std::filesystem;
using tarvik::GameFileSpec;

constexpr int kFiles = 4000;

struct Setup {
  tarvik::testing::FixtureServer server{[] {
    tarvik::testing::FixtureServer::Options o;
    o.threads = 64;
    o.keep_alive_max = 100000;
    return o;
  }()};
  tarvik::testing::ScopedConnectionRoute route{server.route()};
  tarvik::testing::TempDir dir;
  std::vector<std::pair<std::string, std::string>> files;  // url path, sha1
  std::vector<std::uint64_t> sizes;
  std::uint64_t total_bytes = 0;

  Setup() {
    std::mt19937_64 rng(42);
    std::uniform_int_distribution<std::size_t> size(1024, 64 * 1024);
    for (int i = 0; i < kFiles; ++i) {
      std::string body(size(rng), '\0');
      for (auto& c : body) c = static_cast<char>(rng());
      std::string path = "/objects/" + std::to_string(i);
      files.emplace_back(path, tarvik::sha1_hex(body));
      sizes.push_back(body.size());
      total_bytes += body.size();
      server.serve(path, std::move(body));
    }
  }

  std::vector<GameFileSpec> specs(const fs::path& folder) const {
    fs::create_directories(folder);
    std::vector<GameFileSpec> out;
    for (std::size_t i = 0; i < files.size(); ++i)
      out.push_back(GameFileSpec{sizes[i], folder / std::to_string(i),
                                 "https://resources.example.test" + files[i].first, files[i].second});
    return out;
  }

  std::unique_ptr<tarvik::PrepContext> context(tarvik::Clock* clock = &tarvik::default_clock()) {
    fs::create_directories(dir / "metadata");
    tarvik::PrepSettings s;
    s.hosts.file_download = "https://resources.example.test";
    s.clock = clock;
    return std::move(tarvik::load_verified_files_cache(dir / "metadata", nullptr, {}, s).value());
  }
};

Setup& setup() {
  static Setup s;
  return s;
}

double g_tarvik_best = 0, g_curl_best = 0, g_recheck_best = 0;

void keep_best(double& best, double seconds) {
  if (best == 0 || seconds < best) best = seconds;
}

void BM_TarvikDownload(benchmark::State& state) {
  Setup& s = setup();
  int round = 0;
  for (auto _ : state) {
    state.PauseTiming();
    fs::path folder = s.dir / ("tarvik-" + std::to_string(round++));
    auto specs = s.specs(folder);
    auto ctx = s.context();
    state.ResumeTiming();
    auto start = std::chrono::steady_clock::now();
    auto r = tarvik::download_game_file_list(*ctx, specs, tarvik::LaunchPhase::Assets);
    double secs = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    if (!r.ok()) state.SkipWithError(r.error().message.c_str());
    keep_best(g_tarvik_best, secs);
    state.PauseTiming();
    fs::remove_all(folder);
    state.ResumeTiming();
  }
  state.SetBytesProcessed(static_cast<std::int64_t>(s.total_bytes) * state.iterations());
}

void BM_CurlProgramDownload(benchmark::State& state) {
  Setup& s = setup();
  int round = 0;
  for (auto _ : state) {
    state.PauseTiming();
    fs::path folder = s.dir / ("curl-" + std::to_string(round++));
    fs::create_directories(folder);
    fs::path config = s.dir / "curl.cfg";
    {
      std::ofstream out(config);
      for (std::size_t i = 0; i < s.files.size(); ++i)
        out << "url = \"https://resources.example.test" << s.files[i].first << "\"\noutput = \""
            << (folder / std::to_string(i)).string() << "\"\n";
    }
    std::string cmd = "curl --silent --no-progress-meter --show-error --fail --parallel --parallel-max 32 --http1.1 --connect-to "
                      "resources.example.test::127.0.0.1:" +
                      std::to_string(s.server.port()) + " --cacert " + s.server.ca_file().string() + " -K " +
                      config.string();
    state.ResumeTiming();
    auto start = std::chrono::steady_clock::now();
    int rc = std::system(cmd.c_str());
    double secs = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    if (rc != 0) state.SkipWithError("curl failed");
    keep_best(g_curl_best, secs);
    state.PauseTiming();
    fs::remove_all(folder);
    state.ResumeTiming();
  }
  state.SetBytesProcessed(static_cast<std::int64_t>(s.total_bytes) * state.iterations());
}

void BM_RecheckCompleteSetWithCache(benchmark::State& state) {
  Setup& s = setup();
  fs::path folder = s.dir / "complete";
  auto specs = s.specs(folder);
  {
    auto ctx = s.context();
    if (!tarvik::download_game_file_list(*ctx, specs, tarvik::LaunchPhase::Assets).ok()) {
      state.SkipWithError("download failed");
      return;
    }
  }
  // Seen two minutes later, the files are old enough to be remembered.
  tarvik::FakeClock later;
  later.set_wall(std::chrono::system_clock::now() + std::chrono::minutes(2));
  {
    auto ctx = s.context(&later);
    (void)tarvik::download_game_file_list(*ctx, specs, tarvik::LaunchPhase::Assets);
    tarvik::save_verified_files_cache(*ctx);
  }
  for (auto _ : state) {
    auto start = std::chrono::steady_clock::now();
    auto ctx = s.context();  // loads the cache file, as a launch does
    auto r = tarvik::download_game_file_list(*ctx, specs, tarvik::LaunchPhase::Assets);
    double secs = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    if (!r.ok()) state.SkipWithError(r.error().message.c_str());
    keep_best(g_recheck_best, secs);
  }
}

BENCHMARK(BM_TarvikDownload)->Iterations(3)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_CurlProgramDownload)->Iterations(3)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_RecheckCompleteSetWithCache)->Iterations(5)->Unit(benchmark::kMillisecond)->UseRealTime();

}  // namespace

int main(int argc, char** argv) {
  benchmark::Initialize(&argc, argv);
  benchmark::RunSpecifiedBenchmarks();
  benchmark::Shutdown();
  if (g_tarvik_best > 0 && g_curl_best > 0) {
    std::printf("files: %d, bytes: %llu\n", kFiles, static_cast<unsigned long long>(setup().total_bytes));
    std::printf("best download: tarvik %.1f ms, curl program %.1f ms, ratio %.2f\n", g_tarvik_best * 1000,
                g_curl_best * 1000, g_tarvik_best / g_curl_best);
  }
  if (g_recheck_best > 0) std::printf("best re-check with cache: %.1f ms\n", g_recheck_best * 1000);
  return 0;
}
