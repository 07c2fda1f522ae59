#pragma once
// Side-by-side figures for benchmark programs that run Tarvik and its peer or floor in one
// process: every timed round is kept under a label, and after the run each pair is printed
// with both medians, the ratio of the medians, each side's spread (fastest to slowest round)
// and the load average, so one run yields the whole comparison. Run with
// --benchmark_repetitions=N --benchmark_enable_random_interleaving=true to interleave them.
#include <algorithm>
#include <chrono>
#include <cstdio>
#include <fstream>
#include <functional>
#include <map>
#include <string>
#include <vector>

#include <benchmark/benchmark.h>

namespace tarvik::bench {

inline std::map<std::string, std::vector<double>>& rounds() {
  static std::map<std::string, std::vector<double>> r;
  return r;
}

inline void record(const std::string& label, double seconds) { rounds()[label].push_back(seconds); }

// Times the call and records it under `label`; returns what the call returned.
template <class F>
auto timed(const std::string& label, F&& f) {
  auto start = std::chrono::steady_clock::now();
  auto result = f();
  record(label, std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count());
  return result;
}

inline std::string load_average() {
  std::ifstream in("/proc/loadavg");
  std::string a, b, c;
  in >> a >> b >> c;
  return a + " " + b + " " + c;
}

struct Summary {
  double median = 0, fastest = 0, slowest = 0;
  std::size_t count = 0;
};

inline Summary summarise(const std::string& label) {
  Summary s;
  auto it = rounds().find(label);
  if (it == rounds().end() || it->second.empty()) return s;
  std::vector<double> v = it->second;
  std::sort(v.begin(), v.end());
  s.count = v.size();
  s.median = v.size() % 2 ? v[v.size() / 2] : (v[v.size() / 2 - 1] + v[v.size() / 2]) / 2;
  s.fastest = v.front();
  s.slowest = v.back();
  return s;
}

// "ours vs peer: 12.3 ms (11.9-13.0, 15 rounds) vs 20.1 ms (19.5-22.4, 15 rounds), ratio 0.61".
// Values are recorded in seconds and shown in milliseconds unless another unit is given.
inline void print_pair(const std::string& ours, const std::string& peer, const char* unit = "ms",
                       double scale = 1e3) {
  Summary a = summarise(ours), b = summarise(peer);
  if (a.count == 0 || b.count == 0) return;
  std::printf("%s vs %s: %.2f %s (%.2f-%.2f, %zu rounds) vs %.2f %s (%.2f-%.2f, %zu rounds), ratio of medians %.2f\n",
              ours.c_str(), peer.c_str(), a.median * scale, unit, a.fastest * scale, a.slowest * scale, a.count,
              b.median * scale, unit, b.fastest * scale, b.slowest * scale, b.count, a.median / b.median);
}

inline void print_single(const std::string& label, const char* unit = "ms", double scale = 1e3) {
  Summary a = summarise(label);
  if (a.count == 0) return;
  std::printf("%s: %.2f %s (%.2f-%.2f, %zu rounds)\n", label.c_str(), a.median * scale, unit, a.fastest * scale,
              a.slowest * scale, a.count);
}

// The whole program: runs the benchmarks between two readings of the load average, then
// prints the side-by-side lines.
inline int run_and_report(int argc, char** argv, const std::function<void()>& report) {
  benchmark::Initialize(&argc, argv);
  std::printf("load average before: %s\n", load_average().c_str());
  benchmark::RunSpecifiedBenchmarks();
  benchmark::Shutdown();
  std::printf("load average after: %s\n", load_average().c_str());
  report();
  return 0;
}

}  // namespace tarvik::bench
