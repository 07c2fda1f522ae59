#include "replies/root_pieces.h"

#include <QBuffer>
#include <QImage>
#include <cmath>
#include <fstream>
#include <iterator>
#include <numbers>

#include "replies/lenient.h"
#include "replies/pictures.h"
#include "styles/page_styles.h"
#include "tarvik/base64.h"
#include "theme/style_parts.h"

namespace tarvik::app {

DownloadProgress read_download_progress(const Json& data, std::string_view version) {
  return DownloadProgress{std::string(version), read_number_or(data, "fraction", 0),
                          read_text(data, "state", "fetching")};
}

std::optional<std::string> art_icon_data_url(const std::filesystem::path& assets_folder, std::string_view file) {
  constexpr int kSide = 64;
  std::ifstream in(assets_folder / "art" / "t" / std::string(file), std::ios::binary);
  if (!in) return std::nullopt;
  std::string bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  auto decoded = decode_rgba(std::move(bytes));
  if (!decoded || decoded->width < 1 || decoded->height < 1) return std::nullopt;
  QImage image(decoded->rgba.data(), decoded->width, decoded->height, decoded->width * 4, QImage::Format_RGBA8888);
  const double scale = std::max(double(kSide) / decoded->width, double(kSide) / decoded->height);
  const int w = std::max(kSide, static_cast<int>(std::lround(decoded->width * scale)));
  const int h = std::max(kSide, static_cast<int>(std::lround(decoded->height * scale)));
  QImage cover = image.scaled(w, h, Qt::IgnoreAspectRatio, Qt::SmoothTransformation);
  QImage square = cover.copy((w - kSide) / 2, (h - kSide) / 2, kSide, kSide);
  QByteArray png;
  QBuffer buffer(&png);
  if (!buffer.open(QIODevice::WriteOnly) || !square.save(&buffer, "PNG")) return std::nullopt;
  return "data:image/png;base64," +
         base64_encode(std::string_view(png.constData(), static_cast<std::size_t>(png.size())));
}

std::optional<std::uint8_t> tour_profile_settings_step(bool open, TourSettingsPage& page) {
  if (open) return page.pending ? std::optional<std::uint8_t>(kSettingsOpenedStep) : std::nullopt;
  for (auto it = page.choices.rbegin(); it != page.choices.rend(); ++it)
    if (*it != page.current) {
      page.picked = *it;
      return kSettingsPickedStep;
    }
  return std::nullopt;
}

bool contains_profile_id(const std::vector<ProfileEntry>& profiles, std::string id) {
  for (const ProfileEntry& p : profiles)
    if (p.id == id) return true;
  return false;
}

std::optional<std::string_view> json_object_id(const Json& value) {
  const Json* id = json_member(value, "id");
  if (!id || !id->is_string()) return std::nullopt;
  return std::string_view(id->get_ref<const std::string&>());
}

std::vector<ui::markdown::Item> markdown_items_from_text(std::string text) { return ui::markdown::parse(text); }

float logs_pane_width(float window_width, float ui_scale, bool friends_panel_open, bool on_friends_page,
                      float frame_width) {
  float w = window_width > 0 ? window_width / ui_scale : 1280.f;
  if (friends_panel_open && !on_friends_page) w -= 320.f;
  return w - frame_width - 80.f;
}

ui::ContainerStyle page_fade_gradient() {
  const ui::Color page = theme_color(kPageColor);
  ui::LinearGradient gradient;
  gradient.angle = std::numbers::pi_v<float>;
  gradient.stops = {{0.f, page.with_alpha(light_palette_in_use() ? 0.5f : 0.7f)}, {1.f, page.with_alpha(0.f)}};
  return style_parts::box(ui::Background{gradient}, 0);
}

ui::ContainerStyle warning_card_style() {
  const ui::Color card = theme_color(kCardColor);
  const ui::Color warning = resolve_pair(kWarningColor);
  const ui::Color mixed{card.r + (warning.r - card.r) * 0.16f, card.g + (warning.g - card.g) * 0.16f,
                        card.b + (warning.b - card.b) * 0.16f, style_parts::draw_opacity()};
  return style_parts::box(ui::Background{mixed}, 0);
}

ui::ContainerStyle page_scrim_style(float v) {
  return style_parts::box(ui::Background{theme_color(kPageColor).with_alpha(v * 0.8f * style_parts::draw_opacity())},
                          0);
}

ui::ContainerStyle sunken_panel_style() {
  return style_parts::box(ui::Background{theme_color(kSunkenColor)}, 0, divider_color(), 1);
}

ui::ContainerStyle glass_band_style() { return glass_fill_style(); }

}  // namespace tarvik::app
