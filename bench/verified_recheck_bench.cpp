// Re-check of a complete, cached set of game files (4,000 / 12,000 / 40,000 files): Tarvik
// loads its verified-files cache and runs the file list on its workers, against the floor of
// one thread doing an lstat and a lookup in an already loaded table for every file.
//   bench_verified_recheck_bench --benchmark_repetitions=10 --benchmark_enable_random_interleaving=true
#include <benchmark/benchmark.h>
#include <sys/stat.h>

#include <map>
#include <memory>
#include <unordered_map>

#include "side_by_side.h"
#include "tarvik/backend/game/game_files.h"
#include "tarvik/digest.h"
#include "tarvik/testing/temp_dir.h"

namespace {

namespace fs = std::filesystem;
using tarvik::GameFileSpec;

struct FileSet {
  tarvik::testing::TempDir dir;
  std::vector<GameFileSpec> specs;
  std::unordered_map<std::string, tarvik::VerifiedFile> table;  // the floor's, loaded once

  explicit FileSet(int n) {
    for (int i = 0; i < n; ++i) {
      std::string body = "file " + std::to_string(i) + std::string(static_cast<std::size_t>(i % 200), 'x');
      std::string sha1 = tarvik::sha1_hex(body);
      fs::path path = dir / "objects" / sha1.substr(0, 2) / sha1;
      tarvik::testing::write_file(path, body);
      specs.push_back(GameFileSpec{body.size(), path, "https://resources.example.test/" + sha1, sha1});
    }
    // Seen two minutes later, every file is old enough to be remembered.
    tarvik::FakeClock later;
    later.set_wall(std::chrono::system_clock::now() + std::chrono::minutes(2));
    auto ctx = context(&later);
    if (!tarvik::download_game_file_list(*ctx, specs, tarvik::LaunchPhase::Assets).ok())
      throw std::runtime_error("first check failed");
    tarvik::save_verified_files_cache(*ctx);
    auto reloaded = context();
    reloaded->verified_loaded->for_each([&](std::string_view key, const tarvik::VerifiedFilesSnapshot::Entry& e) {
      table.emplace(std::string(key), tarvik::VerifiedFile{e.modified, e.size, std::string(e.sha1)});
    });
    if (table.size() != specs.size()) throw std::runtime_error("cache incomplete");
  }

  std::unique_ptr<tarvik::PrepContext> context(tarvik::Clock* clock = &tarvik::default_clock()) const {
    fs::create_directories(dir / "metadata");
    tarvik::PrepSettings s;
    s.hosts.file_download = "https://resources.example.test";
    s.clock = clock;
    return std::move(tarvik::load_verified_files_cache(dir / "metadata", nullptr, {}, s).value());
  }
};

FileSet& files(int n) {
  static std::map<int, std::unique_ptr<FileSet>> sets;
  auto& s = sets[n];
  if (!s) s = std::make_unique<FileSet>(n);
  return *s;
}

std::string label(const char* who, int n) { return std::string(who) + "/" + std::to_string(n); }

void BM_TarvikCachedRecheck(benchmark::State& state) {
  int n = static_cast<int>(state.range(0));
  FileSet& s = files(n);
  for (auto _ : state) {
    auto start = std::chrono::steady_clock::now();
    auto ctx = s.context();  // loads the cache file, as a launch does
    auto r = tarvik::download_game_file_list(*ctx, s.specs, tarvik::LaunchPhase::Assets);
    double secs = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    if (!r.ok()) state.SkipWithError(r.error().message.c_str());
    if (ctx->verified.lock()->changed) state.SkipWithError("files were hashed again");
    state.SetIterationTime(secs);
    tarvik::bench::record(label("tarvik re-check", n), secs);
  }
}

// The floor: one thread, one lstat and one lookup per file, the table already in memory.
void BM_FloorLstatAndLookup(benchmark::State& state) {
  int n = static_cast<int>(state.range(0));
  FileSet& s = files(n);
  for (auto _ : state) {
    auto start = std::chrono::steady_clock::now();
    std::size_t vouched = 0;
    for (const auto& spec : s.specs) {
      struct stat st {};
      if (::lstat(spec.path.c_str(), &st) != 0) continue;
      auto it = s.table.find(spec.path.native());
      if (it == s.table.end()) continue;
      tarvik::FileTimeNanos mtime = static_cast<tarvik::FileTimeNanos>(st.st_mtim.tv_sec) * 1'000'000'000u +
                                    static_cast<tarvik::FileTimeNanos>(st.st_mtim.tv_nsec);
      if (it->second.size == static_cast<std::uint64_t>(st.st_size) && it->second.modified == mtime &&
          it->second.sha1 == spec.sha1)
        ++vouched;
    }
    double secs = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    if (vouched != s.specs.size()) state.SkipWithError("floor lookup failed");
    state.SetIterationTime(secs);
    tarvik::bench::record(label("floor lstat+lookup", n), secs);
  }
}

BENCHMARK(BM_TarvikCachedRecheck)->Arg(4000)->Arg(12000)->Arg(40000)->UseManualTime()->Unit(benchmark::kMillisecond);
BENCHMARK(BM_FloorLstatAndLookup)->Arg(4000)->Arg(12000)->Arg(40000)->UseManualTime()->Unit(benchmark::kMillisecond);

}  // namespace

int main(int argc, char** argv) {
  return tarvik::bench::run_and_report(argc, argv, [] {
    for (int n : {4000, 12000, 40000})
      tarvik::bench::print_pair(label("tarvik re-check", n), label("floor lstat+lookup", n));
  });
}
