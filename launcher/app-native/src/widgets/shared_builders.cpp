#include "widgets/shared_builders.h"

#include <algorithm>
#include <cmath>

#include "i18n/translation.h"
#include "styles/page_styles.h"
#include "tarvik/ui/widgets/controls.h"
#include "tarvik/ui/widgets/media.h"
#include "tarvik/ui/widgets/text.h"
#include "text/case_mapping.h"
#include "theme/palette.h"
#include "widgets/buttons.h"
#include "widgets/icon_element.h"

namespace tarvik::app {
namespace {

ui::Button selectable_label(ui::Text label, ui::Padding padding, bool selected, ui::Message on_press) {
  return ui::button(std::move(label)).padding(padding).style(nav_button_fn(selected)).on_press(std::move(on_press));
}

// Weights of a triangle filter from `src` samples onto `dst` samples.
struct Taps {
  std::size_t first = 0;
  std::vector<float> weights;
};
std::vector<Taps> triangle_taps(int src, int dst) {
  const double ratio = static_cast<double>(src) / dst;
  const double support = std::max(ratio, 1.0);
  std::vector<Taps> out(static_cast<std::size_t>(dst));
  for (int o = 0; o < dst; ++o) {
    const double centre = (o + 0.5) * ratio;
    const int lo = std::clamp(static_cast<int>(std::floor(centre - support)), 0, src - 1);
    const int hi = std::clamp(static_cast<int>(std::ceil(centre + support)), lo + 1, src);
    Taps& t = out[static_cast<std::size_t>(o)];
    t.first = static_cast<std::size_t>(lo);
    double sum = 0;
    for (int i = lo; i < hi; ++i) {
      const double w = std::max(0.0, 1.0 - std::abs((i + 0.5 - centre) / support));
      t.weights.push_back(static_cast<float>(w));
      sum += w;
    }
    if (sum <= 0) {
      std::fill(t.weights.begin(), t.weights.end(), 0.f);
      t.weights[std::min<std::size_t>(static_cast<std::size_t>(centre) - t.first, t.weights.size() - 1)] = 1.f;
    } else {
      for (float& w : t.weights) w = static_cast<float>(w / sum);
    }
  }
  return out;
}

}  // namespace

ui::Row texture_editor_tab_label(ui::Row row, std::string_view current, std::string label, std::string_view key,
                                 ui::Message on_press) {
  auto text = ui::text(std::move(label)).size(12).line_height(kLineHeight);
  return std::move(row).push(selectable_label(std::move(text), ui::Padding::xy(9, 5), current == key, std::move(on_press)));
}

ui::Row clips_filter_chip(ui::Row row, std::uint8_t current, std::string label, std::uint8_t chip,
                          ui::Message on_press) {
  auto text = ui::text(std::move(label)).size(14).line_height(kLineHeight).font(semibold_face());
  return std::move(row).push(selectable_label(std::move(text), ui::Padding::xy(14, 7), current == chip, std::move(on_press)));
}

ui::Element profile_setting_card(const std::optional<std::string>& highlighted, std::string_view title_source,
                                 ui::Element body) {
  const bool lit = highlighted && *highlighted == title_source;
  auto title = ui::text(translate_to_string(title_source))
                   .size(15)
                   .line_height(kLineHeight)
                   .font(semibold_face())
                   .color(resolve_pair(kPrimaryTextColor));
  return ui::container(ui::column(std::move(title), std::move(body)).spacing(10))
      .padding(16)
      .id(ui::Id("profile-setting:" + std::string(title_source)))
      .style(container_style_fn(settings_tab_style, lit));
}

ui::Element stats_caption_text(std::string text) {
  return ui::text(std::move(text)).size(13).line_height(kLineHeight).color(dim_text_color());
}

ui::Element log_icon_button_element(IconId icon, std::string label, ui::Message message) {
  // Only the toolbar's own icons are named here.
  ui::Element glyph = icon == 12 || icon == 14 || icon == 15 || icon == 19 || icon == 20
                          ? icon_element(icon, 14, resolve_pair(kPrimaryTextColor))
                          : ui::Element(ui::svg(icon_svg(icon))
                                            .width(ui::Length::fixed(14))
                                            .height(ui::Length::fixed(14))
                                            .color(resolve_pair(kPrimaryTextColor)));
  auto content = ui::row(std::move(glyph), ui::text(std::move(label)).size(13).line_height(kLineHeight).font(semibold_face()))
                     .spacing(6)
                     .align_items(ui::Alignment::Center);
  return ui::button(std::move(content)).padding(ui::Padding::xy(12, 7)).style(quiet_button_fn()).on_press(std::move(message));
}

ThemePreset make_theme_preset(std::string name, const AppearanceChoice& c) {
  return ThemePreset{std::move(name),
                     {lower_case(c.accent), lower_case(c.tint), lower_case(c.corners), lower_case(c.glass),
                      lower_case(c.headings)}};
}

ui::Image resize_picture(int width, int height, ui::Image picture) {
  width = std::max(width, 1);
  height = std::max(height, 1);
  const int sw = picture.width, sh = picture.height;
  if (picture.source != ui::Image::Source::Rgba || !picture.rgba || sw <= 0 || sh <= 0 ||
      picture.rgba->size() < static_cast<std::size_t>(sw) * sh * 4) {
    return ui::Image::from_rgba(width, height, std::vector<std::uint8_t>(static_cast<std::size_t>(width) * height * 4, 0));
  }
  const double factor = std::max(static_cast<double>(width) / sw, static_cast<double>(height) / sh);
  const int tw = std::max(1, static_cast<int>(std::lround(sw * factor)));
  const int th = std::max(1, static_cast<int>(std::lround(sh * factor)));
  const auto& src = *picture.rgba;

  // Across, then down, in floats.
  const auto across = triangle_taps(sw, tw);
  std::vector<float> wide(static_cast<std::size_t>(tw) * sh * 4);
  for (int y = 0; y < sh; ++y) {
    for (int x = 0; x < tw; ++x) {
      const Taps& t = across[static_cast<std::size_t>(x)];
      for (std::size_t k = 0; k < t.weights.size(); ++k) {
        const std::size_t s = (static_cast<std::size_t>(y) * sw + t.first + k) * 4;
        for (int c = 0; c < 4; ++c) wide[(static_cast<std::size_t>(y) * tw + x) * 4 + c] += t.weights[k] * src[s + c];
      }
    }
  }
  const auto down = triangle_taps(sh, th);
  // The box out of the middle of the scaled picture.
  const bool taller = static_cast<double>(th) / height > static_cast<double>(tw) / width;
  const int x0 = taller ? 0 : (tw - width) / 2;
  const int y0 = taller ? (th - height) / 2 : 0;
  std::vector<std::uint8_t> out(static_cast<std::size_t>(width) * height * 4, 0);
  for (int y = 0; y < height && y0 + y < th; ++y) {
    const Taps& t = down[static_cast<std::size_t>(y0 + y)];
    for (int x = 0; x < width && x0 + x < tw; ++x) {
      for (int c = 0; c < 4; ++c) {
        float v = 0;
        for (std::size_t k = 0; k < t.weights.size(); ++k) {
          v += t.weights[k] * wide[((t.first + k) * tw + static_cast<std::size_t>(x0 + x)) * 4 + c];
        }
        out[(static_cast<std::size_t>(y) * width + x) * 4 + c] = static_cast<std::uint8_t>(std::clamp(std::lround(v), 0L, 255L));
      }
    }
  }
  return ui::Image::from_rgba(width, height, std::move(out));
}

}  // namespace tarvik::app
