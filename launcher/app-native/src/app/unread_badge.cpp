#include "app/unread_badge.h"

#include <algorithm>
#include <cmath>

#include "i18n/translation.h"
#include "theme/appearance.h"

namespace tarvik::app {
namespace {

// Five rows of three cells per glyph; bit 2 is the left column.
constexpr std::array<std::array<std::uint8_t, 5>, 11> kGlyphs{{
    {0b111, 0b101, 0b101, 0b101, 0b111},  // 0
    {0b010, 0b110, 0b010, 0b010, 0b111},  // 1
    {0b111, 0b001, 0b111, 0b100, 0b111},  // 2
    {0b111, 0b001, 0b111, 0b001, 0b111},  // 3
    {0b101, 0b101, 0b111, 0b001, 0b001},  // 4
    {0b111, 0b100, 0b111, 0b001, 0b111},  // 5
    {0b111, 0b100, 0b111, 0b101, 0b111},  // 6
    {0b111, 0b001, 0b001, 0b001, 0b001},  // 7
    {0b111, 0b101, 0b111, 0b101, 0b111},  // 8
    {0b111, 0b101, 0b111, 0b001, 0b111},  // 9
    {0b000, 0b010, 0b111, 0b010, 0b000},  // +
}};
constexpr std::size_t kPlus = 10;

std::uint8_t byte_of(float v) { return static_cast<std::uint8_t>(std::clamp(std::lround(v * 255.0f), 0L, 255L)); }

void draw_glyph(BadgePicture& px, std::size_t glyph, int x0, const std::array<std::uint8_t, 3>& rgb) {
  for (int r = 0; r < 5; ++r)
    for (int c = 0; c < 3; ++c) {
      if (((kGlyphs[glyph][r] >> (2 - c)) & 1) == 0) continue;
      for (int dy = 0; dy < 2; ++dy)
        for (int dx = 0; dx < 2; ++dx) {
          const std::size_t at = static_cast<std::size_t>(((3 + 2 * r + dy) * kBadgeSide + x0 + 2 * c + dx) * 4);
          px[at] = rgb[0];
          px[at + 1] = rgb[1];
          px[at + 2] = rgb[2];
          px[at + 3] = 255;
        }
    }
}

}  // namespace

BadgePicture badge_picture(std::uint64_t count, const ui::Color& disc, const ui::Color& number) {
  BadgePicture px{};
  const float disc_rgb[3] = {static_cast<float>(byte_of(disc.r)), static_cast<float>(byte_of(disc.g)),
                             static_cast<float>(byte_of(disc.b))};
  for (int y = 0; y < kBadgeSide; ++y)
    for (int x = 0; x < kBadgeSide; ++x) {
      const double dx = x - 7.5;
      const double dy = y - 7.5;
      const auto a = static_cast<float>(std::clamp(8.0 - std::sqrt(dx * dx + dy * dy), 0.0, 1.0));
      if (a <= 0) continue;
      const std::size_t at = static_cast<std::size_t>((y * kBadgeSide + x) * 4);
      for (int k = 0; k < 3; ++k) px[at + k] = static_cast<std::uint8_t>(std::lround(a * disc_rgb[k]));
      px[at + 3] = static_cast<std::uint8_t>(std::lround(a * 255.0f));
    }
  const std::array<std::uint8_t, 3> ink{byte_of(number.r), byte_of(number.g), byte_of(number.b)};
  if (count >= 10) {
    draw_glyph(px, 9, 1, ink);
    draw_glyph(px, kPlus, 9, ink);
  } else if (count > 0) {
    draw_glyph(px, static_cast<std::size_t>(count), 5, ink);
  }
  return px;
}

std::string badge_label(std::uint64_t count) {
  const auto n = static_cast<std::int64_t>(std::min<std::uint64_t>(count, INT64_MAX));
  return format_placeholders(
      translate_plural(current_language(), n, "{n} unread notification|{n} unread notifications"), {{"n", n}});
}

void UnreadBadge::step(const std::deque<NotificationNote>& notes) {
  const auto count = static_cast<std::uint64_t>(std::count_if(notes.begin(), notes.end(), [](const auto& n) { return !n.read; }));
  if (drawn_ && count == last_count_) return;
  drawn_ = true;
  last_count_ = count;
  const std::string label = badge_label(count);
  std::optional<BadgePicture> picture;
  if (count > 0) {
    const ui::Color accent = accent_color();
    picture = badge_picture(count, accent, text_color_on(accent));
  }
  if (!has_window_ || !sink_) return;
  sink_->show(count, label, picture);
}

void UnreadBadge::window_recorded(bool has_window) {
  has_window_ = has_window;
  drawn_ = false;
}

}  // namespace tarvik::app
