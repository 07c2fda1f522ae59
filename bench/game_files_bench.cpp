// Game file downloads from a loopback HTTPS fixture: Tarvik's downloader (SHA-1 checked while
// streaming, 32 workers) against two programs fetching the same list: curl with 32 parallel
// transfers and no checks, and aria2c with 32 parallel downloads and SHA-1 checks; and a
// re-check of a complete set through the verified-files cache.
//   bench_game_files_bench --benchmark_repetitions=5 --benchmark_enable_random_interleaving=true
#include <benchmark/benchmark.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <functional>
#include <iostream>
#include <random>

#include "side_by_side.h"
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

double seconds_since(std::chrono::steady_clock::time_point start) {
  return std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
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
    double secs = seconds_since(start);
    if (!r.ok()) state.SkipWithError(r.error().message.c_str());
    state.SetIterationTime(secs);
    tarvik::bench::record("tarvik download", secs);
    state.PauseTiming();
    fs::remove_all(folder);
    state.ResumeTiming();
  }
  state.SetBytesProcessed(static_cast<std::int64_t>(s.total_bytes) * state.iterations());
}

// Runs a download program once per round into a fresh folder: `command` writes the program's
// list for that folder and returns the command line.
void program_rounds(benchmark::State& state, const char* label, const char* prefix,
                    const std::function<std::string(const fs::path& folder)>& command) {
  Setup& s = setup();
  int round = 0;
  for (auto _ : state) {
    state.PauseTiming();
    fs::path folder = s.dir / (prefix + std::to_string(round++));
    fs::create_directories(folder);
    std::string cmd = command(folder);
    state.ResumeTiming();
    auto start = std::chrono::steady_clock::now();
    int rc = std::system(cmd.c_str());
    double secs = seconds_since(start);
    if (rc != 0) state.SkipWithError((std::string(label) + " failed").c_str());
    state.SetIterationTime(secs);
    tarvik::bench::record(label, secs);
    state.PauseTiming();
    fs::remove_all(folder);
    state.ResumeTiming();
  }
  state.SetBytesProcessed(static_cast<std::int64_t>(s.total_bytes) * state.iterations());
}

void BM_CurlProgramDownload(benchmark::State& state) {
  program_rounds(state, "curl --parallel", "curl-", [](const fs::path& folder) {
    Setup& s = setup();
    fs::path config = s.dir / "curl.cfg";
    std::ofstream out(config);
    for (std::size_t i = 0; i < s.files.size(); ++i)
      out << "url = \"https://resources.example.test" << s.files[i].first << "\"\noutput = \""
          << (folder / std::to_string(i)).string() << "\"\n";
    return "curl --silent --no-progress-meter --show-error --fail --parallel --parallel-max 32 --http1.1 "
           "--connect-to resources.example.test::127.0.0.1:" +
           std::to_string(s.server.port()) + " --cacert " + s.server.ca_file().string() + " -K " + config.string();
  });
}

// aria2c has no connection redirect, so it fetches from the address itself (the fixture's
// certificate names 127.0.0.1 too); every file carries its SHA-1 for aria2c to check.
void BM_Aria2cProgramDownload(benchmark::State& state) {
  program_rounds(state, "aria2c -j 32", "aria2c-", [](const fs::path& folder) {
    Setup& s = setup();
    fs::path input = s.dir / "aria2c.txt";
    std::ofstream out(input);
    for (std::size_t i = 0; i < s.files.size(); ++i)
      out << s.server.direct_url(s.files[i].first) << "\n  out=" << i << "\n  checksum=sha-1=" << s.files[i].second
          << "\n";
    return "aria2c --quiet=true --console-log-level=error -j 32 -s 1 -x 1 --file-allocation=none "
           "--auto-file-renaming=false --allow-overwrite=true --disable-ipv6=true --ca-certificate=" +
           s.server.ca_file().string() + " --dir=" + folder.string() + " -i " + input.string();
  });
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
    double secs = seconds_since(start);
    if (!r.ok()) state.SkipWithError(r.error().message.c_str());
    state.SetIterationTime(secs);
    tarvik::bench::record("tarvik re-check with cache", secs);
  }
}

BENCHMARK(BM_TarvikDownload)->Iterations(3)->Unit(benchmark::kMillisecond)->UseManualTime();
BENCHMARK(BM_CurlProgramDownload)->Iterations(3)->Unit(benchmark::kMillisecond)->UseManualTime();
BENCHMARK(BM_Aria2cProgramDownload)->Iterations(1)->Unit(benchmark::kMillisecond)->UseManualTime();
BENCHMARK(BM_RecheckCompleteSetWithCache)->Iterations(5)->Unit(benchmark::kMillisecond)->UseManualTime();

}  // namespace

int main(int argc, char** argv) {
  return tarvik::bench::run_and_report(argc, argv, [] {
    std::printf("files: %d, bytes: %llu\n", kFiles, static_cast<unsigned long long>(setup().total_bytes));
    tarvik::bench::print_pair("tarvik download", "curl --parallel");
    tarvik::bench::print_pair("tarvik download", "aria2c -j 32");
    tarvik::bench::print_single("tarvik re-check with cache");
  });
}
