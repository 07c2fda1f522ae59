#include "tarvik/backend/game/performance/performance_mods.h"

#include <iostream>

#include "tarvik/platform/system_info.h"

namespace tarvik::performance {

unsigned ModInstallContext::processors() const {
  return env.processor_count ? env.processor_count() : tarvik::processor_count();
}

void ModInstallContext::write_error(std::string_view line) const {
  if (env.write_error) {
    env.write_error(line);
  } else {
    std::cerr << line << std::flush;
  }
}

Status prepare_performance_mods(PrepContext&, const std::filesystem::path&, std::string_view,
                                const PerformanceEnvironment&) {
  return {};
}

}  // namespace tarvik::performance
