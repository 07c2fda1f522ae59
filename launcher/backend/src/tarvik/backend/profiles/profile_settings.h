#pragma once
// POST /instances/{id}/rename and /settings: the profile's name, its maximum memory and its own
// Java arguments, changed in instance.json with every other member kept.
#include <string>
#include <string_view>
#include <vector>

#include "tarvik/backend/backend_state.h"
#include "tarvik/json_io.h"
#include "tarvik/result.h"

namespace tarvik {

inline constexpr const char* kJvmArgsRefused =
    "Java arguments can only set memory and the garbage collector (like -XX:+UseZGC or -XX:MaxGCPauseMillis=50). "
    "Remove the others in this profile's Memory & Java settings.";
inline constexpr std::size_t kMaxUserJvmArgs = 128;
inline constexpr std::size_t kMaxJvmArgsBytes = 8192;
inline constexpr std::uint64_t kMinRamMaxMb = 512;
inline constexpr std::uint64_t kMaxRamMaxMb = 131072;

// Splits a profile's Java argument text at white space and accepts at most 128 pieces, each an
// allowed memory or garbage-collector option.
Result<std::vector<std::string>> check_user_jvm_args(std::string_view text);

// `action` is "rename" (body {"name"}) or "settings" (body {"ramMaxMb", "jvmArgs"}).
// Answers {"saved": id}.
Result<Json> save_profile_settings(BackendState& state, std::string_view profile_id, std::string_view action,
                                   const Json& body);

}  // namespace tarvik
