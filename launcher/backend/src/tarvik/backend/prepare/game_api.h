#pragma once
// The game API mod every profile runs with: Fabric API for modern game versions, the Ornithe
// Standard Libraries for legacy ones. A jar of that family already in "mods" is kept as it is.
#include <filesystem>
#include <optional>
#include <string_view>

#include "tarvik/backend/game/game_files.h"
#include "tarvik/result.h"

namespace tarvik {

// The Fabric API version served for a game version without asking Modrinth.
std::optional<std::string_view> pinned_fabric_api_version(std::string_view game_version);

Status install_game_api(PrepContext& ctx, const std::filesystem::path& profile_dir, std::string_view game_version,
                        bool legacy);

}  // namespace tarvik
