// Run-log redaction of long hostile lines. Each kind of line must stay within a mean budget
// of 2 ms (a run can print thousands of such lines); a benchmark over budget ends with an error.
#include <benchmark/benchmark.h>

#include <chrono>
#include <string>

#include "tarvik/backend/launch/redaction.h"

namespace {

constexpr double kBudgetMs = 2.0;
constexpr std::size_t kLine = 16 * 1024;

std::string repeat(std::string_view unit, std::size_t size) {
  std::string s;
  while (s.size() < size) s += unit;
  s.resize(size);
  return s;
}

std::string line_for(int kind) {
  switch (kind) {
    case 0: return "accessToken=abc123 password" + std::string(3000, ' ');
    case 1: return "accessToken" + std::string(kLine, ' ');
    case 2: return repeat("password ", kLine);
    case 3: return repeat("a-", kLine);
    case 4: return repeat("Bearer ", kLine);
    case 5: return repeat("\x1b[", kLine);
    default: return repeat("[12:00:01] [Render thread/INFO]: Loaded 42 chunks ", kLine);
  }
}

const char* const kNames[] = {"key_then_3000_spaces", "key_then_16k_spaces", "16k_of_keys",      "16k_dashed_run",
                              "16k_of_bearer",        "16k_of_escapes",      "16k_ordinary_text"};

void BM_RedactLine(benchmark::State& state) {
  std::vector<tarvik::SecretBuffer> secrets;
  secrets.emplace_back(std::string("0123456789abcdef0123456789abcdef"));
  auto redactor = tarvik::redact_secrets(std::move(secrets));
  if (!redactor.ok()) {
    state.SkipWithError("redactor unavailable");
    return;
  }
  const std::string line = line_for(static_cast<int>(state.range(0)));
  state.SetLabel(kNames[state.range(0)]);
  double total_ms = 0;
  for (auto _ : state) {
    const auto start = std::chrono::steady_clock::now();
    auto out = (*redactor)->redact(line);
    benchmark::DoNotOptimize(out);
    total_ms += std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start).count();
    if (out == tarvik::kUncheckedLine) state.SkipWithError("line withheld as unchecked");
  }
  state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * line.size()));
  const double mean_ms = state.iterations() > 0 ? total_ms / static_cast<double>(state.iterations()) : 0;
  state.counters["mean_ms"] = mean_ms;
  state.counters["budget_ms"] = kBudgetMs;
  if (mean_ms > kBudgetMs) state.SkipWithError("over the 2 ms budget");
}
BENCHMARK(BM_RedactLine)->DenseRange(0, 6)->Unit(benchmark::kMicrosecond);

}  // namespace

BENCHMARK_MAIN();
