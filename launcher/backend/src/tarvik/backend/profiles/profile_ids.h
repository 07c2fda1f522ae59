#pragma once
// Checks every profile identifier, name and document goes through before it is trusted.
#include <string>
#include <string_view>

#include "tarvik/json_io.h"
#include "tarvik/result.h"

namespace tarvik {

inline constexpr const char* kInvalidProfileSettings = "Invalid profile settings.";
inline constexpr const char* kProfileFilesUnsafe = "Profile files could not be accessed safely.";

// Succeeds only for the canonical lower-case hyphenated UUID text (safe as a folder name).
Status validate_profile_id(std::string_view id);
// 1 to 48 characters after trimming, no control characters; returns the trimmed name.
Result<std::string> validate_profile_name(std::string_view name);
// The document's id, name and mcVersion are the ones this profile must have.
Status read_profile_summary(const Json& document, std::string_view expected_id);
// Position of the first byte outside letters, digits, ".", "_" and "-", or npos.
std::size_t check_version_text(std::string_view text);

}  // namespace tarvik
