#pragma once
// Pictures shown at exactly the pixels they cover: the element rounds its laid-out size
// to whole pixels, asks the picture cache for the picture rendered at that size with its
// corners cut, draws nothing while a worker renders it, and blits the finished picture.
// When the rendering fails or the size is too large it shows the source picture scaled
// to cover its area instead.
#include <cstdint>
#include <utility>

#include "pictures/picture_cache.h"
#include "tarvik/ui/widget.h"

namespace tarvik::app {

// The pixel size asked for at a laid-out size: each side rounded half away from zero,
// at least 1.
std::pair<std::uint32_t, std::uint32_t> fitted_pixel_size(float width, float height);

class FittedPictureWidget final : public ui::Widget {
 public:
  FittedPictureWidget(ui::Image picture, CornerRadii radii, float opacity, bool sharp)
      : picture_(std::move(picture)), radii_(radii), opacity_(opacity), sharp_(sharp) {}
  ui::Lengths size() const override { return {ui::Length::fill(), ui::Length::fill()}; }
  ui::Node layout(ui::Tree& tree, ui::Renderer& renderer, const ui::Limits& limits) override;
  void draw(const ui::Tree& tree, ui::Renderer& renderer, const ui::Theme& theme, const ui::Style& style,
            ui::Layout layout, ui::mouse::Cursor cursor, const ui::Rectangle& viewport) const override;

 private:
  ui::Image picture_;
  CornerRadii radii_;
  float opacity_;
  bool sharp_;
  FittedPicture answer_;
};

// Project icons: one radius, an opacity (clamped to 0..1), smooth scaling.
ui::Element fitted_picture_a(ui::Image picture, float radius, float opacity);
// Player heads: one radius, hard pixel edges.
ui::Element fitted_picture_b(ui::Image picture, float radius);
// Four radii (top-left, top-right, bottom-right, bottom-left) and the sharp flag.
ui::Element fitted_picture_c(ui::Image picture, CornerRadii radii, bool sharp);
// Four radii, smooth scaling.
ui::Element fitted_picture_d(ui::Image picture, CornerRadii radii);

// The caption panel of the Home page's picture cards: an empty space, a 22-high fade of
// the page colour and the content on the page colour with its bottom corners rounded.
ui::Element home_picture_caption(ui::Element content, float bottom_radius);

}  // namespace tarvik::app
