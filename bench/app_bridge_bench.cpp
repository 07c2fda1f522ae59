// GET /running through the window's request task (the blocking pool, the reply message drained
// on the calling thread) against the back end's entry point called directly, in one run; the
// difference is what the bridge adds. The blocking form (Bridge::call) is timed beside them.
#include <benchmark/benchmark.h>

#include <condition_variable>
#include <cstdio>
#include <map>
#include <mutex>
#include <string>

#include "app/messages.h"
#include "bridge/bridge.h"
#include "tarvik/backend/backend.h"
#include "tarvik/clock.h"
#include "tarvik/testing/temp_dir.h"
#include "tarvik/ui/task.h"

namespace {

using tarvik::Json;

struct Setup {
  tarvik::testing::TempDir dir;
  tarvik::BackendHandle handle = tarvik::start_backend_at(dir.path() / "home").value();
  tarvik::app::LocalBackendCell cell;
  tarvik::app::BackendBridge bridge{cell};
  Setup() { cell.settle(tarvik::BackendSlotValue{handle}); }
};

Setup& setup() {
  static Setup s;
  return s;
}

// Mean time per request of each benchmark, for the closing line.
std::map<std::string, double>& means() {
  static std::map<std::string, double> m;
  return m;
}

void note(benchmark::State& state, const char* name, std::chrono::steady_clock::duration spent) {
  if (state.iterations() > 0)
    means()[name] = std::chrono::duration<double, std::micro>(spent).count() / static_cast<double>(state.iterations());
}

class Host final : public tarvik::ui::TaskHost {
 public:
  std::optional<tarvik::ui::Message> run_widget_operation(
      tarvik::ui::WindowId, const tarvik::ui::OperationFactory&,
      const std::function<std::optional<tarvik::ui::Message>(std::any)>&) override {
    return std::nullopt;
  }
  std::optional<tarvik::ui::Message> run_window_operation(const tarvik::ui::WindowOp&) override { return std::nullopt; }
  void write_clipboard(const std::string&) override {}
  void wake() override {
    {
      std::lock_guard lock(mu);
      woken = true;
    }
    cv.notify_one();
  }
  void wait() {
    std::unique_lock lock(mu);
    cv.wait(lock, [&] { return woken; });
    woken = false;
  }
  std::mutex mu;
  std::condition_variable cv;
  bool woken = false;
};

void BM_RunningDirect(benchmark::State& state) {
  auto& s = setup();
  const auto start = std::chrono::steady_clock::now();
  for (auto _ : state) {
    Json reply = tarvik::serve_local_request(s.handle, "GET", "/running", std::nullopt);
    if (reply["status"] != 200) state.SkipWithError("GET /running failed");
    benchmark::DoNotOptimize(reply);
  }
  note(state, "direct", std::chrono::steady_clock::now() - start);
}
BENCHMARK(BM_RunningDirect)->Unit(benchmark::kMicrosecond);

void BM_RunningBridgeCall(benchmark::State& state) {
  auto& s = setup();
  const auto start = std::chrono::steady_clock::now();
  for (auto _ : state) {
    Json reply = s.bridge.call("GET", "/running", std::nullopt);
    if (reply["status"] != 200) state.SkipWithError("GET /running failed");
    benchmark::DoNotOptimize(reply);
  }
  note(state, "call", std::chrono::steady_clock::now() - start);
}
BENCHMARK(BM_RunningBridgeCall)->Unit(benchmark::kMicrosecond);

void BM_RunningBridgeRequest(benchmark::State& state) {
  auto& s = setup();
  tarvik::SystemClock clock;
  Host host;
  tarvik::ui::TaskRunner runner(clock, host);
  const auto start = std::chrono::steady_clock::now();
  for (auto _ : state) {
    runner.spawn(tarvik::app::bridge_request(s.bridge, "GET", "/running", std::nullopt, [](Json reply) {
      return tarvik::ui::Message(tarvik::app::AppMsg::RunningLoaded, std::move(reply));
    }));
    std::vector<tarvik::ui::Message> out;
    while (out.empty()) {
      out = runner.drain();
      if (out.empty()) host.wait();
    }
    if ((*out.front().get<Json>())["status"] != 200) state.SkipWithError("GET /running failed");
    benchmark::DoNotOptimize(out);
  }
  note(state, "request", std::chrono::steady_clock::now() - start);
}
BENCHMARK(BM_RunningBridgeRequest)->Unit(benchmark::kMicrosecond);

}  // namespace

int main(int argc, char** argv) {
  benchmark::Initialize(&argc, argv);
  if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
  benchmark::RunSpecifiedBenchmarks();
  benchmark::Shutdown();
  auto& m = means();
  if (m.count("direct") && m.count("request")) {
    std::printf("GET /running: direct %.2f us, bridge_request %.2f us (adds %.2f us, budget 50 us)",
                m["direct"], m["request"], m["request"] - m["direct"]);
    if (m.count("call")) std::printf(", bridge_call %.2f us", m["call"]);
    std::printf("\n");
  }
  return 0;
}
