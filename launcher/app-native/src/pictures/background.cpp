#include "pictures/background.h"

#include <QImage>
#include <algorithm>
#include <atomic>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <mutex>
#include <numbers>

#include "tarvik/ui/qt/images.h"

namespace tarvik::app {

namespace fs = std::filesystem;

namespace {

constexpr std::uint32_t kTile = 256;
constexpr std::uint32_t kMiniature = 12;

struct LastSource {
  std::mutex mu;
  fs::path path;
  std::shared_ptr<const QImage> image;
};
LastSource& last_source() {
  static auto* s = new LastSource();
  return *s;
}
std::atomic<std::uint64_t> decoded_count{0};

void trace(const BackgroundRequest& r) {
  const char* log = std::getenv("TARVIK_SCROLL_LOG");
  if (!log) return;
  std::FILE* f = std::fopen(log, "a");
  if (!f) return;
  const std::string name = QString::fromUtf8(r.path.filename().string()).toStdString();
  std::fprintf(f, "compose %ux%u %s\n", r.width, r.height, name.c_str());
  std::fclose(f);
}

std::shared_ptr<const QImage> source_picture(const fs::path& path) {
  auto& last = last_source();
  {
    std::lock_guard lock(last.mu);
    if (last.image && last.path == path) return last.image;
  }
  auto decoded = ui::qt::decode_image(ui::Image::from_path(path.string()));
  if (decoded.status != ui::qt::DecodedImage::Status::Ok || decoded.image.isNull()) return nullptr;
  ++decoded_count;
  // Kept premultiplied, the format Qt scales fastest.
  auto image = std::make_shared<const QImage>(std::move(decoded.image));
  std::lock_guard lock(last.mu);
  last.path = path;
  last.image = image;
  return image;
}

float fade_strength(const std::vector<FadeStop>& stops, float t) {
  if (t <= stops.front().offset) return stops.front().strength;
  for (std::size_t i = 1; i < stops.size(); ++i) {
    if (stops[i].offset >= t) {
      const FadeStop& a = stops[i - 1];
      const FadeStop& b = stops[i];
      return (t - a.offset) * (b.strength - a.strength) / std::max(b.offset - a.offset, 0.000001f) + a.strength;
    }
  }
  return stops.back().strength;
}

ui::Image rgba_picture(const std::uint8_t* pixels, std::uint32_t stride, std::uint32_t x0, std::uint32_t y0,
                       std::uint32_t w, std::uint32_t h) {
  std::vector<std::uint8_t> px(static_cast<std::size_t>(w) * h * 4);
  for (std::uint32_t y = 0; y < h; ++y)
    std::memcpy(px.data() + static_cast<std::size_t>(y) * w * 4,
                pixels + (static_cast<std::size_t>(y0 + y) * stride + x0) * 4, static_cast<std::size_t>(w) * 4);
  return ui::Image::from_rgba(static_cast<int>(w), static_cast<int>(h), std::move(px));
}

}  // namespace

std::optional<ComposedBackground> compose_background_picture(const BackgroundRequest& request,
                                                            const std::vector<Fade>& fades, const float color[3]) {
  trace(request);
  const std::uint32_t W = std::max<std::uint32_t>(request.width, 1), H = std::max<std::uint32_t>(request.height, 1);
  auto source = source_picture(request.path);
  if (!source) return std::nullopt;

  // Scale to fill and cut the centre. The cut is taken from the source first, so the
  // scaled copy is never larger than the result, whatever the source's proportions.
  const double w0 = source->width(), h0 = source->height();
  const double f = std::max(W / w0, H / h0);
  const double sw = std::max(1.0, std::round(w0 * f)), sh = std::max(1.0, std::round(h0 * f));
  double cx = 0, cy = 0;
  if (static_cast<double>(H) * sw < static_cast<double>(W) * sh) cy = std::floor((sh - H) / 2);
  else cx = std::floor((sw - W) / 2);
  const QRectF cut(cx / f, cy / f, W / f, H / f);
  const QRect region = cut.toAlignedRect().intersected(source->rect());
  // A view of the cut part (no copy), scaled; straight colours again where the source has alpha.
  const QImage part(source->constScanLine(region.y()) + static_cast<std::ptrdiff_t>(region.x()) * 4, region.width(),
                    region.height(), source->bytesPerLine(), source->format());
  QImage scaled = part.scaled(static_cast<int>(W), static_cast<int>(H), Qt::IgnoreAspectRatio, Qt::SmoothTransformation);
  scaled = scaled.convertToFormat(source->hasAlphaChannel() ? QImage::Format_ARGB32 : QImage::Format_RGB32);

  // The picture over the colour, then every fade. Each step mixes toward the same colour,
  // so together they keep P x a x (product of (1 - s)) of the picture and the rest is the
  // colour; the products are worked out once per row and once per column.
  const float a = static_cast<float>(request.opacity) / 1000.f;
  const float K[3] = {color[0] * 255.f, color[1] * 255.f, color[2] * 255.f};
  const auto is_near = [](float angle, float target) { return std::abs(angle - target) <= 0.01f; };
  std::vector<float> row_keep(H, a), column_keep(W, 1.f);
  for (const Fade& fd : fades) {
    if (fd.stops.empty()) continue;
    if (is_near(fd.angle, std::numbers::pi_v<float> / 2)) {
      for (std::uint32_t x = 0; x < W; ++x)
        column_keep[x] *= 1 - std::clamp(fade_strength(fd.stops, static_cast<float>(x) / static_cast<float>(W)), 0.f, 1.f);
      continue;
    }
    const bool down = is_near(fd.angle, std::numbers::pi_v<float>);
    for (std::uint32_t y = 0; y < H; ++y) {
      const float t = down ? static_cast<float>(y) / static_cast<float>(H) : 1.f - static_cast<float>(y) / static_cast<float>(H);
      row_keep[y] *= 1 - std::clamp(fade_strength(fd.stops, t), 0.f, 1.f);
    }
  }
  std::vector<std::uint8_t> px(static_cast<std::size_t>(W) * H * 4);
  const auto channel = [](float v) { return static_cast<std::uint8_t>(std::clamp(std::round(v), 0.f, 255.f)); };
  for (std::uint32_t y = 0; y < H; ++y) {
    const auto* in = reinterpret_cast<const std::uint32_t*>(scaled.constScanLine(static_cast<int>(y)));
    std::uint8_t* out = px.data() + static_cast<std::size_t>(y) * W * 4;
    for (std::uint32_t x = 0; x < W; ++x) {
      const std::uint32_t v = in[x];  // 0xAARRGGBB
      const float keep = row_keep[y] * column_keep[x], rest = 1 - keep;
      out[x * 4 + 0] = channel(static_cast<float>((v >> 16) & 0xff) * keep + K[0] * rest);
      out[x * 4 + 1] = channel(static_cast<float>((v >> 8) & 0xff) * keep + K[1] * rest);
      out[x * 4 + 2] = channel(static_cast<float>(v & 0xff) * keep + K[2] * rest);
      out[x * 4 + 3] = 255;
    }
  }
  scaled = QImage();

  ComposedBackground result;
  result.width = W;
  result.height = H;

  // The blurred miniature: 12 x 12 block means, then two 3 x 3 mean passes.
  const std::uint32_t bw = (W + kMiniature - 1) / kMiniature, bh = (H + kMiniature - 1) / kMiniature;
  std::vector<std::uint32_t> mini(static_cast<std::size_t>(bw) * bh * 4);
  for (std::uint32_t by = 0; by < bh; ++by) {
    for (std::uint32_t bx = 0; bx < bw; ++bx) {
      const std::uint32_t x1 = std::min(W, (bx + 1) * kMiniature), y1 = std::min(H, (by + 1) * kMiniature);
      std::uint64_t sum[4] = {0, 0, 0, 0};
      for (std::uint32_t y = by * kMiniature; y < y1; ++y) {
        const std::uint8_t* p = px.data() + (static_cast<std::size_t>(y) * W + bx * kMiniature) * 4;
        for (std::uint32_t x = bx * kMiniature; x < x1; ++x, p += 4)
          for (int i = 0; i < 4; ++i) sum[i] += p[i];
      }
      const std::uint64_t n = static_cast<std::uint64_t>(x1 - bx * kMiniature) * (y1 - by * kMiniature);
      for (int i = 0; i < 4; ++i) mini[(static_cast<std::size_t>(by) * bw + bx) * 4 + i] = static_cast<std::uint32_t>(sum[i] / n);
    }
  }
  for (int pass = 0; pass < 2; ++pass) {
    const std::vector<std::uint32_t> prev = mini;
    for (std::uint32_t y = 0; y < bh; ++y) {
      for (std::uint32_t x = 0; x < bw; ++x) {
        std::uint32_t sum[4] = {0, 0, 0, 0}, n = 0;
        for (std::uint32_t yy = y == 0 ? 0 : y - 1; yy <= std::min(bh - 1, y + 1); ++yy)
          for (std::uint32_t xx = x == 0 ? 0 : x - 1; xx <= std::min(bw - 1, x + 1); ++xx, ++n)
            for (int i = 0; i < 4; ++i) sum[i] += prev[(static_cast<std::size_t>(yy) * bw + xx) * 4 + i];
        for (int i = 0; i < 4; ++i) mini[(static_cast<std::size_t>(y) * bw + x) * 4 + i] = sum[i] / n;
      }
    }
  }
  std::vector<std::uint8_t> blurred(mini.size());
  std::transform(mini.begin(), mini.end(), blurred.begin(), [](std::uint32_t v) { return static_cast<std::uint8_t>(v); });
  result.blurred = ui::Image::from_rgba(static_cast<int>(bw), static_cast<int>(bh), std::move(blurred));
  result.blurred_width = bw;
  result.blurred_height = bh;

  for (std::uint32_t y = 0; y < H; y += kTile) {
    std::vector<BackgroundTile> row;
    const std::uint32_t th = std::min(kTile, H - y);
    for (std::uint32_t x = 0; x < W; x += kTile) {
      const std::uint32_t tw = std::min(kTile, W - x);
      row.push_back(BackgroundTile{rgba_picture(px.data(), W, x, y, tw, th), tw, th});
    }
    result.tiles.push_back(std::move(row));
  }
  return result;
}

std::uint64_t background_sources_decoded() { return decoded_count.load(); }

void reset_background_source() {
  auto& last = last_source();
  std::lock_guard lock(last.mu);
  last.path.clear();
  last.image.reset();
}

}  // namespace tarvik::app
