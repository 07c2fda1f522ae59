#include "tarvik/platform/program_path.h"

namespace tarvik {

std::optional<std::filesystem::path> current_program_path() {
  std::error_code ec;
  auto p = std::filesystem::read_symlink("/proc/self/exe", ec);
  if (ec || p.empty()) return std::nullopt;
  return p;
}

}  // namespace tarvik
