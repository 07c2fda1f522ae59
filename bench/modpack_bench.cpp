// Modpack archives: the override files of a pack of 2,000 files (50 MiB) written into a fresh
// folder by the pack reader (with its path checks and SHA-1 digests) against `unzip -q` of the
// same archive, and a whole install of a 300-file pack from the loopback Modrinth fixture.
//   bench_modpack_bench --benchmark_repetitions=5 --benchmark_enable_random_interleaving=true
#include <benchmark/benchmark.h>
#include <zip.h>

#include <cstdlib>
#include <random>

#include "side_by_side.h"
#include "tarvik/backend/backend.h"
#include "tarvik/backend/modpacks/mrpack.h"
#include "tarvik/digest.h"
#include "tarvik/testing/fixture_server.h"
#include "tarvik/testing/temp_dir.h"

namespace {

namespace fs = std::filesystem;
using tarvik::Json;

constexpr int kOverrideFiles = 2'000;
constexpr std::size_t kOverrideBytes = 50 * 1024 * 1024 / kOverrideFiles;
constexpr int kContentFiles = 300;

const Json kIndexBase = {{"formatVersion", 1},
                         {"game", "minecraft"},
                         {"name", "Bench Pack"},
                         {"dependencies", {{"minecraft", "1.20.1"}, {"fabric-loader", "0.16.10"}}}};

// Half random, half repeated bytes: deflate has real work on both kinds.
std::string file_bytes(std::mt19937& rng, std::size_t size) {
  std::string s(size, 'x');
  for (std::size_t i = 0; i < size / 2; ++i) s[i] = static_cast<char>(rng());
  return s;
}

void write_pack(const fs::path& path, const Json& index, const std::vector<std::pair<std::string, std::string>>& files) {
  int err = 0;
  zip_t* z = zip_open(path.c_str(), ZIP_CREATE | ZIP_TRUNCATE, &err);
  const std::string index_text = tarvik::to_compact(index);
  zip_file_add(z, "modrinth.index.json", zip_source_buffer(z, index_text.data(), index_text.size(), 0), 0);
  for (const auto& [name, bytes] : files)
    zip_file_add(z, name.c_str(), zip_source_buffer(z, bytes.data(), bytes.size(), 0), 0);
  zip_close(z);
}

struct OverridePack {
  tarvik::testing::TempDir dir;
  fs::path pack = dir.path() / "big.mrpack";
  OverridePack() {
    std::mt19937 rng(7);
    std::vector<std::pair<std::string, std::string>> files;
    for (int i = 0; i < kOverrideFiles; ++i)
      files.emplace_back("overrides/config/part" + std::to_string(i / 100) + "/f" + std::to_string(i) + ".bin",
                         file_bytes(rng, kOverrideBytes));
    Json index = kIndexBase;
    index["files"] = Json::array();
    write_pack(pack, index, files);
  }
};

OverridePack& override_pack() {
  static OverridePack p;
  return p;
}

void BM_TarvikImport(benchmark::State& state) {
  OverridePack& p = override_pack();
  for (auto _ : state) {
    tarvik::testing::TempDir out;
    auto start = std::chrono::steady_clock::now();
    const std::size_t written = tarvik::bench::timed("tarvik import_mrpack", [&]() -> std::size_t {
      auto archive = tarvik::modpacks::open_pack_archive(p.pack);
      if (!archive || !tarvik::modpacks::read_mrpack_index(archive->get())) return 0;
      auto files = tarvik::modpacks::import_mrpack(archive->get(), out.path());
      return files ? files->size() : 0;
    });
    state.SetIterationTime(std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count());
    if (written != kOverrideFiles) state.SkipWithError("import failed");
  }
}

void BM_Unzip(benchmark::State& state) {
  OverridePack& p = override_pack();
  for (auto _ : state) {
    tarvik::testing::TempDir out;
    const std::string command = "unzip -q -o " + p.pack.string() + " -d " + out.path().string();
    auto start = std::chrono::steady_clock::now();
    const int rc = tarvik::bench::timed("unzip -q", [&] { return std::system(command.c_str()); });
    state.SetIterationTime(std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count());
    if (rc != 0) state.SkipWithError("unzip failed");
  }
}

// A 300-file pack served by the fixture, installed through POST /modpacks/file.
void BM_TarvikInstall300(benchmark::State& state) {
  ::setenv("TARVIK_MODRINTH_API_URL", "https://api.modrinth.test", 1);
  ::setenv("TARVIK_MODRINTH_FILE_HOST", "cdn.modrinth.test", 1);
  tarvik::testing::FixtureServer server;
  tarvik::testing::ScopedConnectionRoute route(server.route());
  tarvik::testing::TempDir dir;
  std::mt19937 rng(11);
  Json files = Json::array();
  for (int i = 0; i < kContentFiles; ++i) {
    const std::string bytes = file_bytes(rng, 16 * 1024);
    const std::string path = "/data/p" + std::to_string(i) + "/versions/v1/mod" + std::to_string(i) + ".jar";
    server.serve(path, bytes);
    files.push_back(Json{{"path", "mods/mod" + std::to_string(i) + ".jar"},
                         {"hashes", {{"sha1", tarvik::sha1_hex(bytes)}, {"sha512", tarvik::sha512_hex(bytes)}}},
                         {"downloads", Json::array({"https://cdn.modrinth.test" + path})},
                         {"fileSize", bytes.size()}});
  }
  Json index = kIndexBase;
  index["files"] = files;
  const fs::path pack = dir.path() / "install.mrpack";
  write_pack(pack, index, {{"overrides/config/a.json", "{}"}});
  auto backend = tarvik::start_backend_at(dir.path() / "home");
  if (!backend) {
    state.SkipWithError("backend did not start");
    return;
  }
  const std::string body = tarvik::to_compact(Json{{"path", pack.string()}});
  for (auto _ : state) {
    auto start = std::chrono::steady_clock::now();
    Json reply = tarvik::bench::timed("tarvik install of 300 files",
                                      [&] { return tarvik::serve_local_request(*backend, "POST", "/modpacks/file", body); });
    state.SetIterationTime(std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count());
    if (reply["status"] != 200) state.SkipWithError("install failed");
  }
}

BENCHMARK(BM_TarvikImport)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(5);
BENCHMARK(BM_Unzip)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(5);
BENCHMARK(BM_TarvikInstall300)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(3);

}  // namespace

int main(int argc, char** argv) {
  return tarvik::bench::run_and_report(argc, argv, [] {
    tarvik::bench::print_pair("tarvik import_mrpack", "unzip -q");
    tarvik::bench::print_single("tarvik install of 300 files");
  });
}
