// GET /instances/{id}/packs through the request interface for a profile of 200 resource pack
// archives and 150 mod jars (files cached by the system after the first run), against its
// floor: a plain loop that opens every archive with libzip and reads its one entry.
// Target: under 150 ms.
//   bench_profile_packs_bench --benchmark_repetitions=5
#include <benchmark/benchmark.h>
#include <zip.h>

#include <filesystem>
#include <fstream>
#include <memory>
#include <string>

#include "tarvik/backend/backend.h"
#include "tarvik/json_io.h"
#include "tarvik/random.h"
#include "tarvik/testing/temp_dir.h"

namespace {

namespace fs = std::filesystem;
using tarvik::Json;

constexpr int kPacks = 200;
constexpr int kJars = 150;

void write_zip(const fs::path& path, const char* entry, const std::string& bytes) {
  int err = 0;
  zip_t* z = zip_open(path.c_str(), ZIP_CREATE | ZIP_TRUNCATE, &err);
  zip_source_t* src = zip_source_buffer(z, bytes.data(), bytes.size(), 0);
  zip_file_add(z, entry, src, ZIP_FL_ENC_UTF_8);
  // Some bulk beside the metadata, as real packs and jars carry.
  static const std::string filler(64 * 1024, 'f');
  zip_file_add(z, "assets/filler.bin", zip_source_buffer(z, filler.data(), filler.size(), 0), ZIP_FL_ENC_UTF_8);
  zip_close(z);
}

struct Profile {
  tarvik::testing::TempDir dir;
  tarvik::BackendHandle handle;
  std::string id = tarvik::random_uuid();
  fs::path folder;
  Profile() {
    handle = tarvik::start_backend_at(dir.path() / "home").value();
    folder = dir.path() / "home" / "instances" / id;
    fs::create_directories(folder / "resourcepacks");
    fs::create_directories(folder / "mods");
    std::ofstream(folder / "instance.json") << tarvik::to_compact(Json{{"id", id}, {"name", "Bench"}, {"mcVersion", "1.21.10"}});
    Json packs = Json::array({"vanilla"});
    for (int i = 0; i < kPacks; ++i) {
      const std::string name = "pack-" + std::to_string(i) + ".zip";
      write_zip(folder / "resourcepacks" / name, "pack.mcmeta",
                tarvik::to_compact(Json{{"pack", {{"min_format", 65}, {"max_format", 75}, {"description", name}}}}));
      if (i % 2 == 0) packs.push_back("file/" + name);
    }
    std::ofstream(folder / "options.txt") << "version:4556\nresourcePacks:" << tarvik::to_compact(packs) << "\n";
    for (int i = 0; i < kJars; ++i)
      write_zip(folder / "mods" / ("mod-" + std::to_string(i) + ".jar"), "fabric.mod.json",
                tarvik::to_compact(Json{{"schemaVersion", 1}, {"id", i == 7 ? "iris" : "mod" + std::to_string(i)},
                                        {"version", "1.0.0"}}));
  }
};

Profile& profile() {
  static Profile p;
  return p;
}

void BM_TarvikPackListing(benchmark::State& state) {
  Profile& p = profile();
  const std::string path = "/instances/" + p.id + "/packs";
  for (auto _ : state) {
    Json reply = tarvik::serve_local_request(p.handle, "GET", path, std::nullopt);
    if (reply["status"] != 200 || reply["data"]["resourcePacks"].size() != kPacks || !reply["data"]["iris"]["enabled"])
      state.SkipWithError("listing failed");
  }
}

// The floor: every archive opened and its one entry read, nothing judged.
void BM_FloorOpenEveryArchive(benchmark::State& state) {
  Profile& p = profile();
  for (auto _ : state) {
    std::size_t bytes = 0;
    for (const char* folder : {"resourcepacks", "mods"})
      for (const auto& e : fs::directory_iterator(p.folder / folder)) {
        int err = 0;
        zip_t* z = zip_open(e.path().c_str(), ZIP_RDONLY, &err);
        if (!z) continue;
        zip_file_t* f = zip_fopen_index(z, 0, 0);
        char buf[4096];
        if (f) {
          zip_int64_t n = zip_fread(f, buf, sizeof buf);
          bytes += n > 0 ? static_cast<std::size_t>(n) : 0;
          zip_fclose(f);
        }
        zip_discard(z);
      }
    benchmark::DoNotOptimize(bytes);
  }
}

BENCHMARK(BM_TarvikPackListing)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_FloorOpenEveryArchive)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
