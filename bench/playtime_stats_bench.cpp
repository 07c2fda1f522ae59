// GET /stats/playtime?days=0 through the request interface over a session log of 5,000 runs
// and 200 profiles, against its floor: reading and parsing the same documents (the session
// log and every instance.json) with nlohmann, nothing else.
//   bench_playtime_stats_bench --benchmark_repetitions=10 --benchmark_enable_random_interleaving=true
#include <benchmark/benchmark.h>
#include <dirent.h>
#include <fcntl.h>
#include <unistd.h>

#include <chrono>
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

constexpr int kProfiles = 200;
constexpr int kSessions = 5000;

struct Home {
  tarvik::testing::TempDir dir;
  tarvik::BackendHandle handle;
  Home() {
    handle = tarvik::start_backend_at(dir.path() / "home").value();
    tarvik::bench::write_bench_profiles(dir.path() / "home" / "instances", kProfiles);
    // Runs of 10 minutes to 3 hours, about one every three hours over the last two years.
    const std::int64_t now = std::chrono::duration_cast<std::chrono::milliseconds>(
                                 std::chrono::system_clock::now().time_since_epoch())
                                 .count();
    Json sessions = Json::array();
    for (int i = 0; i < kSessions; ++i) {
      char id[40];
      std::snprintf(id, sizeof id, "00000000-0000-4000-8000-%012d", (i * 37) % kProfiles);
      const std::int64_t length = (10 + (i * 7919) % 170) * 60'000LL;
      Json entry{{"p", id}, {"s", now - (kSessions - i) * 3 * 3'600'000LL - (i * 104729) % 3'600'000}, {"ms", length}};
      if (i % 4) entry["v"] = i % 3 ? "1.21.1" : "1.20.4";
      if (i % 5 == 0) entry["srv"] = "play" + std::to_string(i % 17) + ".example.org";
      sessions.push_back(std::move(entry));
    }
    tarvik::testing::write_file(config() / "playtime.json", tarvik::to_pretty(Json{{"sessions", sessions}}));
  }
  fs::path config() const { return dir.path() / "home" / "config"; }
  fs::path instances() const { return dir.path() / "home" / "instances"; }
};

Home& home() {
  static std::unique_ptr<Home> h = std::make_unique<Home>();
  return *h;
}

std::string read_whole(const fs::path& path) {
  std::string text;
  int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
  if (fd < 0) return text;
  char buf[65536];
  ssize_t r;
  while ((r = ::read(fd, buf, sizeof buf)) > 0) text.append(buf, static_cast<std::size_t>(r));
  ::close(fd);
  return text;
}

void BM_TarvikPlaytimeStats(benchmark::State& state) {
  Home& h = home();
  for (auto _ : state) {
    auto start = std::chrono::steady_clock::now();
    Json reply = tarvik::serve_local_request(h.handle, "GET", "/stats/playtime?days=0", std::nullopt);
    double secs = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    if (reply["status"] != 200 || reply["data"]["perProfile"].size() != static_cast<std::size_t>(kProfiles))
      state.SkipWithError("statistics failed");
    state.SetIterationTime(secs);
    tarvik::bench::record("tarvik /stats/playtime", secs);
  }
}

// The floor: parse the session log and every profile document.
void BM_FloorParseDocuments(benchmark::State& state) {
  Home& h = home();
  for (auto _ : state) {
    auto start = std::chrono::steady_clock::now();
    auto log = nlohmann::json::parse(read_whole(h.config() / "playtime.json"), nullptr, false);
    benchmark::DoNotOptimize(log);
    std::size_t profiles = 0;
    if (DIR* top = ::opendir(h.instances().c_str())) {
      while (dirent* e = ::readdir(top)) {
        if (e->d_name[0] == '.') continue;
        auto doc = nlohmann::json::parse(read_whole(h.instances() / e->d_name / "instance.json"), nullptr, false);
        benchmark::DoNotOptimize(doc);
        if (!doc.is_discarded()) ++profiles;
      }
      ::closedir(top);
    }
    double secs = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    if (log.is_discarded() || profiles != static_cast<std::size_t>(kProfiles)) state.SkipWithError("floor failed");
    state.SetIterationTime(secs);
    tarvik::bench::record("floor parse", secs);
  }
}

BENCHMARK(BM_TarvikPlaytimeStats)->UseManualTime()->Unit(benchmark::kMillisecond);
BENCHMARK(BM_FloorParseDocuments)->UseManualTime()->Unit(benchmark::kMillisecond);

}  // namespace

int main(int argc, char** argv) {
  return tarvik::bench::run_and_report(argc, argv,
                                       [] { tarvik::bench::print_pair("tarvik /stats/playtime", "floor parse"); });
}
