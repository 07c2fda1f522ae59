#include "tarvik/backend/game/jvm_flags.h"

#include <algorithm>

namespace tarvik {

bool is_collector_choice(std::string_view arg) {
  return arg.size() >= 8 && arg.starts_with("-XX:+Use") && arg.ends_with("GC");
}

std::vector<std::string> jvm_flag_set(std::uint64_t java, std::uint32_t ram_max_mb, std::string_view collector,
                                      const std::vector<std::string>& extra) {
  std::vector<std::string> out = {"-XX:+PerfDisableSharedMem", "-XX:-OmitStackTraceInFastThrow"};
  if (java >= 17) out.emplace_back("--enable-native-access=ALL-UNNAMED");
  bool player_collector = std::any_of(extra.begin(), extra.end(), [](const std::string& a) { return is_collector_choice(a); });
  if (player_collector) {
    // The player's own collector switch wins; no tuning of ours is added.
  } else if (collector == "ZGC" && java >= 15) {
    out.emplace_back("-XX:+UseZGC");
    if (java == 21 || java == 22) out.emplace_back("-XX:+ZGenerational");
    out.push_back("-XX:SoftMaxHeapSize=" + std::to_string(static_cast<std::uint64_t>(ram_max_mb) * 8 / 10) + "m");
  } else {
    bool large = ram_max_mb >= 8192;
    int region = ram_max_mb > 8192 ? 32 : ram_max_mb > 4096 ? 16 : 8;
    out.insert(out.end(), {"-XX:+UseG1GC", "-XX:MaxGCPauseMillis=15", "-XX:+UnlockExperimentalVMOptions",
                           "-XX:G1ReservePercent=20", "-XX:G1MixedGCCountTarget=4",
                           "-XX:InitiatingHeapOccupancyPercent=15", "-XX:G1RSetUpdatingPauseTimePercent=5",
                           "-XX:+ParallelRefProcEnabled", "-XX:MinHeapFreeRatio=10", "-XX:MaxHeapFreeRatio=30"});
    out.push_back("-XX:G1NewSizePercent=" + std::to_string(large ? 30 : 20));
    out.push_back("-XX:G1MaxNewSizePercent=" + std::to_string(large ? 40 : 50));
    out.push_back("-XX:G1HeapRegionSize=" + std::to_string(region) + "M");
    if (java >= 12) out.emplace_back("-XX:G1PeriodicGCInterval=30000");
    out.emplace_back("-XX:+ExplicitGCInvokesConcurrent");
  }
  if (java >= 25) out.emplace_back("-XX:+UseCompactObjectHeaders");
  if (java >= 17) {
    out.emplace_back("-XX:ReservedCodeCacheSize=512m");
    out.emplace_back("-XX:+UseNUMA");
  }
  return out;
}

}  // namespace tarvik
