#pragma once
// Process-wide caches of the pictures views draw again on every frame: players'
// avatars, the placeholder figure and the glowing dots of the statistics charts. Each
// hands out a copy of one shared handle, so the renderer sees the same picture identity
// from frame to frame.
#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <unordered_map>

#include "bridge/backend_cell.h"
#include "tarvik/ui/renderer.h"

namespace tarvik::app {

// A player id without dashes, lower-cased (a UUID becomes 32 lower-case hex digits).
std::string normalise_player_id(std::string_view id);

// The avatar choices table, by normalised player id.
using AvatarTable = std::unordered_map<std::string, ui::Image>;
// Reads the avatar choices kept under the back end's home folder.
using AvatarChoiceLoader = std::function<AvatarTable(const std::filesystem::path& home)>;
// The loader in use; until players can pick an avatar it gives an empty table.
void set_avatar_choice_loader(AvatarChoiceLoader loader);

// The three places an avatar comes from, asked in this order: the avatar choices
// (made on the first call after the back end is up), the pictures the social service
// sent (by normalised id) and the player heads (by the id exactly as given, where an
// entry may say the player has no picture).
std::optional<ui::Image> avatar_image(std::string_view player_id, const BackendCell& backend);
std::optional<ui::Image> avatar_image(std::string_view player_id);

void store_social_picture(std::string_view player_id, ui::Image picture);
// `picture` empty: the player is known to have no head picture.
void store_player_head(std::string player_id, std::optional<ui::Image> picture);
// Empties the three stores and forgets the avatar table (tests).
void reset_avatar_stores();

// The placeholder figure: 150 x 240, made once.
ui::Image placeholder_figure_image();

// A round dot with a soft glow, three pixels per logical unit.
struct GlowDot {
  ui::Image image;
  float diameter = 0;  // logical units
};
// Radii in logical units; strength 0 to 1; the colour is straight (not premultiplied).
GlowDot glow_dot_image(float core_radius, float glow_radius, float strength, std::uint8_t red,
                       std::uint8_t green, std::uint8_t blue);
// How many dots the store holds (it is emptied when it passes 600).
std::size_t glow_dot_count();
void reset_glow_dots();

}  // namespace tarvik::app
