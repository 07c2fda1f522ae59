#include "tarvik/backend/launch/game_host_lookup.h"

#include <sys/stat.h>

namespace tarvik {
namespace fs = std::filesystem;
namespace {

bool is_regular_file_followed(const fs::path& p) {
  struct stat st {};
  return ::stat(p.c_str(), &st) == 0 && S_ISREG(st.st_mode);
}

}  // namespace

std::optional<fs::path> launcher_install_folder() {
  std::error_code ec;
  fs::path exe = fs::read_symlink("/proc/self/exe", ec);
  if (ec || !exe.has_parent_path()) return std::nullopt;
  return exe.parent_path();
}

std::optional<GameHostPaths> find_game_host(const std::optional<fs::path>& launcher_folder,
                                            const fs::path& java_executable) {
  if (!launcher_folder) return std::nullopt;
  fs::path host = *launcher_folder / "tarvik-game";
  if (!java_executable.has_parent_path()) return std::nullopt;
  fs::path bin = java_executable.parent_path();
  if (!bin.has_parent_path() || bin.parent_path() == bin) return std::nullopt;
  fs::path libjvm = bin.parent_path() / "lib" / "server" / "libjvm.so";
  if (!is_regular_file_followed(host)) return std::nullopt;
  if (!is_regular_file_followed(libjvm)) return std::nullopt;
  return GameHostPaths{host, libjvm};
}

}  // namespace tarvik
