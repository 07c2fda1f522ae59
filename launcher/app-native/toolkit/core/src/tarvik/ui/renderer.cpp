#include "tarvik/ui/renderer.h"

#include <algorithm>
#include <atomic>
#include <cmath>
#include <fstream>
#include <sstream>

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

Rectangle fit_rect(ContentFit fit, Size image, const Rectangle& box) {
  if (!(image.width > 0) || !(image.height > 0)) return box;
  const float sx = box.width / image.width, sy = box.height / image.height;
  float s = 1;
  switch (fit) {
    case ContentFit::Fill: return box;
    case ContentFit::Contain: s = std::min(sx, sy); break;
    case ContentFit::Cover: s = std::max(sx, sy); break;
    case ContentFit::None: s = 1; break;
    case ContentFit::ScaleDown: s = std::min(1.f, std::min(sx, sy)); break;
  }
  const float w = image.width * s, h = image.height * s;
  return {box.x + (box.width - w) / 2, box.y + (box.height - h) / 2, w, h};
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

namespace {
ImageSizeProbe g_probe = nullptr;

// 64-bit FNV-1a.
std::uint64_t hash_bytes(const std::string& bytes) {
  std::uint64_t h = 0xcbf29ce484222325ull;
  for (unsigned char c : bytes) {
    h ^= c;
    h *= 0x100000001b3ull;
  }
  return h == 0 ? 1 : h;
}
}  // namespace

void set_image_size_probe(ImageSizeProbe probe) { g_probe = probe; }

std::optional<Size> image_size(const Image& image) {
  if (image.source == Image::Source::Rgba) {
    if (image.width <= 0 || image.height <= 0) return std::nullopt;
    return Size{static_cast<float>(image.width), static_cast<float>(image.height)};
  }
  if (g_probe == nullptr) return std::nullopt;
  return g_probe(image);
}

Image Image::from_path(std::string file) {
  Image img;
  img.id = next_resource_id();
  img.source = Source::Path;
  img.path = std::make_shared<const std::string>(std::move(file));
  return img;
}

Image Image::from_bytes(std::string encoded) {
  Image img;
  img.id = next_resource_id();
  img.source = Source::Bytes;
  img.bytes = std::make_shared<const std::string>(std::move(encoded));
  return img;
}

Svg Svg::from_path(const std::string& file) {
  std::ifstream in(file, std::ios::binary);
  std::ostringstream out;
  if (in) out << in.rdbuf();
  return from_data(out.str());
}

Svg Svg::from_data(std::string bytes) {
  Svg s;
  s.id = hash_bytes(bytes);
  s.data = std::make_shared<const std::string>(std::move(bytes));
  return s;
}

}  // namespace tarvik::ui
