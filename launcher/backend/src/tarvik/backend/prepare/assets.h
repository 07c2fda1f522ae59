#pragma once
// The game's sounds, languages and textures: the asset index the version document names, and
// every object it lists in the shared object store under "assets/objects", named by SHA-1.
#include <cstddef>
#include <filesystem>
#include <string>

#include "tarvik/backend/game/game_files.h"
#include "tarvik/json_io.h"
#include "tarvik/result.h"

namespace tarvik {

inline constexpr std::size_t kMaxAssetObjects = 100000;

// Answers the asset index id.
Result<std::string> prepare_assets(PrepContext& ctx, const std::filesystem::path& gamedata,
                                   const Json& version_document);

}  // namespace tarvik
