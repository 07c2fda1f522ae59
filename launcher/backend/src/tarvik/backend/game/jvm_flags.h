#pragma once
// The HotSpot options the launcher manages itself: collector tuning by memory and collector
// choice, and options that depend on the Java release.
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace tarvik {

// `collector` is "G1" or "ZGC"; `extra` are the player's own JVM arguments (only inspected).
std::vector<std::string> jvm_flag_set(std::uint64_t java, std::uint32_t ram_max_mb, std::string_view collector,
                                      const std::vector<std::string>& extra);

// "-XX:+Use...GC" of at least 8 bytes: the player picked a collector.
bool is_collector_choice(std::string_view arg);

}  // namespace tarvik
