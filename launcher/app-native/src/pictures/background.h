#pragma once
// The Home page's background picture, composed away from drawing: a picture file scaled
// to fill an exact pixel size, laid over the page colour at an opacity, with fades toward
// that colour baked in, handed out as tiles of at most 256 x 256 pixels plus a blurred
// miniature at a twelfth of the size.
#include <cstdint>
#include <filesystem>
#include <optional>
#include <vector>

#include "tarvik/ui/renderer.h"

namespace tarvik::app {

struct BackgroundRequest {
  std::filesystem::path path;
  std::uint32_t width = 1;
  std::uint32_t height = 1;
  std::uint32_t opacity = 1000;  // per mille: 1000 the picture alone, 0 the colour alone
};

struct FadeStop {
  float offset = 0;    // 0 at the start of the fade, 1 at its end
  float strength = 0;  // how far the colour covers the picture there
};
struct Fade {
  float angle = 0;  // radians: pi/2 left to right, pi top to bottom, else bottom to top
  std::vector<FadeStop> stops;
};

struct BackgroundTile {
  ui::Image picture;
  std::uint32_t width = 0;
  std::uint32_t height = 0;
};

struct ComposedBackground {
  ui::Image blurred;
  std::uint32_t blurred_width = 0;
  std::uint32_t blurred_height = 0;
  std::vector<std::vector<BackgroundTile>> tiles;  // rows top to bottom, tiles left to right
  std::uint32_t width = 0;
  std::uint32_t height = 0;
};

// Nothing when the file cannot be read or decoded (or announces too many pixels). The
// last decoded source is kept, so a new size of the same file decodes nothing.
std::optional<ComposedBackground> compose_background_picture(const BackgroundRequest& request,
                                                            const std::vector<Fade>& fades, const float color[3]);

// How many source files were decoded so far (tests and measurements).
std::uint64_t background_sources_decoded();
// Forgets the last decoded source.
void reset_background_source();

}  // namespace tarvik::app
