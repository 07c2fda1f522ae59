// A whole game start of a prepared profile (4,000 assets, every file already in place): from
// POST /launch to the game's first output line, against starting the same JVM options, class
// path and arguments by hand with `java`, in the same run, interleaved.
//
// Needs the game host built next to this program (build/game-host/tarvik-game, or the path in
// TARVIK_GAME_HOST) and an installed JDK. Run with --benchmark_enable_random_interleaving=true.
#include <benchmark/benchmark.h>
#include <unistd.h>

#include <thread>

#include "../launcher/backend/tests/launch/launch_mirror.h"
#include "side_by_side.h"
#include "tarvik/backend/backend.h"
#include "tarvik/backend/backend_state.h"
#include "tarvik/backend/launch/live_log.h"
#include "tarvik/platform/process.h"

namespace {

namespace fs = std::filesystem;
using namespace tarvik;

constexpr const char* kProfileId = "00000000-0000-4000-8000-000000000025";

int run_to_end(const fs::path& program, std::vector<std::string> args) {
  ChildCommand cmd;
  cmd.program = program;
  cmd.arguments = std::move(args);
  cmd.stdin_mode = ChildStream::Null;
  auto child = spawn_child(cmd);
  if (!child) return -1;
  auto code = reap_child(child->pid);
  return code ? *code : -1;
}

std::string tiny_game_jar(const fs::path& jdk) {
  testing::TempDir dir;
  const fs::path source = dir / "net/minecraft/client/main/Main.java";
  fs::create_directories(source.parent_path());
  testing::write_file(source,
                      "package net.minecraft.client.main;\npublic class Main { public static void main(String[] a) {"
                      " System.out.println(\"first line\"); } }\n");
  if (run_to_end(jdk / "bin" / "javac", {"-d", dir.path().string(), source.string()}) != 0) return {};
  return prepare_testing::make_zip(
      {{"net/minecraft/client/main/Main.class", testing::read_file(dir / "net/minecraft/client/main/Main.class")}});
}

struct Setup {
  std::unique_ptr<testing::LaunchMirror> mirror;
  BackendHandle backend;
  LaunchRunEnvironment env;
  fs::path java;
  std::vector<std::string> by_hand;  // the same command started with java
  std::optional<PreparedLaunch> kept;   // its run folder stays while the benchmark runs
  std::string error;
};

std::size_t slot_count(const BackendState& state) { return state.running_games->lock()->size(); }

void wait_for_end(const BackendState& state) {
  while (slot_count(state) != 0) std::this_thread::sleep_for(std::chrono::milliseconds(2));
}

Setup& setup() {
  static Setup s = [] {
    Setup out;
    fs::path host;
    if (const char* h = std::getenv("TARVIK_GAME_HOST"); h && *h) host = h;
    else host = fs::read_symlink("/proc/self/exe").parent_path().parent_path() / "game-host" / "tarvik-game";
    fs::path jdk = fs::canonical("/usr/bin/javac").parent_path().parent_path();
    if (!fs::exists(host) || !fs::exists(jdk / "lib" / "server" / "libjvm.so")) {
      out.error = "needs tarvik-game and an installed JDK";
      return out;
    }
    out.mirror = std::make_unique<testing::LaunchMirror>(tiny_game_jar(jdk));
    for (int i = 0; i < 4000; ++i) out.mirror->assets["minecraft/a/" + std::to_string(i)] = "asset " + std::to_string(i);
    out.mirror->publish();
    fs::create_symlink(host, out.mirror->launcher.path() / "tarvik-game");
    const fs::path home = out.mirror->dir.path() / "launcher-home";
    auto started = start_backend_at(home);
    if (!started) {
      out.error = "back end did not start";
      return out;
    }
    out.backend = std::move(started).value();
    testing::LaunchMirror::prepare_data_folder(home);
    testing::write_file(home / "instances" / kProfileId / "instance.json",
                        to_compact(Json{{"id", kProfileId}, {"name", "Bench"}, {"mcVersion", out.mirror->game}}));
    serve_local_request(out.backend, "POST", "/accounts/offline", std::string(R"({"name":"Steve_1"})"));
    out.env = out.mirror->environment();
    auto hooks = std::make_shared<LaunchThreadHooks>();
    hooks->body = [&env = out.env](GameStartRequest request) { run_launch_thread(std::move(request), env); };
    hooks->start_thread = start_named_thread;
    out.backend.state->launch_hooks = hooks;

    // The first start downloads and prepares everything.
    serve_local_request(out.backend, "POST", "/launch", to_compact(Json{{"instanceId", kProfileId}}));
    wait_for_end(*out.backend.state);

    // The same command by hand: the preparation's options with the account filled in.
    LaunchPlan plan;
    plan.data_folder = home;
    plan.profile_folder = home / "instances" / kProfileId;
    plan.game_version = out.mirror->game;
    auto prepared = run_preparation_phases(plan, nullptr, [](LaunchPhase, std::uint64_t, std::uint64_t) {},
                                           out.env.preparation);
    if (!prepared) {
      out.error = "preparation failed: " + prepared.error().message;
      return out;
    }
    PlaceholderMap values = prepared->placeholders;
    values["auth_player_name"] = "Steve_1";
    values["auth_uuid"] = "00000000000000000000000000000001";
    values["user_type"] = "legacy";
    values["auth_access_token"] = values["auth_session"] = "0";
    for (const auto& option : prepared->jvm_options) out.by_hand.push_back(expand_placeholders(option, values).value());
    out.by_hand.push_back(prepared->main_class);
    for (const auto& a : prepared->game_arguments) out.by_hand.push_back(expand_placeholders(a, values).value());
    out.java = prepared->java_executable;
    out.kept = std::move(prepared).value();
    return out;
  }();
  return s;
}

// Seconds from POST /launch until the live log holds the game's first line.
double launch_to_first_line(Setup& s) {
  const fs::path folder = s.backend.state->home / "instances" / kProfileId;
  const auto before = read_live_log(folder, 0, 0)["run"].get<std::uint64_t>();
  const auto start = std::chrono::steady_clock::now();
  serve_local_request(s.backend, "POST", "/launch", to_compact(Json{{"instanceId", kProfileId}}));
  for (;;) {
    Json log = read_live_log(folder, 0, 0);
    if (log["run"].get<std::uint64_t>() != before && !log["lines"].empty()) break;
    std::this_thread::yield();
  }
  const double seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
  wait_for_end(*s.backend.state);
  return seconds;
}

double java_to_first_line(Setup& s) {
  ChildCommand cmd;
  cmd.program = s.java;
  cmd.arguments = s.by_hand;
  cmd.working_directory = s.backend.state->home / "instances" / kProfileId;
  cmd.stdin_mode = ChildStream::Null;
  cmd.stdout_mode = ChildStream::Pipe;
  const auto start = std::chrono::steady_clock::now();
  auto child = spawn_child(cmd);
  if (!child) return -1;
  char c;
  while (::read(child->stdout_pipe.get(), &c, 1) == 1 && c != '\n') {
  }
  const double seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
  (void)reap_child(child->pid);
  return seconds;
}

void measure(benchmark::State& state, const char* label, bool launcher) {
  Setup& s = setup();
  if (!s.error.empty()) {
    state.SkipWithError(s.error.c_str());
    return;
  }
  for (auto _ : state) {
    const double t = launcher ? launch_to_first_line(s) : java_to_first_line(s);
    if (t < 0) {
      state.SkipWithError("start failed");
      return;
    }
    state.SetIterationTime(t);
    bench::record(label, t);
  }
}

void BM_LaunchToFirstLine(benchmark::State& state) { measure(state, "launch", true); }
void BM_JavaByHandToFirstLine(benchmark::State& state) { measure(state, "java by hand", false); }

BENCHMARK(BM_LaunchToFirstLine)->UseManualTime()->Iterations(5)->Repetitions(5)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_JavaByHandToFirstLine)->UseManualTime()->Iterations(5)->Repetitions(5)->Unit(benchmark::kMillisecond);

}  // namespace

int main(int argc, char** argv) {
  return tarvik::bench::run_and_report(argc, argv, [] {
    tarvik::bench::print_pair("launch", "java by hand");
    const auto a = tarvik::bench::summarise("launch"), b = tarvik::bench::summarise("java by hand");
    if (a.count && b.count) std::printf("the launcher adds %.1f ms (target: under 150 ms)\n", (a.median - b.median) * 1e3);
  });
}
