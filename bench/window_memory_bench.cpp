// Peak memory of an idle toolkit window (the demo, until the launcher window exists) against
// an empty Qt window of the renderer kind the window chose, side by side under one Xvfb
// display. Each round starts the program, leaves it idle, ends it and takes its peak
// resident size from wait4. The default renderer choice is paired by what the window logged
// (the raster renderer when it passed over a software OpenGL, else OpenGL); the explicit
// choices are paired with their own kind.
//   bench_window_memory_bench --benchmark_repetitions=5 --benchmark_enable_random_interleaving=true
#include <benchmark/benchmark.h>
#include <fcntl.h>
#include <signal.h>
#include <spawn.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstring>
#include <optional>
#include <stdexcept>
#include <thread>

#include "side_by_side.h"
#include "tarvik/testing/temp_dir.h"

extern char** environ;

namespace {

constexpr auto kIdle = std::chrono::milliseconds(2500);

std::vector<char*> c_strings(std::vector<std::string>& v) {
  std::vector<char*> out;
  for (auto& s : v) out.push_back(s.data());
  out.push_back(nullptr);
  return out;
}

// The environment of this process without the display and renderer settings, plus `extra`.
std::vector<std::string> environment(const std::vector<std::string>& extra) {
  std::vector<std::string> out;
  for (char** e = environ; *e != nullptr; ++e) {
    std::string v = *e;
    bool drop = false;
    for (const char* name : {"DISPLAY=", "WAYLAND_DISPLAY=", "QT_QPA_PLATFORM=", "TARVIK_RENDERER=", "TARVIK_GPU_BACKEND="})
      drop = drop || v.starts_with(name);
    if (!drop) out.push_back(std::move(v));
  }
  out.insert(out.end(), extra.begin(), extra.end());
  return out;
}

pid_t spawn(std::vector<std::string> argv, std::vector<std::string> env, int out_fd) {
  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  if (out_fd >= 0) {
    posix_spawn_file_actions_adddup2(&actions, out_fd, 1);
    posix_spawn_file_actions_adddup2(&actions, out_fd, 2);
  }
  auto args = c_strings(argv);
  auto envp = c_strings(env);
  pid_t pid = -1;
  int rc = ::posix_spawn(&pid, args[0], &actions, nullptr, args.data(), envp.data());
  posix_spawn_file_actions_destroy(&actions);
  if (rc != 0) throw std::runtime_error("could not start " + argv[0]);
  return pid;
}

// One Xvfb server for the whole run, on the first free display number.
struct VirtualDisplay {
  pid_t pid = -1;
  std::string name;
  VirtualDisplay() {
    int fds[2];
    if (::pipe(fds) != 0) throw std::runtime_error("pipe");
    pid = spawn({"/usr/bin/Xvfb", "-displayfd", std::to_string(fds[1]), "-screen", "0", "1280x800x24", "-nolisten",
                 "tcp"},
                environment({}), -1);
    ::close(fds[1]);
    char buf[32] = {};
    ssize_t n = ::read(fds[0], buf, sizeof buf - 1);
    ::close(fds[0]);
    if (n <= 0) throw std::runtime_error("Xvfb did not start");
    name = ":" + std::string(buf, static_cast<std::size_t>(n));
    while (!name.empty() && (name.back() == '\n' || name.back() == ' ')) name.pop_back();
  }
  ~VirtualDisplay() {
    ::kill(pid, SIGTERM);
    ::waitpid(pid, nullptr, 0);
  }
};

VirtualDisplay& display() {
  static VirtualDisplay d;
  return d;
}

struct IdleRun {
  double peak_bytes = 0;
  std::string output;
};

// Starts the program on the display, leaves it idle, ends it and reads its peak size.
IdleRun run_idle(std::vector<std::string> argv, std::vector<std::string> extra_env) {
  tarvik::testing::TempDir dir;
  const std::string log = (dir / "output.txt").string();
  int out = ::open(log.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
  extra_env.push_back("DISPLAY=" + display().name);
  extra_env.push_back("QT_QPA_PLATFORM=xcb");
  extra_env.push_back("XDG_RUNTIME_DIR=" + dir.path().string());
  pid_t pid = spawn(std::move(argv), environment(extra_env), out);
  ::close(out);
  std::this_thread::sleep_for(kIdle);
  ::kill(pid, SIGTERM);
  int status = 0;
  rusage usage{};
  ::wait4(pid, &status, 0, &usage);
  IdleRun r;
  r.peak_bytes = static_cast<double>(usage.ru_maxrss) * 1024;
  r.output = tarvik::testing::read_file(log);
  return r;
}

void report(benchmark::State& state, const std::string& label, const IdleRun& r) {
  state.SetIterationTime(std::chrono::duration<double>(kIdle).count());
  state.counters["peak_MB"] = r.peak_bytes / 1e6;
  tarvik::bench::record(label, r.peak_bytes);
}

#if defined(TARVIK_UI_DEMO) && defined(TARVIK_EMPTY_WINDOW)

void BM_DemoWindowDefaultChoice(benchmark::State& state) {
  for (auto _ : state) {
    IdleRun r = run_idle({TARVIK_UI_DEMO}, {});
    const bool raster = r.output.find("use the raster renderer") != std::string::npos;
    report(state, raster ? "demo, default choice (raster)" : "demo, default choice (opengl)", r);
    state.SetLabel(raster ? "took raster" : "took opengl");
  }
}

void BM_DemoWindowNamed(benchmark::State& state) {
  const bool gpu = state.range(0) == 1;
  for (auto _ : state) {
    IdleRun r = run_idle({TARVIK_UI_DEMO}, {gpu ? "TARVIK_RENDERER=gpu" : "TARVIK_RENDERER=software"});
    report(state, gpu ? "demo, TARVIK_RENDERER=gpu" : "demo, TARVIK_RENDERER=software", r);
  }
}

void BM_EmptyQtWindow(benchmark::State& state) {
  const bool gpu = state.range(0) == 1;
  for (auto _ : state) {
    IdleRun r = run_idle({TARVIK_EMPTY_WINDOW, gpu ? "opengl" : "raster"}, {});
    report(state, gpu ? "empty Qt window (opengl)" : "empty Qt window (raster)", r);
  }
}

BENCHMARK(BM_DemoWindowDefaultChoice)->Iterations(1)->UseManualTime()->Unit(benchmark::kMillisecond);
BENCHMARK(BM_DemoWindowNamed)->ArgName("gpu")->Arg(0)->Arg(1)->Iterations(1)->UseManualTime()->Unit(benchmark::kMillisecond);
BENCHMARK(BM_EmptyQtWindow)->ArgName("opengl")->Arg(0)->Arg(1)->Iterations(1)->UseManualTime()->Unit(benchmark::kMillisecond);

#endif

}  // namespace

int main(int argc, char** argv) {
  return tarvik::bench::run_and_report(argc, argv, [] {
    using tarvik::bench::print_pair;
    print_pair("demo, default choice (raster)", "empty Qt window (raster)", "MB", 1e-6);
    print_pair("demo, default choice (opengl)", "empty Qt window (opengl)", "MB", 1e-6);
    print_pair("demo, TARVIK_RENDERER=software", "empty Qt window (raster)", "MB", 1e-6);
    print_pair("demo, TARVIK_RENDERER=gpu", "empty Qt window (opengl)", "MB", 1e-6);
  });
}
