#pragma once
// The profile's renderer choice for game versions that offer one: what the game's options file
// holds, or a choice made in the launcher and kept in "graphics-api-pending.txt" until the
// game takes it over.
#include <optional>
#include <string>
#include <string_view>

#include "tarvik/backend/backend_state.h"
#include "tarvik/json_io.h"
#include "tarvik/result.h"

namespace tarvik {

inline constexpr const char* kGraphicsPendingFile = "graphics-api-pending.txt";
inline constexpr const char* kOpenGlOnly =
    "This Minecraft version uses OpenGL. Renderer selection requires Minecraft 26.2 or newer.";

// Whether the game version lets the player choose the renderer.
bool supports_renderer_choice(std::string_view game_version);
// The rest of the first "preferredGraphicsBackend:" line of options.txt.
std::optional<std::string> read_graphics_backend_option(std::string_view options_text);

// GET (no value) and POST (with the value) of /instances/{id}/graphics.
Result<Json> profile_graphics_route(BackendState& state, std::string_view profile_id,
                                    const std::optional<std::string>& value);
// POST: refused while the profile's game runs or starts; the profile is marked busy meanwhile.
Result<Json> set_profile_graphics(BackendState& state, const std::string& profile_id, const std::string& value);

}  // namespace tarvik
