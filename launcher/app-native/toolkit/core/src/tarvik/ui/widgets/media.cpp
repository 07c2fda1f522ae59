#include "tarvik/ui/widgets/media.h"

namespace tarvik::ui {

Node ImageWidget::layout(Tree&, Renderer&, const Limits& limits) {
  const Size natural = image_size(image_).value_or(Size{0, 0});
  const Limits own = limits.width(width_).height(height_);
  Size intrinsic = natural;
  // Shrink lengths keep the picture's proportions inside the limits.
  if (natural.width > 0 && natural.height > 0) {
    Size box = own.max.min(natural);
    const float s = std::min(box.width / natural.width, box.height / natural.height);
    intrinsic = {natural.width * s, natural.height * s};
  }
  return Node(own.resolve(width_, height_, intrinsic));
}

void ImageWidget::draw(const Tree&, Renderer& renderer, const Theme&, const Style&, Layout layout, mouse::Cursor,
                       const Rectangle& viewport) const {
  const Rectangle b = layout.bounds();
  if (b.empty()) return;
  const Size natural = image_size(image_).value_or(b.size());
  ImageStyle s = style_;
  s.clip = b.intersection(viewport);
  renderer.draw_image(image_, fit_rect(fit_, natural, b), s);
}

void SvgWidget::draw(const Tree&, Renderer& renderer, const Theme&, const Style&, Layout layout, mouse::Cursor,
                     const Rectangle&) const {
  const Rectangle b = layout.bounds();
  if (b.empty()) return;
  renderer.draw_svg(svg_, b, color_, opacity_);
}

}  // namespace tarvik::ui
