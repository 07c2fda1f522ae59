#pragma once
// Pictures carried inside replies: PNG data addresses and Base64 PNG bytes, decoded with
// the toolkit's capped decoder.
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "tarvik/ui/renderer.h"

namespace tarvik::app {

// Straight 8-bit RGBA pixels, row by row.
struct RgbaPixels {
  int width = 0;
  int height = 0;
  std::vector<std::uint8_t> rgba;
};

// Encoded bytes decoded to straight RGBA; nothing when unreadable or over the pixel cap.
std::optional<RgbaPixels> decode_rgba(std::string bytes);
// "data:image/png;base64,..." holding a readable PNG picture (its size read from the header
// through the capped decoder); anything else gives nothing. One payload text always gives
// the same handle: up to 2,001 are kept, then the store is emptied as a whole.
std::optional<ui::Image> decode_png_data_url(std::string_view text);
std::size_t data_url_pictures_cached();

}  // namespace tarvik::app
