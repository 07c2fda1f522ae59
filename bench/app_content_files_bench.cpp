// The installed-content listing and the content digests of one profile with 300 mod jars of
// 400 entries each. The listing, uncached (every jar touched before each round) and cached,
// runs against the libzip wrapper reading the same two entries of every jar (fabric.mod.json
// and its icon) with the same JSON parse and Base64 text; the digests run against `sha1sum`
// over the same files.
//   bench_app_content_files_bench --benchmark_repetitions=10 --benchmark_enable_random_interleaving=true
#include <benchmark/benchmark.h>
#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>

#include <cstdio>
#include <cstdlib>

#include "jobs/content_jobs.h"
#include "side_by_side.h"
#include "tarvik/backend/prepare/zip_archive.h"
#include "tarvik/base64.h"
#include "tarvik/json_io.h"
#include "tarvik/testing/temp_dir.h"
#include "tarvik/testing/zip_bytes.h"

namespace {

namespace fs = std::filesystem;
using tarvik::Json;

constexpr int kJars = 300;
constexpr int kEntries = 400;

struct Profile {
  tarvik::testing::TempDir dir;
  fs::path profile = dir.path() / "profile";
  Profile() {
    for (int j = 0; j < kJars; ++j) {
      tarvik::testing::ZipSpec spec;
      spec.entries.emplace_back("fabric.mod.json", R"({"schemaVersion":1,"id":"mod)" + std::to_string(j) +
                                                       R"(","name":"Mod )" + std::to_string(j) +
                                                       R"(","version":"1.0.0","authors":["Ann"],"icon":"icon.png"})");
      spec.entries.emplace_back("icon.png", std::string(1024, static_cast<char>('a' + j % 26)));
      for (int e = 2; e < kEntries; ++e) {
        std::string body = "class body " + std::to_string(e);
        body.resize(600, static_cast<char>('0' + e % 10));
        spec.entries.emplace_back("com/example/mod" + std::to_string(j) + "/C" + std::to_string(e) + ".class", body);
      }
      tarvik::testing::write_zip(profile / "mods" / ("mod" + std::to_string(j) + ".jar"), spec);
    }
  }
  void touch_all(long round) {
    const struct ::timespec times[2] = {{1'600'000'000 + round, 0}, {1'600'000'000 + round, 0}};
    for (int j = 0; j < kJars; ++j)
      ::utimensat(AT_FDCWD, (profile / "mods" / ("mod" + std::to_string(j) + ".jar")).c_str(), times, 0);
  }
};

Profile& profile() {
  static Profile p;
  return p;
}

std::optional<std::string> zip_entry(zip_t* zip, const char* name) {
  zip_int64_t index = zip_name_locate(zip, name, 0);
  if (index < 0) return std::nullopt;
  return tarvik::read_zip_entry(zip, static_cast<std::uint64_t>(index), 4 * 1024 * 1024);
}

// The peer: the same folder walk, with libzip reading fabric.mod.json and the icon of each jar.
std::size_t libzip_listing(const fs::path& mods) {
  std::size_t rows = 0;
  DIR* d = ::opendir(mods.c_str());
  while (dirent* e = ::readdir(d)) {
    if (e->d_name[0] == '.') continue;
    tarvik::ZipArchive zip = tarvik::open_zip_archive(tarvik::UniqueFd(::open((mods / e->d_name).c_str(), O_RDONLY)));
    if (!zip) continue;
    auto text = zip_entry(zip.get(), "fabric.mod.json");
    if (!text) continue;
    auto doc = tarvik::parse_json(*text);
    if (!doc) continue;
    Json row = {{"title", (*doc)["name"]}, {"version", (*doc)["version"]}};
    if (auto icon = zip_entry(zip.get(), (*doc)["icon"].get<std::string>().c_str()))
      row["icon"] = "data:image/png;base64," + tarvik::base64_encode(*icon);
    benchmark::DoNotOptimize(row);
    ++rows;
  }
  ::closedir(d);
  return rows;
}

void BM_TarvikListingUncached(benchmark::State& state) {
  Profile& p = profile();
  static long round = 0;  // a new time in every round of every repetition: never a cache hit
  for (auto _ : state) {
    p.touch_all(++round);
    auto start = std::chrono::steady_clock::now();
    Json rows = tarvik::bench::timed("tarvik listing, uncached", [&] { return tarvik::app::list_content_files(p.profile); });
    state.SetIterationTime(std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count());
    if (rows.size() != kJars || rows[0]["icon"] == "") state.SkipWithError("listing failed");
  }
}

void BM_TarvikListingCached(benchmark::State& state) {
  Profile& p = profile();
  (void)tarvik::app::list_content_files(p.profile);
  for (auto _ : state) {
    auto start = std::chrono::steady_clock::now();
    Json rows = tarvik::bench::timed("tarvik listing, cached", [&] { return tarvik::app::list_content_files(p.profile); });
    state.SetIterationTime(std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count());
    if (rows.size() != kJars) state.SkipWithError("listing failed");
  }
}

void BM_LibzipListing(benchmark::State& state) {
  Profile& p = profile();
  for (auto _ : state) {
    auto start = std::chrono::steady_clock::now();
    std::size_t rows = tarvik::bench::timed("libzip listing", [&] { return libzip_listing(p.profile / "mods"); });
    state.SetIterationTime(std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count());
    if (rows != kJars) state.SkipWithError("peer listing failed");
  }
}

void BM_TarvikDigests(benchmark::State& state) {
  Profile& p = profile();
  for (auto _ : state) {
    tarvik::app::ContentHashCache cache;
    auto start = std::chrono::steady_clock::now();
    auto hashes = tarvik::bench::timed("tarvik digests", [&] { return tarvik::app::hash_profile_content(p.profile, cache); });
    state.SetIterationTime(std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count());
    if (hashes.size() != kJars) state.SkipWithError("digests failed");
  }
}

void BM_Sha1sum(benchmark::State& state) {
  Profile& p = profile();
  const std::string command = "sha1sum " + (p.profile / "mods").string() + "/*.jar > /dev/null";
  for (auto _ : state) {
    auto start = std::chrono::steady_clock::now();
    int rc = tarvik::bench::timed("sha1sum", [&] { return std::system(command.c_str()); });
    state.SetIterationTime(std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count());
    if (rc != 0) state.SkipWithError("sha1sum failed");
  }
}

BENCHMARK(BM_TarvikListingUncached)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(10);
BENCHMARK(BM_LibzipListing)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(10);
BENCHMARK(BM_TarvikListingCached)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(10);
BENCHMARK(BM_TarvikDigests)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(10);
BENCHMARK(BM_Sha1sum)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(10);

}  // namespace

int main(int argc, char** argv) {
  return tarvik::bench::run_and_report(argc, argv, [] {
    tarvik::bench::print_pair("tarvik listing, uncached", "libzip listing");
    tarvik::bench::print_single("tarvik listing, cached");
    tarvik::bench::print_pair("tarvik digests", "sha1sum");
  });
}
