#pragma once
// POST /instances/{id}/duplicate: a new profile with the source's document (new identifier,
// name and creation time) and a copy of its content folders and picture. Worlds, logs and the
// launcher's own state are not copied.
#include <cstdint>
#include <string_view>

#include "tarvik/backend/backend_state.h"
#include "tarvik/json_io.h"
#include "tarvik/result.h"

namespace tarvik {

inline constexpr std::uint64_t kMaxDuplicateBytes = 17179869184ULL;  // 16 GiB over all content folders
inline constexpr std::uint64_t kMaxProfileIconBytes = 5242880;       // 5 MiB
inline constexpr const char* kProfileTooLargeToDuplicate = "Profile is too large to duplicate.";

// Answers {"created": new id}. The copy either completes or is removed again, so a failure
// never leaves a half-made profile folder behind; the source is only read.
Result<Json> duplicate_profile(BackendState& state, std::string_view source_id, std::string_view new_name);

}  // namespace tarvik
