#pragma once
// Where the running program's own file lies.
#include <filesystem>
#include <optional>

namespace tarvik {

// The absolute path of the running executable, or nothing when the system does not say.
std::optional<std::filesystem::path> current_program_path();

}  // namespace tarvik
