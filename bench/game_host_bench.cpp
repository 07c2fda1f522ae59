// Start-up cost of the game host: from starting `tarvik-game` to the first line the game's
// main prints, against starting the JDK's own `java` launcher on the same class.
//
// Needs the game host built next to this program (build/game-host/tarvik-game, or the path in
// TARVIK_GAME_HOST) and an installed JDK (JAVA_HOME, javac on PATH or /usr/lib/jvm/default-java).
#include <benchmark/benchmark.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <map>
#include <optional>
#include <string>
#include <vector>

#include "tarvik/platform/process.h"
#include "tarvik/testing/temp_dir.h"

namespace {

namespace fs = std::filesystem;

struct Setup {
  fs::path host;
  fs::path jdk;
  std::unique_ptr<tarvik::testing::TempDir> classes;
  std::string error;
};

std::optional<fs::path> find_jdk() {
  std::vector<fs::path> candidates;
  if (const char* home = std::getenv("JAVA_HOME"); home && *home) candidates.emplace_back(home);
  std::error_code ec;
  for (const char* dir : {"/usr/bin", "/usr/local/bin"}) {
    fs::path javac = fs::canonical(fs::path(dir) / "javac", ec);
    if (!ec) candidates.push_back(javac.parent_path().parent_path());
  }
  candidates.emplace_back("/usr/lib/jvm/default-java");
  for (const auto& c : candidates) {
    fs::path real = fs::canonical(c, ec);
    if (!ec && fs::exists(real / "bin" / "javac") && fs::exists(real / "lib" / "server" / "libjvm.so")) return real;
  }
  return std::nullopt;
}

int run_to_end(const fs::path& program, std::vector<std::string> args) {
  tarvik::ChildCommand cmd;
  cmd.program = program;
  cmd.arguments = std::move(args);
  cmd.stdin_mode = tarvik::ChildStream::Null;
  auto child = tarvik::spawn_child(cmd);
  if (!child) return -1;
  auto code = tarvik::reap_child(child->pid);
  return code ? *code : -1;
}

Setup& setup() {
  static Setup s = [] {
    Setup out;
    if (const char* h = std::getenv("TARVIK_GAME_HOST"); h && *h) {
      out.host = h;
    } else {
      std::error_code ec;
      out.host = fs::read_symlink("/proc/self/exe", ec).parent_path().parent_path() / "game-host" / "tarvik-game";
    }
    if (!fs::exists(out.host)) {
      out.error = "tarvik-game not found at " + out.host.string() + " (build it or set TARVIK_GAME_HOST)";
      return out;
    }
    auto jdk = find_jdk();
    if (!jdk) {
      out.error = "no JDK installed";
      return out;
    }
    out.jdk = *jdk;
    out.classes = std::make_unique<tarvik::testing::TempDir>();
    tarvik::testing::write_file(out.classes->path() / "Hello.java",
                                "public class Hello { public static void main(String[] a) {"
                                " System.out.println(\"hello\"); } }\n");
    if (run_to_end(out.jdk / "bin" / "javac",
                   {"-d", out.classes->path().string(), (out.classes->path() / "Hello.java").string()}) != 0)
      out.error = "javac failed";
    return out;
  }();
  return s;
}

// Starts the program and returns the seconds until its first output line arrives.
double time_to_first_line(const fs::path& program, const std::vector<std::string>& args) {
  tarvik::ChildCommand cmd;
  cmd.program = program;
  cmd.arguments = args;
  cmd.stdin_mode = tarvik::ChildStream::Null;
  cmd.stdout_mode = tarvik::ChildStream::Pipe;
  auto start = std::chrono::steady_clock::now();
  auto child = tarvik::spawn_child(cmd);
  if (!child) return -1;
  char c;
  while (::read(child->stdout_pipe.get(), &c, 1) == 1 && c != '\n') {
  }
  double seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
  (void)tarvik::reap_child(child->pid);
  return seconds;
}

std::map<std::string, std::vector<double>> g_samples;

void measure(benchmark::State& state, const std::string& name, bool host) {
  Setup& s = setup();
  if (!s.error.empty()) {
    state.SkipWithError(s.error.c_str());
    return;
  }
  const std::string cp = s.classes->path().string();
  for (auto _ : state) {
    double t = host ? time_to_first_line(s.host, {"--jvm", (s.jdk / "lib" / "server" / "libjvm.so").string(),
                                                  "-cp", cp, "-Xshare:auto", "Hello"})
                    : time_to_first_line(s.jdk / "bin" / "java", {"-cp", cp, "-Xshare:auto", "Hello"});
    if (t < 0) {
      state.SkipWithError("start failed");
      return;
    }
    state.SetIterationTime(t);
    g_samples[name].push_back(t);
  }
}

void BM_GameHostToFirstLine(benchmark::State& state) { measure(state, "host", true); }
void BM_JavaLauncherToFirstLine(benchmark::State& state) { measure(state, "java", false); }

// Run with --benchmark_enable_random_interleaving=true so that both see the same machine state.
BENCHMARK(BM_GameHostToFirstLine)->UseManualTime()->Iterations(10)->Repetitions(5)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_JavaLauncherToFirstLine)->UseManualTime()->Iterations(10)->Repetitions(5)->Unit(benchmark::kMillisecond);

double median(std::vector<double> v) {
  std::sort(v.begin(), v.end());
  return v.empty() ? 0 : v[v.size() / 2];
}

}  // namespace

int main(int argc, char** argv) {
  benchmark::Initialize(&argc, argv);
  benchmark::RunSpecifiedBenchmarks();
  benchmark::Shutdown();
  double host = median(g_samples["host"]), java = median(g_samples["java"]);
  if (host > 0 && java > 0)
    std::printf("median to first line: tarvik-game %.1f ms, java %.1f ms, ratio host/java %.3f\n", host * 1e3,
                java * 1e3, host / java);
  return 0;
}
