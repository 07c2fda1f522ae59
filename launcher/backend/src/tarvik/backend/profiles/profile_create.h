#pragma once
// POST /instances: a new, empty profile folder with its first instance.json.
#include <filesystem>
#include <string_view>

#include "tarvik/backend/backend_state.h"
#include "tarvik/json_io.h"
#include "tarvik/result.h"

namespace tarvik {

// True when the text is exactly one of the game versions the launcher offers.
bool is_supported_game_version(std::string_view version);

// Checks the name and version, draws the identifier, builds the folder and writes
// instance.json, all under the profiles lock. Answers {"created": id}.
Result<Json> create_profile(BackendState& state, std::string_view name, std::string_view version);

// Builds the folder layout of a new profile (its subfolders and the two files under `tarvik`)
// and answers its first profile document without writing it. `name` and `version` are
// already checked.
Result<Json> new_profile_record(const std::filesystem::path& folder, std::string_view profile_id, std::string_view name,
                                std::string_view version);

}  // namespace tarvik
