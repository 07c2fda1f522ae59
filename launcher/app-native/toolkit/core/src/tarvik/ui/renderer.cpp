#include "tarvik/ui/renderer.h"

#include <atomic>
#include <cmath>

namespace tarvik::ui {

namespace {
std::uint64_t next_resource_id() {
  static std::atomic<std::uint64_t> next{1};
  return next.fetch_add(1, std::memory_order_relaxed);
}
}  // namespace

std::pair<Point, Point> LinearGradient::endpoints(const Rectangle& r) const {
  // Screen y grows downwards; angle 0 points up.
  float dx = std::sin(angle), dy = -std::cos(angle);
  float half = std::abs(r.width * 0.5f * dx) + std::abs(r.height * 0.5f * dy);
  Point c = r.center();
  return {Point{c.x - dx * half, c.y - dy * half}, Point{c.x + dx * half, c.y + dy * half}};
}

Image Image::from_rgba(int w, int h, std::vector<std::uint8_t> pixels) {
  Image img;
  img.id = next_resource_id();
  // A size that does not match the pixel count gives an empty picture, never a read past the end.
  if (w <= 0 || h <= 0 || pixels.size() != static_cast<std::size_t>(w) * static_cast<std::size_t>(h) * 4) {
    w = 0;
    h = 0;
    pixels.clear();
  }
  img.width = w;
  img.height = h;
  img.rgba = std::make_shared<const std::vector<std::uint8_t>>(std::move(pixels));
  return img;
}

Svg Svg::from_data(std::string bytes) {
  Svg s;
  s.id = next_resource_id();
  s.data = std::make_shared<const std::string>(std::move(bytes));
  return s;
}

}  // namespace tarvik::ui
