#pragma once
// Points, sizes, rectangles, paddings, corner radii, colours and 2-D affine transformations.
#include <algorithm>
#include <array>
#include <cmath>
#include <cstdint>
#include <limits>
#include <optional>

namespace tarvik::ui {

inline constexpr float kInfinity = std::numeric_limits<float>::infinity();

struct Vector {
  float x = 0;
  float y = 0;
  friend bool operator==(const Vector&, const Vector&) = default;
  Vector operator+(Vector o) const { return {x + o.x, y + o.y}; }
  Vector operator-(Vector o) const { return {x - o.x, y - o.y}; }
  Vector operator-() const { return {-x, -y}; }
  Vector operator*(float s) const { return {x * s, y * s}; }
};

struct Point {
  float x = 0;
  float y = 0;
  friend bool operator==(const Point&, const Point&) = default;
  Point operator+(Vector v) const { return {x + v.x, y + v.y}; }
  Point operator-(Vector v) const { return {x - v.x, y - v.y}; }
  Vector operator-(Point o) const { return {x - o.x, y - o.y}; }
};

struct Size {
  float width = 0;
  float height = 0;
  friend bool operator==(const Size&, const Size&) = default;
  Size expand(float w, float h) const { return {width + w, height + h}; }
  Size min(Size o) const { return {std::min(width, o.width), std::min(height, o.height)}; }
  Size max(Size o) const { return {std::max(width, o.width), std::max(height, o.height)}; }
  Size operator*(float s) const { return {width * s, height * s}; }
};

struct Padding {
  float top = 0;
  float right = 0;
  float bottom = 0;
  float left = 0;
  static constexpr Padding all(float p) { return {p, p, p, p}; }
  static constexpr Padding xy(float x, float y) { return {y, x, y, x}; }
  float horizontal() const { return left + right; }
  float vertical() const { return top + bottom; }
  friend bool operator==(const Padding&, const Padding&) = default;
};

struct Rectangle {
  float x = 0;
  float y = 0;
  float width = 0;
  float height = 0;
  friend bool operator==(const Rectangle&, const Rectangle&) = default;

  static Rectangle from(Point p, Size s) { return {p.x, p.y, s.width, s.height}; }
  Point position() const { return {x, y}; }
  Size size() const { return {width, height}; }
  float right() const { return x + width; }
  float bottom() const { return y + height; }
  Point center() const { return {x + width * 0.5f, y + height * 0.5f}; }
  bool empty() const { return !(width > 0) || !(height > 0); }
  // Left and top edges inside, right and bottom edges outside.
  bool contains(Point p) const { return x <= p.x && p.x < x + width && y <= p.y && p.y < y + height; }
  // True when the two overlap with a positive width and height.
  bool intersects(const Rectangle& o) const {
    return std::max(x, o.x) < std::min(right(), o.right()) && std::max(y, o.y) < std::min(bottom(), o.bottom());
  }
  Rectangle intersection(const Rectangle& o) const {
    float l = std::max(x, o.x), t = std::max(y, o.y);
    float r = std::min(right(), o.right()), b = std::min(bottom(), o.bottom());
    if (r <= l || b <= t) return {l, t, 0, 0};
    return {l, t, r - l, b - t};
  }
  Rectangle united(const Rectangle& o) const {
    if (o.empty()) return *this;
    if (empty()) return o;
    float l = std::min(x, o.x), t = std::min(y, o.y);
    return {l, t, std::max(right(), o.right()) - l, std::max(bottom(), o.bottom()) - t};
  }
  Rectangle expanded(float by) const { return {x - by, y - by, width + 2 * by, height + 2 * by}; }
  Rectangle shrunk(const Padding& p) const {
    return {x + p.left, y + p.top, std::max(0.f, width - p.horizontal()), std::max(0.f, height - p.vertical())};
  }
  Rectangle translated(Vector v) const { return {x + v.x, y + v.y, width, height}; }
  Rectangle scaled(float s) const { return {x * s, y * s, width * s, height * s}; }
};

// Corner radii: top left, top right, bottom right, bottom left.
struct Radius {
  float top_left = 0;
  float top_right = 0;
  float bottom_right = 0;
  float bottom_left = 0;
  static constexpr Radius all(float r) { return {r, r, r, r}; }
  bool is_zero() const { return top_left <= 0 && top_right <= 0 && bottom_right <= 0 && bottom_left <= 0; }
  friend bool operator==(const Radius&, const Radius&) = default;
};

// Linear colour components in 0 to 1, straight (not premultiplied) alpha.
struct Color {
  float r = 0;
  float g = 0;
  float b = 0;
  float a = 1;
  friend bool operator==(const Color&, const Color&) = default;
  static constexpr Color rgb8(std::uint8_t r8, std::uint8_t g8, std::uint8_t b8, float alpha = 1.f) {
    return {static_cast<float>(r8) / 255.f, static_cast<float>(g8) / 255.f, static_cast<float>(b8) / 255.f, alpha};
  }
  static constexpr Color hex(std::uint32_t rgb, float alpha = 1.f) {
    return rgb8(static_cast<std::uint8_t>(rgb >> 16), static_cast<std::uint8_t>(rgb >> 8),
                static_cast<std::uint8_t>(rgb), alpha);
  }
  static constexpr Color transparent() { return {0, 0, 0, 0}; }
  static constexpr Color white() { return {1, 1, 1, 1}; }
  static constexpr Color black() { return {0, 0, 0, 1}; }
  Color with_alpha(float alpha) const { return {r, g, b, alpha}; }
  Color scale_alpha(float f) const { return {r, g, b, a * f}; }
  Color mix(const Color& o, float t) const {
    return {r + (o.r - r) * t, g + (o.g - g) * t, b + (o.b - b) * t, a + (o.a - a) * t};
  }
};

// Row-major 2x3 affine matrix: x' = a x + c y + e, y' = b x + d y + f.
struct Transformation {
  float a = 1, b = 0, c = 0, d = 1, e = 0, f = 0;
  friend bool operator==(const Transformation&, const Transformation&) = default;
  static Transformation identity() { return {}; }
  static Transformation translate(float tx, float ty) { return {1, 0, 0, 1, tx, ty}; }
  static Transformation scale(float sx, float sy) { return {sx, 0, 0, sy, 0, 0}; }
  static Transformation rotate(float radians) {
    float co = std::cos(radians), si = std::sin(radians);
    return {co, si, -si, co, 0, 0};
  }
  // Scale by s about the point p.
  static Transformation scale_about(Point p, float s) {
    return translate(p.x, p.y) * scale(s, s) * translate(-p.x, -p.y);
  }
  // this * o applies o first, then this.
  Transformation operator*(const Transformation& o) const {
    return {a * o.a + c * o.b, b * o.a + d * o.b, a * o.c + c * o.d,
            b * o.c + d * o.d, a * o.e + c * o.f + e, b * o.e + d * o.f + f};
  }
  Point apply(Point p) const { return {a * p.x + c * p.y + e, b * p.x + d * p.y + f}; }
  bool is_identity() const { return *this == Transformation{}; }
  bool is_translation() const { return a == 1 && b == 0 && c == 0 && d == 1; }
  std::optional<Transformation> inverted() const {
    float det = a * d - b * c;
    if (det == 0 || !std::isfinite(det)) return std::nullopt;
    float ia = d / det, ib = -b / det, ic = -c / det, id = a / det;
    return Transformation{ia, ib, ic, id, -(ia * e + ic * f), -(ib * e + id * f)};
  }
  // The bounding box of a transformed rectangle.
  Rectangle map(const Rectangle& r) const {
    std::array<Point, 4> pts{apply({r.x, r.y}), apply({r.right(), r.y}), apply({r.x, r.bottom()}),
                             apply({r.right(), r.bottom()})};
    float l = pts[0].x, t = pts[0].y, rr = pts[0].x, bb = pts[0].y;
    for (const auto& p : pts) {
      l = std::min(l, p.x), t = std::min(t, p.y), rr = std::max(rr, p.x), bb = std::max(bb, p.y);
    }
    return {l, t, rr - l, bb - t};
  }
};

enum class Alignment : std::uint8_t { Start, Center, End };

}  // namespace tarvik::ui
