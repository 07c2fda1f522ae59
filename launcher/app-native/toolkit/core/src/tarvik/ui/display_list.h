#pragma once
// A recording renderer: the frame as a list of draw commands with the area each one
// touches on screen, and the damage between two frames.
#include <variant>
#include <vector>

#include "tarvik/ui/renderer.h"

namespace tarvik::ui {

namespace draw {
struct FillQuad {
  Quad quad;
  Background background;
  friend bool operator==(const FillQuad&, const FillQuad&) = default;
};
struct FillText {
  std::shared_ptr<const Paragraph> paragraph;
  Point position;
  Color color;
  Rectangle clip;
  friend bool operator==(const FillText& a, const FillText& b) {
    bool same = a.paragraph == b.paragraph ||
                (a.paragraph && b.paragraph && a.paragraph->spec() == b.paragraph->spec());
    return same && a.position == b.position && a.color == b.color && a.clip == b.clip;
  }
};
struct DrawImage {
  Image image;
  Rectangle bounds;
  ImageStyle style;
  friend bool operator==(const DrawImage&, const DrawImage&) = default;
};
struct DrawSvg {
  Svg svg;
  Rectangle bounds;
  std::optional<Color> color;
  float opacity = 1;
  friend bool operator==(const DrawSvg&, const DrawSvg&) = default;
};
struct PushClip {
  Rectangle clip;
  friend bool operator==(const PushClip&, const PushClip&) = default;
};
struct PopClip {
  friend bool operator==(const PopClip&, const PopClip&) = default;
};
struct PushTransform {
  Transformation transformation;
  friend bool operator==(const PushTransform&, const PushTransform&) = default;
};
struct PopTransform {
  friend bool operator==(const PopTransform&, const PopTransform&) = default;
};
struct FillPath {
  Path path;
  Fill fill;
  friend bool operator==(const FillPath&, const FillPath&) = default;
};
struct StrokePath {
  Path path;
  Stroke stroke;
  friend bool operator==(const StrokePath&, const StrokePath&) = default;
};
// Never equal to another frame's: a primitive draws anew every frame.
struct DrawPrimitive {
  Rectangle bounds;
  std::shared_ptr<Primitive> primitive;
  friend bool operator==(const DrawPrimitive&, const DrawPrimitive&) { return false; }
};
using Command = std::variant<FillQuad, FillText, DrawImage, DrawSvg, PushClip, PopClip, PushTransform, PopTransform,
                             FillPath, StrokePath, DrawPrimitive>;
}  // namespace draw

class DisplayList final : public Renderer {
 public:
  explicit DisplayList(TextSystem& text) : text_(&text) {}

  TextSystem& text_system() override { return *text_; }
  void fill_quad(const Quad& quad, const Background& background) override;
  void fill_paragraph(const std::shared_ptr<const Paragraph>& paragraph, Point position, Color color,
                      const Rectangle& clip) override;
  void draw_image(const Image& image, const Rectangle& bounds, const ImageStyle& style) override;
  void draw_svg(const Svg& svg, const Rectangle& bounds, std::optional<Color> color, float opacity) override;
  void fill_path(const Path& path, const Fill& fill) override;
  void stroke_path(const Path& path, const Stroke& stroke) override;
  void draw_primitive(const Rectangle& bounds, std::shared_ptr<Primitive> primitive) override;
  // Whether the list will be painted by the GPU renderer (set by the window).
  bool is_gpu() const override { return gpu_; }
  void set_gpu(bool gpu) { gpu_ = gpu; }
  void start_layer(const Rectangle& clip) override;
  void end_layer() override;
  void start_transformation(const Transformation& t) override;
  void end_transformation() override;

  void clear();
  const std::vector<draw::Command>& commands() const { return commands_; }
  // The area of the window each command paints (after transformation and clip).
  const std::vector<Rectangle>& extents() const { return extents_; }
  // The transformation in force for each command.
  const std::vector<Transformation>& transforms() const { return transforms_; }
  std::size_t size() const { return commands_.size(); }
  // Every command of a kind, in order, for tests.
  template <class T>
  std::vector<T> all() const {
    std::vector<T> out;
    for (const auto& c : commands_) {
      if (const T* p = std::get_if<T>(&c)) out.push_back(*p);
    }
    return out;
  }

 private:
  void record(draw::Command c, Rectangle local_extent);
  TextSystem* text_;
  std::vector<draw::Command> commands_;
  std::vector<Rectangle> extents_;
  std::vector<Transformation> transforms_;
  std::vector<Transformation> transform_stack_;
  std::vector<Rectangle> clip_stack_;
  bool gpu_ = false;
};

// The window areas that differ between two frames: where a command changed, was
// added or went away, both its old and its new area. Few rectangles, possibly
// overlapping; empty when the frames are the same.
std::vector<Rectangle> damage(const DisplayList& before, const DisplayList& after);

// The area a quad paints, its shadow included.
Rectangle quad_extent(const Quad& quad);

}  // namespace tarvik::ui
