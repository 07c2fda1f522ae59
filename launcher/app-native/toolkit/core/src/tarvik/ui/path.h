#pragma once
// Vector paths and how they are filled or stroked: what the canvas draws and the
// renderer paints.
#include <cstdint>
#include <optional>
#include <utility>
#include <variant>
#include <vector>

#include "tarvik/ui/geometry.h"

namespace tarvik::ui {

namespace path {
struct MoveTo { Point to; friend bool operator==(const MoveTo&, const MoveTo&) = default; };
struct LineTo { Point to; friend bool operator==(const LineTo&, const LineTo&) = default; };
struct CubicTo {
  Point control_a;
  Point control_b;
  Point to;
  friend bool operator==(const CubicTo&, const CubicTo&) = default;
};
struct Close { friend bool operator==(const Close&, const Close&) = default; };
using Segment = std::variant<MoveTo, LineTo, CubicTo, Close>;
}  // namespace path

// An immutable list of figures; build one with `Path::Builder` or the shape helpers.
class Path {
 public:
  class Builder {
   public:
    Builder& move_to(Point p);
    Builder& line_to(Point p);
    Builder& bezier_curve_to(Point a, Point b, Point to);
    Builder& quadratic_curve_to(Point control, Point to);
    Builder& close();
    Builder& rectangle(Point top_left, Size size);
    Builder& rounded_rectangle(Point top_left, Size size, Radius radius);
    Builder& circle(Point center, float radius);
    Path build();  // takes the segments; the builder is empty afterwards

   private:
    std::vector<path::Segment> segments_;
    std::optional<Point> current_;
    Point start_{};
  };

  static Path line(Point from, Point to);
  static Path rectangle(Point top_left, Size size);
  static Path rounded_rectangle(Point top_left, Size size, Radius radius);
  static Path circle(Point center, float radius);

  const std::vector<path::Segment>& segments() const { return segments_; }
  bool empty() const { return segments_.empty(); }
  // The box of every point, control points included.
  Rectangle bounds() const;
  friend bool operator==(const Path&, const Path&) = default;

 private:
  std::vector<path::Segment> segments_;
};

// A gradient along the line from `start` to `end` (in the path's coordinates).
struct PathGradient {
  Point start;
  Point end;
  std::vector<std::pair<float, Color>> stops;  // offset 0..1, colour
  friend bool operator==(const PathGradient&, const PathGradient&) = default;
};

using PathPaint = std::variant<Color, PathGradient>;

enum class FillRule : std::uint8_t { NonZero, EvenOdd };
enum class LineCap : std::uint8_t { Butt, Square, Round };
enum class LineJoin : std::uint8_t { Miter, Round, Bevel };

struct Fill {
  PathPaint paint = Color::black();
  FillRule rule = FillRule::NonZero;
  friend bool operator==(const Fill&, const Fill&) = default;
};

// Dash lengths alternate on, off, on, ... in pixels; empty means a solid line.
struct LineDash {
  std::vector<float> segments;
  float offset = 0;
  friend bool operator==(const LineDash&, const LineDash&) = default;
};

struct Stroke {
  PathPaint paint = Color::black();
  float width = 1;
  LineCap cap = LineCap::Butt;
  LineJoin join = LineJoin::Miter;
  LineDash dash;
  friend bool operator==(const Stroke&, const Stroke&) = default;
};

}  // namespace tarvik::ui
