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

namespace {

// A "Name: <n> kB" line of /proc/meminfo, in MiB.
std::optional<std::uint64_t> meminfo_mib(const char* name) {
  std::FILE* f = std::fopen("/proc/meminfo", "re");
  if (!f) return std::nullopt;
  char line[256];
  const std::size_t length = std::strlen(name);
  std::optional<std::uint64_t> mib;
  while (std::fgets(line, sizeof(line), f)) {
    unsigned long long kib = 0;
    if (std::strncmp(line, name, length) == 0 && line[length] == ':' &&
        std::sscanf(line + length + 1, "%llu", &kib) == 1) {
      mib = kib / 1024;
      break;
    }
  }
  std::fclose(f);
  return mib;
}

}  // namespace

std::optional<std::uint64_t> total_memory_mib() {
  auto mib = meminfo_mib("MemTotal");
  if (mib && *mib == 0) return std::nullopt;
  return mib;
}

std::optional<std::uint64_t> available_memory_mib() { return meminfo_mib("MemAvailable"); }

}  // namespace tarvik
