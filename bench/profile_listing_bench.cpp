// GET /instances through the request interface over 100, 1,000 and 10,000 profiles, against
// its floor: a plain loop that opens each instance.json, parses it with nlohmann and lists
// the profile's mods folder, nothing else.
//   bench_profile_listing_bench --benchmark_repetitions=10 --benchmark_enable_random_interleaving=true
#include <benchmark/benchmark.h>
#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdio>
#include <memory>
#include <nlohmann/json.hpp>

#include "bench_profiles.h"
#include "side_by_side.h"
#include "tarvik/backend/backend.h"
#include "tarvik/json_io.h"
#include "tarvik/testing/temp_dir.h"

namespace {

namespace fs = std::filesystem;
using tarvik::Json;

struct Home {
  tarvik::testing::TempDir dir;
  tarvik::BackendHandle handle;
  explicit Home(int profiles) {
    handle = tarvik::start_backend_at(dir.path() / "home").value();
    tarvik::bench::write_bench_profiles(instances(), profiles);
  }
  fs::path instances() const { return dir.path() / "home" / "instances"; }
};

Home& home(int profiles) {
  static std::map<int, std::unique_ptr<Home>> homes;
  auto& h = homes[profiles];
  if (!h) h = std::make_unique<Home>(profiles);
  return *h;
}

std::string label(const char* who, int profiles) { return std::string(who) + "/" + std::to_string(profiles); }

void BM_TarvikListing(benchmark::State& state) {
  int n = static_cast<int>(state.range(0));
  Home& h = home(n);
  for (auto _ : state) {
    auto start = std::chrono::steady_clock::now();
    Json reply = tarvik::serve_local_request(h.handle, "GET", "/instances", std::nullopt);
    double secs = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    if (reply["status"] != 200 || reply["data"]["instances"].size() != static_cast<std::size_t>(n))
      state.SkipWithError("listing failed");
    state.SetIterationTime(secs);
    tarvik::bench::record(label("tarvik listing", n), secs);
  }
}

// The floor: read and parse every profile document, count the entries of its mods folder.
std::size_t parse_and_mods(const fs::path& instances) {
  std::size_t found = 0;
  DIR* top = ::opendir(instances.c_str());
  if (!top) return 0;
  while (dirent* e = ::readdir(top)) {
    if (e->d_name[0] == '.') continue;
    fs::path folder = instances / e->d_name;
    int fd = ::open((folder / "instance.json").c_str(), O_RDONLY | O_CLOEXEC);
    if (fd < 0) continue;
    std::string text;
    char buf[4096];
    ssize_t r;
    while ((r = ::read(fd, buf, sizeof buf)) > 0) text.append(buf, static_cast<std::size_t>(r));
    ::close(fd);
    auto doc = nlohmann::json::parse(text, nullptr, false);
    if (doc.is_discarded()) continue;
    benchmark::DoNotOptimize(doc);
    std::size_t mods = 0;
    if (DIR* m = ::opendir((folder / "mods").c_str())) {
      while (dirent* me = ::readdir(m))
        if (me->d_name[0] != '.') ++mods;
      ::closedir(m);
    }
    benchmark::DoNotOptimize(mods);
    ++found;
  }
  ::closedir(top);
  return found;
}

void BM_FloorParseAndMods(benchmark::State& state) {
  int n = static_cast<int>(state.range(0));
  Home& h = home(n);
  for (auto _ : state) {
    auto start = std::chrono::steady_clock::now();
    std::size_t found = parse_and_mods(h.instances());
    double secs = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    if (found != static_cast<std::size_t>(n)) state.SkipWithError("floor listing failed");
    state.SetIterationTime(secs);
    tarvik::bench::record(label("floor parse+mods", n), secs);
  }
}

BENCHMARK(BM_TarvikListing)->Arg(100)->Arg(1000)->Arg(10000)->UseManualTime()->Unit(benchmark::kMillisecond);
BENCHMARK(BM_FloorParseAndMods)->Arg(100)->Arg(1000)->Arg(10000)->UseManualTime()->Unit(benchmark::kMillisecond);

}  // namespace

int main(int argc, char** argv) {
  return tarvik::bench::run_and_report(argc, argv, [] {
    for (int n : {100, 1000, 10000})
      tarvik::bench::print_pair(label("tarvik listing", n), label("floor parse+mods", n));
  });
}
