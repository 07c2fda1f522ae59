#pragma once
// Where the game host program and the runtime's virtual machine library are.
#include <filesystem>
#include <optional>

namespace tarvik {

struct GameHostPaths {
  std::filesystem::path host;    // <launcher folder>/tarvik-game
  std::filesystem::path libjvm;  // <runtime>/lib/server/libjvm.so
};

// The folder that holds the running launcher program, or nothing when its path cannot be
// read or has no parent.
std::optional<std::filesystem::path> launcher_install_folder();

// The host beside the launcher and the runtime's libjvm.so (the Java executable sits in the
// runtime's bin folder). Both must exist as regular files once links are followed; the host
// is tested first. Nothing without a launcher folder.
std::optional<GameHostPaths> find_game_host(const std::optional<std::filesystem::path>& launcher_folder,
                                            const std::filesystem::path& java_executable);

}  // namespace tarvik
