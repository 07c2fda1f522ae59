#pragma once
// A row's picture: a framed square tile (a globe when there is none), and a card whose
// background is a heavily blurred, more saturated 160 x 60 copy of a picture under a
// gradient in the card colour. Each copy is made once per picture on the drawing thread.
#include <cstddef>
#include <cstdint>
#include <optional>
#include <vector>

#include "tarvik/ui/widget.h"

namespace tarvik::app {

inline constexpr int kCardBackdropWidth = 160;
inline constexpr int kCardBackdropHeight = 60;
inline constexpr std::size_t kCardBackdropLimit = 256;
inline constexpr std::uint8_t kGlobeIcon = 25;

ui::Element picture_tile(std::optional<ui::Image> picture, float size);
ui::Element backdrop_card(std::optional<ui::Image> picture, ui::Element content, float height);

// The blurred copy of a picture (opaque RGBA, 160 x 60), or nothing when the picture
// cannot be read or is narrower or lower than 2 pixels.
std::optional<ui::Image> make_card_backdrop(const ui::Image& picture);
// The pixels of that copy from straight RGBA pixels.
std::vector<std::uint8_t> card_backdrop_pixels(const std::vector<std::uint8_t>& rgba, int width, int height);

// Tests: the entries held (made or failed), how many were made, and emptying.
std::size_t card_backdrops_cached();
std::uint64_t card_backdrops_made();
void reset_card_backdrops();

}  // namespace tarvik::app
