#include "styles/shared_styles.h"

#include "theme/palette.h"
#include "theme/style_parts.h"

namespace tarvik::app {
namespace {

using style_parts::box;
using ui::Background;
using ui::Border;
using ui::Color;
using ui::Radius;
using ui::Shadow;

float op() { return style_parts::draw_opacity(); }
bool light() { return light_palette_in_use(); }
// White on the dark palette, black on the light one.
Color ink(float alpha) { return overlay_color(alpha); }
Color primary() { return resolve_pair(kPrimaryTextColor); }

// `c`'s red, green and blue moved `t` of the way toward `to`'s; alpha kept.
Color toward(const Color& c, const Color& to, float t) {
  return {c.r + (to.r - c.r) * t, c.g + (to.g - c.g) * t, c.b + (to.b - c.b) * t, c.a};
}

ButtonStyle button_look(Color background, Color text, Color border, float width, float radius) {
  ButtonStyle s;
  s.background = Background{background};
  s.text_color = text;
  s.border = Border{border, width, Radius::all(radius)};
  return s;
}

ContainerStyle accent_outline(float radius) {
  return box(Background{accent_color().with_alpha(0.16f * op())}, radius, accent_color().with_alpha(0.3f * op()), 1);
}

ui::ProgressBarStyle bar_on_ink(float track_alpha, float radius) {
  ui::ProgressBarStyle s;
  s.background = Background{ink(track_alpha * op())};
  s.bar = Background{accent_color()};
  s.border = Border{Color::transparent(), 0, Radius::all(radius)};
  return s;
}

}  // namespace

ContainerStyle window_buttons_style() {
  const Color bg = light() ? Color(1, 1, 1, 0.62f) : Color(0.04f, 0.03f, 0.07f, 0.48f);
  return box(Background{bg}, 10, ink(0.1f * op()), 1);
}

ContainerStyle banner_fade_style() {
  const Color card = theme_color(kCardColor);
  return box(Background{ui::LinearGradient{0, {{0.f, card}, {0.7f, card.with_alpha(0)}}}}, 0);
}

ContainerStyle page_background_style(const ui::Background& background) { return box(background, 0); }

ContainerStyle tour_highlight_style() {
  const Color strong = accent_strong_color();
  ContainerStyle s = box(std::nullopt, 12, strong, 2);
  s.shadow = Shadow{strong.with_alpha(0.55f * op()), {0, 0}, 16};
  return s;
}

ButtonStyle chip_toggle_style(bool picked, ButtonStatus status) {
  if (picked) return button_look(accent_color().with_alpha(0.2f * op()), accent_text_color(), accent_soft_color(), 1, 11);
  const bool lit = status == ButtonStatus::Hovered || status == ButtonStatus::Pressed;
  return button_look(theme_color(lit ? kSurfaceColor : kInsetColor), primary(), divider_color(), 1, 11);
}

ButtonStyle pill_toggle_style(bool picked, ButtonStatus status) {
  if (picked) {
    const Color card = toward(theme_color(kCardColor), accent_color(), 0.32f).with_alpha(op());
    return button_look(card, primary(), accent_strong_color(), 2, 39);
  }
  const bool lit = status == ButtonStatus::Hovered || status == ButtonStatus::Pressed;
  return button_look(theme_color(lit ? kSurfaceColor : kCardColor), primary(), border_color(), 1, 39);
}

ContainerStyle wardrobe_badge_style() { return accent_outline(14); }

ContainerStyle color_swatch_style(Color colour) { return box(Background{colour}, 3, border_color(), 1); }

ContainerStyle outlined_card_style(float strength) {
  return box(Background{theme_color(kCardColor)}, 6 + corners_x(16),
             accent_strong_color().with_alpha(0.55f * strength * op()), 2);
}

ContainerStyle drop_zone_style() { return accent_outline(22); }
ContainerStyle clip_backdrop_style() { return box(Background{Color::black()}, 0); }
ui::ProgressBarStyle clip_bar_style() { return bar_on_ink(0.10f, 3); }
ui::ProgressBarStyle storage_bar_style() { return bar_on_ink(0.08f, 2); }
ContainerStyle popout_panel_style() { return box(Background{theme_color(kPageColor)}, 0, divider_color(), 1); }
ContainerStyle popout_sunken_style() { return box(Background{theme_color(kSunkenColor)}, 0); }

ContainerStyle wardrobe_tile_style(bool highlight, bool strong) {
  Color card = theme_color(kCardColor);
  if (highlight) card = toward(card, accent_color(), 0.06f);
  if (strong) return box(Background{card}, corners_x(16), accent_strong_color(), 2);
  return box(Background{card}, corners_x(16), highlight ? accent_soft_color() : divider_color(), 1);
}

ContainerStyle outline_box_style() { return box(std::nullopt, 6, border_color(), 1); }
ContainerStyle inset_panel_style() { return box(Background{theme_color(kInsetColor)}, 12, divider_color(), 1); }
ContainerStyle progress_fill_style() { return box(Background{accent_color()}, 3); }
ContainerStyle progress_track_style() { return box(Background{ink(0.08f * op())}, 3); }

ContainerStyle optional_fill_style(std::optional<Color> colour) {
  if (!colour) return box(std::nullopt, 10);
  return box(Background{*colour}, 10);
}

ContainerStyle step_dot_style(bool current) {
  return box(Background{current ? accent_strong_color() : border_color()}, 3);
}

ContainerStyle dialog_accent_bar_style() { return box(Background{accent_strong_color()}, 2); }

ContainerStyle activity_cell_style(bool played) { return box(Background{played ? accent_color() : ink(0.08f)}, 4); }

ContainerStyle tinted_chip_style(Color colour) {
  return box(Background{colour.with_alpha(0.18f * op())}, 8, colour.with_alpha(0.32f * op()), 1);
}

ContainerStyle color_fill_style(Color colour) { return box(Background{colour}, 0); }
ContainerStyle strong_accent_fill_style() { return box(Background{accent_strong_color()}, 4); }

ContainerStyle notification_row_style(bool highlighted) {
  Color card = theme_color(kCardColor);
  if (highlighted) card = toward(card, accent_color(), 0.12f).with_alpha(op());
  return box(Background{card}, 12);
}

ContainerStyle content_row_highlight_style(bool highlighted) {
  if (!highlighted) return box(std::nullopt, 0);
  return box(Background{accent_color().with_alpha(0.07f * op())}, 0);
}

ContainerStyle content_row_off_wash_style(bool item_on) {
  if (item_on) return box(std::nullopt, 10);
  return box(Background{theme_color(kCardColor).with_alpha(0.55f * op())}, 10);
}

ContainerStyle well_panel_style() { return box(Background{theme_color(kSurfaceColor)}, 12); }
ContainerStyle badge_ring_style(Color colour) { return box(Background{colour}, 8, theme_color(kPageColor), 2); }
ContainerStyle color_wash_style(Color colour) { return box(Background{colour.with_alpha(0.6f * op())}, 0); }

ContainerStyle raised_shadow_panel_style() {
  ContainerStyle s = box(Background{theme_color(kCardColor)}, 12, divider_color(), 1);
  s.shadow = Shadow{Color::black().with_alpha(0.43f * op()), {0, 8}, 24};
  return s;
}

ContainerStyle accent_wash_style() { return box(Background{accent_color().with_alpha(0.14f * op())}, 12); }

ui::ProgressBarStyle progress_bar_style(Color bar) {
  ui::ProgressBarStyle s;
  s.background = Background{ink(0.06f * op())};
  s.bar = Background{bar};
  s.border = Border{Color::transparent(), 0, Radius::all(0)};
  return s;
}

Color log_view_style(std::uint8_t level) {
  switch (level) {
    case 0: return resolve_pair(kDangerColor);
    case 1: return resolve_pair(kWarningColor);
    case 2: return primary().with_alpha(0.92f * op());
    default: return dim_text_color();
  }
}

ContainerStyle log_panel_style() { return box(Background{Color::hex(0x0c0b11)}, 12, divider_color(), 1); }
ContainerStyle chat_surface_style() { return box(Background{theme_color(kSurfaceColor)}, 14); }
ContainerStyle chat_bubble_style(bool own) {
  return box(Background{own ? accent_color() : theme_color(kSurfaceColor)}, 14);
}

ContainerStyle own_accent_swatch_style(Color colour, bool typed) {
  if (typed) return box(Background{colour}, 12, primary(), 2.5f);
  return box(Background{colour}, 12, divider_color(), 1);
}

Color tone_color(std::uint8_t tone) {
  switch (tone) {
    case 0: return accent_color();
    case 1: return accent_strong_color();
    case 2: return resolve_pair(kSuccessColor);
    case 3: return resolve_pair(kDangerColor);
    default: return resolve_pair(kWarningColor);
  }
}

}  // namespace tarvik::app
