#pragma once
// Pictures and SVG documents as widgets.
#include <optional>

#include "tarvik/ui/widget.h"

namespace tarvik::ui {

// A picture fitted into its box. Its natural size is the picture's own (0 x 0 while
// it cannot be known, for example for bytes that do not decode).
class ImageWidget final : public Widget {
 public:
  explicit ImageWidget(Image image) : image_(std::move(image)) {}
  ImageWidget&& width(Length w) && { width_ = w; return std::move(*this); }
  ImageWidget&& height(Length h) && { height_ = h; return std::move(*this); }
  ImageWidget&& content_fit(ContentFit f) && { fit_ = f; return std::move(*this); }
  ImageWidget&& filter(FilterMethod f) && { style_.filter = f; return std::move(*this); }
  ImageWidget&& opacity(float o) && { style_.opacity = o; return std::move(*this); }
  ImageWidget&& radius(Radius r) && { style_.radius = r; return std::move(*this); }

  Lengths size() const override { return {width_, height_}; }
  Node layout(Tree& tree, Renderer& renderer, const Limits& limits) override;
  void draw(const Tree& tree, Renderer& renderer, const Theme& theme, const Style& style, Layout layout,
            mouse::Cursor cursor, const Rectangle& viewport) const override;

 private:
  Image image_;
  Length width_ = Length::shrink();
  Length height_ = Length::shrink();
  ContentFit fit_ = ContentFit::Contain;
  ImageStyle style_;
};

inline ImageWidget image(Image handle) { return ImageWidget(std::move(handle)); }

// An SVG document drawn into its box (filling it by default), optionally in one colour.
class SvgWidget final : public Widget {
 public:
  explicit SvgWidget(Svg svg) : svg_(std::move(svg)) {}
  SvgWidget&& width(Length w) && { width_ = w; return std::move(*this); }
  SvgWidget&& height(Length h) && { height_ = h; return std::move(*this); }
  SvgWidget&& color(Color c) && { color_ = c; return std::move(*this); }
  SvgWidget&& opacity(float o) && { opacity_ = o; return std::move(*this); }

  Lengths size() const override { return {width_, height_}; }
  Node layout(Tree&, Renderer&, const Limits& limits) override {
    return Node(limits.width(width_).height(height_).resolve(width_, height_, Size{0, 0}));
  }
  void draw(const Tree& tree, Renderer& renderer, const Theme& theme, const Style& style, Layout layout,
            mouse::Cursor cursor, const Rectangle& viewport) const override;

 private:
  Svg svg_;
  Length width_ = Length::fill();
  Length height_ = Length::shrink();
  std::optional<Color> color_;
  float opacity_ = 1;
};

inline SvgWidget svg(Svg document) { return SvgWidget(std::move(document)); }

}  // namespace tarvik::ui
