#pragma once
// The profile's Java setting: which Java starts its game (whatever fits, always the game
// maker's runtime, or a folder the player picked), shown with what the next start would use.
#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>
#include <string_view>

#include "tarvik/backend/backend_state.h"
#include "tarvik/backend/prepare/java_runtime.h"
#include "tarvik/json_io.h"
#include "tarvik/result.h"

namespace tarvik {

inline constexpr const char* kJavaFolderRefused =
    "That folder isn't a 64-bit Java of the release this Minecraft version needs. Pick the folder that has "
    "bin\\java.exe in it.";

// The Java release a game version needs: 25 for a legacy version or one not starting with
// "1."; 8 up to 1.16, 16 for 1.17, 17 for 1.18 to 1.20.4, 21 from 1.20.5 on.
std::uint64_t required_java_release(std::string_view game_version);

struct JavaResolution {
  std::string source;  // "installed", "custom", "bundled" or "download"
  std::optional<std::filesystem::path> java;
};
// Which Java a choice gives without downloading anything.
JavaResolution resolve_java_choice(const std::filesystem::path& home, std::uint64_t release, const JavaChoice& choice);

// JAVA_VERSION of a Java home's "release" file, quotes removed; nothing when unreadable.
std::optional<std::string> read_java_version_text(const std::filesystem::path& java_home);
// The text when it has at most 1,024 bytes and no control character.
std::optional<std::string> usable_path_text(const std::optional<std::string>& text);

// GET (no body) and POST (with the body) of /instances/{id}/java.
Result<Json> profile_java_route(BackendState& state, std::string_view profile_id, const Json* body);
// POST: refused while the profile's game runs or starts; the profile is marked busy meanwhile.
Result<Json> set_profile_java(BackendState& state, const std::string& profile_id, const Json& body);

}  // namespace tarvik
