// Launch phase "client" when the profile already holds its 16 MiB bundle jar: the manifest is
// loaded, the jar hashed in place and the folder checked for other copies. Against the floor of
// hashing the same file with the system's sha256sum program in the same run.
#include <benchmark/benchmark.h>
#include <fcntl.h>
#include <spawn.h>
#include <sys/wait.h>

#include <cstdlib>
#include <iostream>
#include <random>

#include "../launcher/backend/tests/prepare/prepare_fixture.h"
#include "tarvik/backend/bundle/bundle_placement.h"

extern char** environ;

namespace {

namespace fs = std::filesystem;
using namespace tarvik;

struct PlacedJar {
  testing::TempDir dir;
  fs::path jar;
  bool ok = false;
  PlacedJar() {
    std::string payload(16 * 1024 * 1024, '\0');
    std::mt19937_64 random(18);
    for (auto& c : payload) c = static_cast<char>(random());
    std::string bytes = prepare_testing::make_zip(
        {{"fabric.mod.json", to_compact(Json{{"id", "tarvik"}, {"version", "1.0.0"}})}, {"payload.bin", payload}});
    std::string sha = sha256_hex(bytes);
    std::string name = "tarvik-1.0.0+mc1.8.9-" + sha.substr(0, 12) + ".jar";
    Json manifest{{"format", 2},
                  {"client", "1.0.0"},
                  {"versions", {{"1.8.9", {{"filename", name}, {"sha256", sha}, {"bytes", bytes.size()}}}}}};
    testing::write_file(dir / "manifest.json", to_compact(manifest));
    fs::create_directories(dir / "profile" / "mods");
    jar = dir / "profile" / "mods" / name;
    testing::write_file(jar, bytes);
    ::setenv("TARVIK_CLIENT_BASE", "http://127.0.0.1:9/", 1);
    ::setenv("TARVIK_CLIENT_MANIFEST", (dir / "manifest.json").c_str(), 1);
    ::setenv("TARVIK_CLIENT_BUNDLE", (dir / "shipped").c_str(), 1);
    ok = bundle::prepare_client_bundle(dir / "home", dir / "profile", "1.8.9", {}).ok();
  }
};

PlacedJar& placed() {
  static PlacedJar p;
  return p;
}

void BM_PrepareClientBundleInPlace16MiB(benchmark::State& state) {
  auto& p = placed();
  if (!p.ok) {
    state.SkipWithError("setup failed");
    return;
  }
  for (auto _ : state) {
    bool calls = false;
    auto r = bundle::prepare_client_bundle(p.dir / "home", p.dir / "profile", "1.8.9", [&](auto, auto) {
      calls = true;
      return true;
    });
    if (!r || calls) state.SkipWithError("the jar was not accepted in place");
  }
  state.SetBytesProcessed(state.iterations() * static_cast<std::int64_t>(fs::file_size(p.jar)));
}
BENCHMARK(BM_PrepareClientBundleInPlace16MiB)->Unit(benchmark::kMillisecond)->UseRealTime();

// The floor: the system's own program hashing the same file (process start included).
void BM_Sha256sumSameFile(benchmark::State& state) {
  auto& p = placed();
  std::string path = p.jar.string();
  for (auto _ : state) {
    pid_t pid = 0;
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_addopen(&actions, 1, "/dev/null", O_WRONLY, 0);
    char* argv[] = {const_cast<char*>("sha256sum"), path.data(), nullptr};
    int rc = posix_spawnp(&pid, "sha256sum", &actions, nullptr, argv, environ);
    posix_spawn_file_actions_destroy(&actions);
    int status = 0;
    if (rc != 0 || ::waitpid(pid, &status, 0) != pid || !WIFEXITED(status) || WEXITSTATUS(status) != 0)
      state.SkipWithError("sha256sum failed");
  }
  state.SetBytesProcessed(state.iterations() * static_cast<std::int64_t>(fs::file_size(p.jar)));
}
BENCHMARK(BM_Sha256sumSameFile)->Unit(benchmark::kMillisecond)->UseRealTime();

}  // namespace

BENCHMARK_MAIN();
