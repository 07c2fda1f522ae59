// Cold start of the launcher window against its peer (a plain Qt window of one colour), both
// under one Xvfb display: from spawning the program to its first frame on the screen, seen
// alike for both as the X server's pixel at the window's centre leaving the white root
// background. Every round starts from a fresh home folder (the file cache stays warm).
//   bench_launcher_start_bench --benchmark_repetitions=20 --benchmark_enable_random_interleaving=true
// With TARVIK_BENCH_MARKS naming a file, the last launcher round's start-up marks are copied there.
#include <benchmark/benchmark.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <thread>

#include "side_by_side.h"
#include "tarvik/testing/temp_dir.h"
#include "tarvik/testing/x_display.h"

namespace {

namespace fs = std::filesystem;
using Steady = std::chrono::steady_clock;

constexpr std::uint32_t kRoot = 0xFFFFFF;

tarvik::testing::VirtualXServer& display() {
  static tarvik::testing::VirtualXServer x("1280x800x24");
  return x;
}

// The environment of this process without display and renderer settings, plus `extra`.
std::vector<std::string> environment(const std::vector<std::string>& extra) {
  std::vector<std::string> out;
  for (char** e = environ; *e != nullptr; ++e) {
    std::string v = *e;
    bool drop = false;
    for (const char* name : {"DISPLAY=", "WAYLAND_DISPLAY=", "QT_QPA_PLATFORM=", "TARVIK_RENDERER=",
                             "TARVIK_GPU_BACKEND=", "HOME=", "XDG_RUNTIME_DIR=", "TARVIK_STARTUP_LOG="})
      drop = drop || v.starts_with(name);
    if (!drop) out.push_back(std::move(v));
  }
  out.insert(out.end(), extra.begin(), extra.end());
  return out;
}

// One start: the time from spawning until the screen's centre shows the window.
double start_once(const std::string& program, std::vector<std::string> extra, const std::string& marks_copy = {}) {
  auto& x = display();
  tarvik::testing::TempDir dir;
  fs::create_directories(dir / "home");
  fs::create_directories(dir / "run");
  fs::permissions(dir / "run", fs::perms::owner_all);
  extra.insert(extra.end(), {"DISPLAY=" + x.name(), "QT_QPA_PLATFORM=xcb", "HOME=" + (dir / "home").string(),
                             "XDG_RUNTIME_DIR=" + (dir / "run").string(),
                             "TARVIK_STARTUP_LOG=" + (dir / "startup.log").string()});
  std::vector<std::string> env = environment(extra);
  std::vector<std::string> args{program};
  std::vector<char*> a{args[0].data(), nullptr}, e;
  for (auto& s : env) e.push_back(s.data());
  e.push_back(nullptr);
  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  posix_spawn_file_actions_addopen(&actions, 1, "/dev/null", O_WRONLY, 0);
  posix_spawn_file_actions_addopen(&actions, 2, "/dev/null", O_WRONLY, 0);

  while (x.pixel_at(640, 400) != kRoot) std::this_thread::sleep_for(std::chrono::milliseconds(5));
  const auto start = Steady::now();
  pid_t pid = -1;
  if (::posix_spawn(&pid, a[0], &actions, nullptr, a.data(), e.data()) != 0) throw std::runtime_error("spawn");
  posix_spawn_file_actions_destroy(&actions);
  const auto limit = start + std::chrono::seconds(30);
  while (x.pixel_at(640, 400) == kRoot && Steady::now() < limit) {
  }
  const double seconds = std::chrono::duration<double>(Steady::now() - start).count();
  ::kill(pid, SIGKILL);
  ::waitpid(pid, nullptr, 0);
  if (!marks_copy.empty() && fs::exists(dir / "startup.log"))
    fs::copy_file(dir / "startup.log", marks_copy, fs::copy_options::overwrite_existing);
  return seconds;
}

#if defined(TARVIK_PROGRAM) && defined(TARVIK_START_PEER)

void BM_LauncherStart(benchmark::State& state) {
  const bool software = state.range(0) == 1;
  const char* marks = std::getenv("TARVIK_BENCH_MARKS");
  const std::string label = software ? "tarvik, TARVIK_RENDERER=software" : "tarvik, default renderer";
  for (auto _ : state) {
    double s = start_once(TARVIK_PROGRAM, software ? std::vector<std::string>{"TARVIK_RENDERER=software"}
                                                   : std::vector<std::string>{},
                          marks != nullptr && !software ? marks : "");
    state.SetIterationTime(s);
    tarvik::bench::record(label, s);
  }
}

void BM_PeerWindow(benchmark::State& state) {
  for (auto _ : state) {
    double s = start_once(TARVIK_START_PEER, {});
    state.SetIterationTime(s);
    tarvik::bench::record("peer Qt window", s);
  }
}

BENCHMARK(BM_LauncherStart)->ArgName("software")->Arg(0)->Arg(1)->Iterations(1)->UseManualTime()->Unit(benchmark::kMillisecond);
BENCHMARK(BM_PeerWindow)->Iterations(1)->UseManualTime()->Unit(benchmark::kMillisecond);

#endif

}  // namespace

int main(int argc, char** argv) {
  return tarvik::bench::run_and_report(argc, argv, [] {
    tarvik::bench::print_pair("tarvik, default renderer", "peer Qt window");
    tarvik::bench::print_pair("tarvik, TARVIK_RENDERER=software", "peer Qt window");
  });
}
