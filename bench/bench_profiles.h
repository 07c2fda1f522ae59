#pragma once
// Profiles for the listing benchmarks: `count` profile folders under `instances`, each with
// an instance.json like the launcher writes and five mods.
#include <cstdio>
#include <filesystem>
#include <string>

#include "tarvik/json_io.h"
#include "tarvik/testing/temp_dir.h"

namespace tarvik::bench {

inline void write_bench_profiles(const std::filesystem::path& instances, int count) {
  for (int i = 0; i < count; ++i) {
    char id[40];
    std::snprintf(id, sizeof id, "00000000-0000-4000-8000-%012d", i);
    Json doc{{"id", id},
             {"name", "Profile " + std::to_string(i)},
             {"mcVersion", i % 3 ? "1.21.1" : "1.12.2"},
             {"createdAtEpochMillis", 1700000000000LL + (i * 7919) % 1000},
             {"playMillis", i * 1000},
             {"extraJvmArgs", "-XX:+UseG1GC"}};
    auto folder = instances / id;
    testing::write_file(folder / "instance.json", to_pretty(doc));
    for (int m = 0; m < 5; ++m) testing::write_file(folder / "mods" / ("mod" + std::to_string(m) + ".jar"), "");
  }
}

}  // namespace tarvik::bench
