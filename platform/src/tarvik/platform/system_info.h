#pragma once
// What the computer has: processors this process may run on and installed memory.
// Read at every call, so a changed affinity mask is seen at once.
#include <cstdint>
#include <optional>

namespace tarvik {

// Processors this process may run on (its affinity mask), else the processors online;
// never less than 1.
unsigned processor_count();

// Installed memory in MiB from /proc/meminfo's MemTotal, or nothing when it cannot be read.
std::optional<std::uint64_t> total_memory_mib();
// Memory available for new programs in MiB from /proc/meminfo's MemAvailable, or nothing.
std::optional<std::uint64_t> available_memory_mib();

}  // namespace tarvik
