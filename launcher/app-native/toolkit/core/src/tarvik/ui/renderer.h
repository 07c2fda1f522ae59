#pragma once
// The drawing interface every backend implements, with its primitives.
#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <variant>
#include <vector>

#include "tarvik/ui/geometry.h"
#include "tarvik/ui/path.h"
#include "tarvik/ui/primitive.h"
#include "tarvik/ui/text.h"

namespace tarvik::ui {

struct Border {
  Color color = Color::transparent();
  float width = 0;
  Radius radius;
  friend bool operator==(const Border&, const Border&) = default;
};

struct Shadow {
  Color color = Color::transparent();
  Vector offset;
  float blur_radius = 0;
  friend bool operator==(const Shadow&, const Shadow&) = default;
};

struct Quad {
  Rectangle bounds;
  Border border;
  Shadow shadow;
  friend bool operator==(const Quad&, const Quad&) = default;
};

struct ColorStop {
  float offset = 0;
  Color color;
  friend bool operator==(const ColorStop&, const ColorStop&) = default;
};

// Angle in radians: 0 runs from the bottom edge (first stop) to the top edge,
// pi/2 from the left edge to the right edge, pi from the top edge to the bottom.
struct LinearGradient {
  float angle = 0;
  std::vector<ColorStop> stops;
  friend bool operator==(const LinearGradient&, const LinearGradient&) = default;
  // Start and end points of the gradient line over `r`.
  std::pair<Point, Point> endpoints(const Rectangle& r) const;
};

using Background = std::variant<Color, LinearGradient>;

// A picture: straight RGBA pixels, or a file path or encoded bytes that the Qt part
// decodes when the picture is first drawn. Every handle made gets its own id from a
// process-wide counter; copies share it, and caches key on it.
struct Image {
  enum class Source : std::uint8_t { Rgba, Path, Bytes };
  std::uint64_t id = 0;
  Source source = Source::Rgba;
  int width = 0;   // known for RGBA pixels; 0 for a path or bytes until decoded
  int height = 0;
  std::shared_ptr<const std::vector<std::uint8_t>> rgba;
  std::shared_ptr<const std::string> path;   // Source::Path
  std::shared_ptr<const std::string> bytes;  // Source::Bytes
  static Image from_rgba(int w, int h, std::vector<std::uint8_t> pixels);
  static Image from_path(std::string file);
  static Image from_bytes(std::string encoded);
  friend bool operator==(const Image& a, const Image& b) { return a.id == b.id; }
};

// The size of a picture in pixels, when it can be known: RGBA pixels directly, other
// sources through the decoder the Qt part installs (which reads only the header).
std::optional<Size> image_size(const Image& image);
using ImageSizeProbe = std::optional<Size> (*)(const Image&);
void set_image_size_probe(ImageSizeProbe probe);

enum class FilterMethod : std::uint8_t { Linear, Nearest };

// How a picture fills its box: stretched (fill), whole inside it (contain), covering
// it with the overflow cut off (cover), at its own size (none), or contain but never
// larger than its own size (scale down). Pictures are centred in the box.
enum class ContentFit : std::uint8_t { Fill, Contain, Cover, None, ScaleDown };

// Where a picture of `image` size is drawn for `box`; draw it clipped to `box`.
Rectangle fit_rect(ContentFit fit, Size image, const Rectangle& box);

struct ImageStyle {
  FilterMethod filter = FilterMethod::Linear;
  float opacity = 1;
  Radius radius;       // the picture is clipped to these corners
  Rectangle clip{-kInfinity / 2, -kInfinity / 2, kInfinity, kInfinity};
  friend bool operator==(const ImageStyle&, const ImageStyle&) = default;
};

// SVG document bytes, shared and immutable. The id is a hash of the bytes, so two
// handles of the same document share cached renderings.
struct Svg {
  std::uint64_t id = 0;
  std::shared_ptr<const std::string> data;
  static Svg from_data(std::string bytes);
  // Reads the file; an unreadable file gives an empty document (drawn as nothing).
  static Svg from_path(const std::string& file);
  friend bool operator==(const Svg& a, const Svg& b) { return a.id == b.id; }
};

class Renderer {
 public:
  virtual ~Renderer() = default;
  virtual TextSystem& text_system() = 0;

  virtual void fill_quad(const Quad& quad, const Background& background) = 0;
  virtual void fill_paragraph(const std::shared_ptr<const Paragraph>& paragraph, Point position, Color color,
                              const Rectangle& clip) = 0;
  virtual void draw_image(const Image& image, const Rectangle& bounds, const ImageStyle& style) = 0;
  // `color`: draw every painted pixel of the SVG in this colour (alpha kept).
  virtual void draw_svg(const Svg& svg, const Rectangle& bounds, std::optional<Color> color, float opacity) = 0;

  // Vector paths (canvas drawing). Backends without path support draw nothing.
  virtual void fill_path(const Path& /*path*/, const Fill& /*fill*/) {}
  virtual void stroke_path(const Path& /*path*/, const Stroke& /*stroke*/) {}
  // A custom GPU primitive over `bounds`; only the GPU renderer draws it, so widgets
  // ask `is_gpu()` first and draw something else (a picture) on the software renderer.
  virtual void draw_primitive(const Rectangle& /*bounds*/, std::shared_ptr<Primitive> /*primitive*/) {}
  virtual bool is_gpu() const { return false; }

  // A clip layer: what is drawn until the matching end stays inside `clip`.
  virtual void start_layer(const Rectangle& clip) = 0;
  virtual void end_layer() = 0;
  // Composed with the current transformation until the matching end.
  virtual void start_transformation(const Transformation& t) = 0;
  virtual void end_transformation() = 0;

  template <class F>
  void with_layer(const Rectangle& clip, F&& draw);
  template <class F>
  void with_transformation(const Transformation& t, F&& draw);
  template <class F>
  void with_translation(Vector v, F&& draw) {
    with_transformation(Transformation::translate(v.x, v.y), std::forward<F>(draw));
  }
};

// Ends the layer or transformation also when drawing is abandoned by an exception.
class LayerScope {
 public:
  LayerScope(Renderer& r, const Rectangle& clip) : r_(r) { r_.start_layer(clip); }
  ~LayerScope() { r_.end_layer(); }
  LayerScope(const LayerScope&) = delete;
  LayerScope& operator=(const LayerScope&) = delete;

 private:
  Renderer& r_;
};

class TransformationScope {
 public:
  TransformationScope(Renderer& r, const Transformation& t) : r_(r) { r_.start_transformation(t); }
  ~TransformationScope() { r_.end_transformation(); }
  TransformationScope(const TransformationScope&) = delete;
  TransformationScope& operator=(const TransformationScope&) = delete;

 private:
  Renderer& r_;
};

template <class F>
void Renderer::with_layer(const Rectangle& clip, F&& draw) {
  LayerScope scope(*this, clip);
  draw();
}

template <class F>
void Renderer::with_transformation(const Transformation& t, F&& draw) {
  TransformationScope scope(*this, t);
  draw();
}

}  // namespace tarvik::ui
