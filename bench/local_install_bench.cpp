// Installing a dropped 200 MiB resource pack into a profile (kind test, streamed copy into a
// temporary file, flush, placement) against `cp` followed by `sync` of the copy, on the same
// disk in the same run.
//   bench_local_install_bench --benchmark_repetitions=5 --benchmark_enable_random_interleaving=true
#include <benchmark/benchmark.h>

#include <cstdlib>

#include "side_by_side.h"
#include "tarvik/backend/backend.h"
#include "tarvik/backend/content/local_install.h"
#include "tarvik/json_io.h"
#include "tarvik/random.h"
#include "tarvik/testing/temp_dir.h"
#include "tarvik/testing/zip_bytes.h"

namespace {

namespace fs = std::filesystem;
using tarvik::Json;

constexpr std::size_t kPackBytes = 200u * 1024 * 1024;

struct Setup {
  tarvik::testing::TempDir dir;
  tarvik::BackendHandle handle;
  std::string id = "00000000-0000-4000-8000-000000000036";
  fs::path pack = dir.path() / "drops" / "big.zip";
  Setup() {
    handle = tarvik::start_backend_at(dir.path() / "home").value();
    tarvik::testing::write_file(dir.path() / "home" / "instances" / id / "instance.json",
                                tarvik::to_compact(Json{{"id", id}, {"name", "B"}, {"mcVersion", "1.21.1"}}));
    tarvik::testing::ZipSpec spec;
    spec.entries.emplace_back("pack.mcmeta", R"({"pack":{"pack_format":34}})");
    // Stored random bytes: the archive is as large on disk as its content.
    for (int i = 0; i < 200; ++i) {
      auto bytes = tarvik::random_bytes(1024 * 1024).value();
      spec.entries.emplace_back("assets/x/" + std::to_string(i), std::string(bytes.begin(), bytes.end()), 0);
    }
    tarvik::testing::write_zip(pack, spec);
  }
  fs::path packs() const { return dir.path() / "home" / "instances" / id / "resourcepacks"; }
};

Setup& setup() {
  static Setup s;
  return s;
}

void BM_InstallFile(benchmark::State& state) {
  Setup& s = setup();
  for (auto _ : state) {
    fs::remove_all(s.packs());
    auto r = tarvik::bench::timed("install-file", [&] {
      return tarvik::content::install_local_file(*s.handle.state, s.id, Json{{"path", s.pack.string()}});
    });
    if (!r || (*r)["bytes"] < kPackBytes) state.SkipWithError("install failed");
  }
}
BENCHMARK(BM_InstallFile)->Unit(benchmark::kMillisecond)->Iterations(1);

void BM_CopyAndSync(benchmark::State& state) {
  Setup& s = setup();
  const fs::path to = s.dir.path() / "cp-target.zip";
  const std::string command = "cp '" + s.pack.string() + "' '" + to.string() + "' && sync '" + to.string() + "'";
  for (auto _ : state) {
    fs::remove(to);
    int rc = tarvik::bench::timed("cp+sync", [&] { return std::system(command.c_str()); });
    if (rc != 0) state.SkipWithError("cp failed");
  }
}
BENCHMARK(BM_CopyAndSync)->Unit(benchmark::kMillisecond)->Iterations(1);

}  // namespace

int main(int argc, char** argv) {
  return tarvik::bench::run_and_report(argc, argv, [] { tarvik::bench::print_pair("install-file", "cp+sync"); });
}
