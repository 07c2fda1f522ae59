#include "tarvik/backend/launch/jvm_flags.h"

namespace tarvik {
namespace {

constexpr std::string_view kExactFlags[] = {
    "-XX:+UseZGC",
    "-XX:+UseG1GC",
    "-XX:+UseNUMA",
    "-XX:+UseSerialGC",
    "-XX:+UseParallelGC",
    "-XX:+AlwaysPreTouch",
    "-XX:+DisableExplicitGC",
    "-XX:+PerfDisableSharedMem",
    "-XX:+ParallelRefProcEnabled",
    "-XX:+UseStringDeduplication",
    "-XX:+UseCompactObjectHeaders",
    "-XX:+UseTransparentHugePages",
    "-XX:+UnlockDiagnosticVMOptions",
    "-XX:+UnlockExperimentalVMOptions",
};

// Each must be followed by digits and optional unit letters.
constexpr std::string_view kValuePrefixes[] = {
    "-XX:MaxGCPauseMillis=",
    "-XX:G1NewSizePercent=",
    "-XX:G1MaxNewSizePercent=",
    "-XX:G1HeapRegionSize=",
    "-XX:G1ReservePercent=",
    "-XX:G1MixedGCCountTarget=",
    "-XX:InitiatingHeapOccupancyPercent=",
    "-XX:G1MixedGCLiveThresholdPercent=",
    "-XX:G1RSetUpdatingPauseTimePercent=",
    "-XX:SurvivorRatio=",
    "-XX:MaxTenuringThreshold=",
    "-XX:ReservedCodeCacheSize=",
    "-XX:ConcGCThreads=",
    "-XX:ParallelGCThreads=",
    "-Xss",
    "-Xms",
    "-Xmx",
};

constexpr std::size_t kMaxFlagBytes = 512;

bool is_unit(char c) { return c == 'k' || c == 'K' || c == 'm' || c == 'M' || c == 'g' || c == 'G'; }

bool is_size_value(std::string_view v) {
  while (v.size() > 1 && is_unit(v.back())) v.remove_suffix(1);
  if (v.empty() || is_unit(v.back())) return false;
  for (char c : v)
    if (c < '0' || c > '9') return false;
  return true;
}

}  // namespace

bool is_allowed_jvm_flag(std::string_view flag) noexcept {
  for (char c : flag)
    if (static_cast<unsigned char>(c) >= 0x80) return false;
  if (flag.size() > kMaxFlagBytes) return false;
  for (char c : flag)
    if (static_cast<unsigned char>(c) < 0x21 || c == 0x7F) return false;
  for (auto exact : kExactFlags)
    if (flag == exact) return true;
  for (auto prefix : kValuePrefixes) {
    if (flag.size() > prefix.size() && flag.starts_with(prefix) && is_size_value(flag.substr(prefix.size())))
      return true;
  }
  return false;
}

}  // namespace tarvik
