#include "tarvik/platform/system_info.h"

#include <sched.h>
#include <unistd.h>

#include <cstdio>
#include <cstring>

namespace tarvik {

unsigned processor_count() {
  cpu_set_t set;
  CPU_ZERO(&set);
  if (::sched_getaffinity(0, sizeof(set), &set) == 0) {
    const int n = CPU_COUNT(&set);
    if (n > 0) return static_cast<unsigned>(n);
  }
  const long online = ::sysconf(_SC_NPROCESSORS_ONLN);
  return online > 0 ? static_cast<unsigned>(online) : 1u;
}

std::optional<std::uint64_t> total_memory_mib() {
  std::FILE* f = std::fopen("/proc/meminfo", "re");
  if (!f) return std::nullopt;
  char line[256];
  std::optional<std::uint64_t> mib;
  while (std::fgets(line, sizeof(line), f)) {
    unsigned long long kib = 0;
    if (std::strncmp(line, "MemTotal:", 9) == 0 && std::sscanf(line + 9, "%llu", &kib) == 1) {
      if (kib > 0) mib = kib / 1024;
      break;
    }
  }
  std::fclose(f);
  return mib;
}

}  // namespace tarvik
