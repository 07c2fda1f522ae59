#include "widgets/fitted_picture.h"

#include <algorithm>
#include <cmath>

#include "tarvik/ui/draw_context.h"
#include "tarvik/ui/widgets/layout_widgets.h"
#include "theme/appearance.h"

namespace tarvik::app {

std::pair<std::uint32_t, std::uint32_t> fitted_pixel_size(float width, float height) {
  const auto whole = [](float v) {
    const double r = std::round(static_cast<double>(v));  // halves away from zero
    if (!(r >= 1)) return std::uint32_t{1};
    return r >= 4294967295.0 ? std::uint32_t{4294967295u} : static_cast<std::uint32_t>(r);
  };
  return {whole(width), whole(height)};
}

ui::Node FittedPictureWidget::layout(ui::Tree&, ui::Renderer&, const ui::Limits& limits) {
  const ui::Size size = limits.resolve(ui::Length::fill(), ui::Length::fill(), ui::Size{0, 0});
  const auto [w, h] = fitted_pixel_size(size.width, size.height);
  answer_ = request_fitted_picture(picture_, w, h, radii_, sharp_);
  return ui::Node(size);
}

void FittedPictureWidget::draw(const ui::Tree&, ui::Renderer& renderer, const ui::Theme&, const ui::Style&,
                               ui::Layout layout, ui::mouse::Cursor, const ui::Rectangle& viewport) const {
  const ui::Rectangle b = layout.bounds();
  if (b.width <= 0 || b.height <= 0) return;
  const float opacity = opacity_ * ui::DrawContext::current().opacity;
  ui::ImageStyle style;
  style.opacity = opacity;
  style.clip = b.intersection(viewport);
  switch (answer_.state) {
    case FittedPicture::State::Pending:
      return;
    case FittedPicture::State::Ready: {
      const auto& p = *answer_.picture;
      style.filter = ui::FilterMethod::Nearest;  // pixel for pixel
      renderer.draw_image(p, ui::Rectangle{b.x, b.y, static_cast<float>(p.width), static_cast<float>(p.height)},
                          style);
      return;
    }
    case FittedPicture::State::Unavailable: {
      const ui::Size natural = ui::image_size(picture_).value_or(b.size());
      style.filter = sharp_ ? ui::FilterMethod::Nearest : ui::FilterMethod::Linear;
      renderer.draw_image(picture_, ui::fit_rect(ui::ContentFit::Cover, natural, b), style);
      return;
    }
  }
}

ui::Element fitted_picture_a(ui::Image picture, float radius, float opacity) {
  return FittedPictureWidget(std::move(picture), {radius, radius, radius, radius}, std::clamp(opacity, 0.f, 1.f),
                             false);
}
ui::Element fitted_picture_b(ui::Image picture, float radius) {
  return FittedPictureWidget(std::move(picture), {radius, radius, radius, radius}, 1.f, true);
}
ui::Element fitted_picture_c(ui::Image picture, CornerRadii radii, bool sharp) {
  return FittedPictureWidget(std::move(picture), radii, 1.f, sharp);
}
ui::Element fitted_picture_d(ui::Image picture, CornerRadii radii) {
  return FittedPictureWidget(std::move(picture), radii, 1.f, false);
}

ui::Element home_picture_caption(ui::Element content, float bottom_radius) {
  constexpr std::uint32_t kPageDark = 0x0e0e12, kPageLight = 0xf7f8f5;
  const auto alpha = [] {
    return (light_palette_in_use() ? 0.92f : 0.86f) * ui::DrawContext::current().opacity;
  };
  auto fade = ui::container(ui::Space(ui::Length::fill(), ui::Length::fixed(22)))
                  .width(ui::Length::fill())
                  .height(ui::Length::fixed(22))
                  .style([alpha](const ui::Theme&) {
                    const ui::Color page = theme_color(kPageDark, kPageLight);
                    ui::ContainerStyle s;
                    s.background = ui::LinearGradient{0, {{0, page.with_alpha(alpha())}, {1, page.with_alpha(0)}}};
                    return s;
                  });
  auto panel = ui::container(std::move(content)).width(ui::Length::fill()).style([alpha, bottom_radius](const ui::Theme&) {
    ui::ContainerStyle s;
    s.background = theme_color(kPageDark, kPageLight).with_alpha(alpha());
    s.border.radius = ui::Radius{0, 0, bottom_radius, bottom_radius};
    return s;
  });
  return ui::column(ui::Space(ui::Length::fill(), ui::Length::fill()), std::move(fade), std::move(panel))
      .width(ui::Length::fill())
      .height(ui::Length::fill());
}

}  // namespace tarvik::app
