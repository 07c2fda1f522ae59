#include "backdrop/backdrop_card.h"

#include <algorithm>
#include <array>
#include <atomic>
#include <cmath>
#include <unordered_map>

#include "pictures/qimage_pixels.h"
#include "pictures/resample.h"
#include "tarvik/locked.h"
#include "tarvik/ui/draw_context.h"
#include "tarvik/ui/qt/images.h"
#include "tarvik/ui/widgets/layout_widgets.h"
#include "theme/style_parts.h"
#include "theme/styles.h"
#include "widgets/fitted_picture.h"
#include "widgets/icon_element.h"

namespace tarvik::app {

namespace {

struct HandleId {
  ui::Image::Source kind;
  std::uint64_t id;
  friend bool operator==(const HandleId&, const HandleId&) = default;
};
struct HandleIdHash {
  std::size_t operator()(const HandleId& h) const { return std::hash<std::uint64_t>{}(h.id) ^ static_cast<std::size_t>(h.kind); }
};
using BackdropMap = std::unordered_map<HandleId, std::optional<ui::Image>, HandleIdHash>;
Locked<BackdropMap>& backdrop_cache() {
  static auto* cache = new Locked<BackdropMap>();
  return *cache;
}
std::atomic<std::uint64_t> g_made{0};

bool light() { return light_palette_in_use(); }
ui::Color ink(float alpha) {
  return (light() ? ui::Color{0, 0, 0, 1} : ui::Color{1, 1, 1, 1}).with_alpha(alpha * style_parts::draw_opacity());
}

std::uint8_t byte(float v) { return static_cast<std::uint8_t>(std::clamp(std::round(v), 0.f, 255.f)); }

std::optional<std::vector<std::uint8_t>> straight_pixels(const ui::Image& picture, int& w, int& h) {
  if (picture.source == ui::Image::Source::Rgba) {
    if (!picture.rgba || picture.width <= 0 || picture.height <= 0) return std::nullopt;
    const std::uint64_t pixels = static_cast<std::uint64_t>(picture.width) * static_cast<std::uint64_t>(picture.height);
    if (pixels > picture.rgba->size() / 4) return std::nullopt;
    const std::uint64_t need = pixels * 4;
    w = picture.width;
    h = picture.height;
    return std::vector<std::uint8_t>(picture.rgba->begin(), picture.rgba->begin() + static_cast<std::ptrdiff_t>(need));
  }
  auto decoded = ui::qt::decode_image(picture);
  if (decoded.status != ui::qt::DecodedImage::Status::Ok) return std::nullopt;
  w = decoded.image.width();
  h = decoded.image.height();
  return rgba_pixels(decoded.image);
}


ui::Element plain_card(ui::Element content, float height) {
  return ui::container(std::move(content))
      .width(ui::Length::fill())
      .height(ui::Length::fixed(height))
      .padding(ui::Padding{10, 12, 10, 12})
      .align_y(ui::Alignment::Center)
      .style([](const ui::Theme&) { return card_style_inset(); });
}

}  // namespace

std::vector<std::uint8_t> card_backdrop_pixels(const std::vector<std::uint8_t>& rgba, int w, int h) {
  constexpr int W = kCardBackdropWidth, H = kCardBackdropHeight;
  const double scale = std::max(static_cast<double>(W) / w, static_cast<double>(H) / h);
  const int sw = std::max(1, static_cast<int>(std::lround(w * scale)));
  const int sh = std::max(1, static_cast<int>(std::lround(h * scale)));
  const std::vector<std::uint8_t> scaled =
      sw == w && sh == h ? rgba : resample_rgba(rgba, w, h, sw, sh, ResampleFilter::Triangle);
  const int left = std::max(0, (sw - W) / 2), top = std::max(0, (sh - H) / 2);

  // Cut out, flattened over dark grey.
  std::vector<float> px(static_cast<std::size_t>(W) * H * 3, 24.f);
  for (int y = 0; y < std::min(H, sh); ++y) {
    for (int x = 0; x < std::min(W, sw); ++x) {
      const std::uint8_t* s = &scaled[(static_cast<std::size_t>(top + y) * sw + left + x) * 4];
      const float a = s[3] / 255.f;
      for (int c = 0; c < 3; ++c) px[(static_cast<std::size_t>(y) * W + x) * 3 + c] = byte(s[c] * a + 24.f * (1 - a));
    }
  }
  // Gaussian of 45 taps, sigma 7, rows then columns, edges repeated.
  std::array<float, 45> taps{};
  float sum = 0;
  for (int i = 0; i < 45; ++i) sum += taps[i] = std::exp(-static_cast<float>((i - 22) * (i - 22)) / 98.f);
  for (auto& t : taps) t /= sum;
  std::vector<float> tmp(px.size());
  for (int y = 0; y < H; ++y)
    for (int x = 0; x < W; ++x)
      for (int c = 0; c < 3; ++c) {
        float acc = 0;
        for (int i = 0; i < 45; ++i) {
          const int sx = std::clamp(x + i - 22, 0, W - 1);
          acc += taps[i] * px[(static_cast<std::size_t>(y) * W + sx) * 3 + c];
        }
        tmp[(static_cast<std::size_t>(y) * W + x) * 3 + c] = acc;
      }
  for (int y = 0; y < H; ++y)
    for (int x = 0; x < W; ++x)
      for (int c = 0; c < 3; ++c) {
        float acc = 0;
        for (int i = 0; i < 45; ++i) {
          const int sy = std::clamp(y + i - 22, 0, H - 1);
          acc += taps[i] * tmp[(static_cast<std::size_t>(sy) * W + x) * 3 + c];
        }
        px[(static_cast<std::size_t>(y) * W + x) * 3 + c] = byte(acc);
      }
  // More saturated.
  std::vector<std::uint8_t> out(static_cast<std::size_t>(W) * H * 4);
  for (std::size_t p = 0; p < static_cast<std::size_t>(W) * H; ++p) {
    const float r = px[p * 3], g = px[p * 3 + 1], b = px[p * 3 + 2];
    const float luma = 0.3f * r + 0.59f * g + 0.11f * b;
    out[p * 4] = byte((r - luma) * 1.35f + luma);
    out[p * 4 + 1] = byte((g - luma) * 1.35f + luma);
    out[p * 4 + 2] = byte((b - luma) * 1.35f + luma);
    out[p * 4 + 3] = 255;
  }
  return out;
}

std::optional<ui::Image> make_card_backdrop(const ui::Image& picture) {
  int w = 0, h = 0;
  auto pixels = straight_pixels(picture, w, h);
  if (!pixels || w < 2 || h < 2) return std::nullopt;
  g_made.fetch_add(1, std::memory_order_relaxed);
  return ui::Image::from_rgba(kCardBackdropWidth, kCardBackdropHeight, card_backdrop_pixels(*pixels, w, h));
}

ui::Element picture_tile(std::optional<ui::Image> picture, float size) {
  if (picture) {
    return ui::container(fitted_picture_c(std::move(*picture), CornerRadii{9, 9, 9, 9}, false))
        .width(ui::Length::fixed(size))
        .height(ui::Length::fixed(size))
        .padding(1)
        .style([](const ui::Theme&) { return style_parts::box(std::nullopt, 10, ink(0.14f), 1); });
  }
  return ui::container(icon_element(kGlobeIcon, 0.45f * size, tint_safe_text_color(muted_text_color())))
      .width(ui::Length::fixed(size))
      .height(ui::Length::fixed(size))
      .center()
      .style([](const ui::Theme&) { return style_parts::box(ui::Background{theme_color(0x262630, 0xe6eae3)}, 0); });
}

ui::Element backdrop_card(std::optional<ui::Image> picture, ui::Element content, float height) {
  if (!picture) return plain_card(std::move(content), height);
  const HandleId key{picture->source, picture->id};
  std::optional<ui::Image> backdrop;
  bool known = false;
  {
    auto cache = backdrop_cache().lock();
    if (cache.poisoned()) return plain_card(std::move(content), height);
    if (auto it = cache->find(key); it != cache->end()) {
      known = true;
      backdrop = it->second;
    }
  }
  if (!known) {
    backdrop = make_card_backdrop(*picture);
    auto cache = backdrop_cache().lock();
    if (!cache.poisoned()) {
      if (cache->size() > kCardBackdropLimit) cache->clear();
      (*cache)[key] = backdrop;
    }
  }
  if (!backdrop) return plain_card(std::move(content), height);
  std::vector<ui::Element> layers;
  layers.emplace_back(ui::Space(ui::Length::fill(), ui::Length::fixed(height)));
  layers.emplace_back(fitted_picture_c(std::move(*backdrop), CornerRadii{12, 12, 12, 12}, false));
  layers.emplace_back(ui::container(ui::Space(ui::Length::fill(), ui::Length::fill()))
                          .width(ui::Length::fill())
                          .height(ui::Length::fill())
                          .style([](const ui::Theme&) {
                            const bool l = light();
                            const ui::Color card = l ? ui::Color::hex(0xffffff) : ui::Color::hex(0x16161c);
                            const float o = style_parts::draw_opacity();
                            const std::array<float, 3> a = l ? std::array<float, 3>{0.92f, 0.80f, 0.62f}
                                                             : std::array<float, 3>{0.90f, 0.74f, 0.42f};
                            ui::LinearGradient g{static_cast<float>(M_PI / 2),
                                                 {{0.f, card.with_alpha(a[0] * o)},
                                                  {0.5f, card.with_alpha(a[1] * o)},
                                                  {1.f, card.with_alpha(a[2] * o)}}};
                            return style_parts::box(ui::Background{std::move(g)}, 12, ink(0.08f), 1);
                          }));
  layers.emplace_back(ui::container(std::move(content))
                          .width(ui::Length::fill())
                          .height(ui::Length::fill())
                          .padding(ui::Padding{10, 12, 10, 12})
                          .align_y(ui::Alignment::Center));
  return ui::Stack(std::move(layers)).width(ui::Length::fill()).height(ui::Length::fixed(height));
}

std::size_t card_backdrops_cached() { return backdrop_cache().lock()->size(); }
std::uint64_t card_backdrops_made() { return g_made.load(); }
void reset_card_backdrops() { backdrop_cache().lock()->clear(); }

}  // namespace tarvik::app
