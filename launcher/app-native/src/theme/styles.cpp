#include "theme/styles.h"

#include <algorithm>
#include <cmath>
#include <numbers>
#include <string>

#include "i18n/translation.h"
#include "tarvik/ui/widgets/text.h"
#include "theme/style_parts.h"

namespace tarvik::app {

using ui::Background;
using ui::Border;
using ui::Color;
using ui::Radius;
using ui::Shadow;
using style_parts::box;
using style_parts::primary_text;

namespace {
float op() { return style_parts::draw_opacity(); }
Color overlay(float alpha) { return style_parts::overlay_faded(alpha); }
}  // namespace

namespace {

Color lerp(const Color& a, const Color& b, float t) { return a.mix(b, t); }

Color add_rgb(const Color& c, float d) {
  return {std::min(c.r + d, 1.f), std::min(c.g + d, 1.f), std::min(c.b + d, 1.f), c.a};
}

Color surface() { return theme_color(kSurfaceColor); }

}  // namespace

ButtonStyle blend_style(const ButtonStyle& from, const ButtonStyle& to, float t) {
  if (t <= 0.f) return from;
  if (t >= 1.f) return to;
  ButtonStyle out = to;
  const auto& a = from.background;
  const auto& b = to.background;
  const Color* ca = a ? std::get_if<Color>(&*a) : nullptr;
  const Color* cb = b ? std::get_if<Color>(&*b) : nullptr;
  const auto* ga = a ? std::get_if<ui::LinearGradient>(&*a) : nullptr;
  const auto* gb = b ? std::get_if<ui::LinearGradient>(&*b) : nullptr;
  if (!a && !b) {
    out.background.reset();
  } else if (!a && cb) {
    out.background = Background{cb->scale_alpha(t)};
  } else if (ca && !b) {
    out.background = Background{ca->scale_alpha(1.f - t)};
  } else if (ca && cb) {
    out.background = Background{lerp(*ca, *cb, t)};
  } else if (ga && gb) {
    ui::LinearGradient g = *gb;
    for (std::size_t i = 0; i < g.stops.size(); ++i) {
      if (i < ga->stops.size()) g.stops[i].color = lerp(ga->stops[i].color, gb->stops[i].color, t);
    }
    out.background = Background{std::move(g)};
  } else {
    out.background = t < 0.5f ? a : b;
  }
  out.text_color = lerp(from.text_color, to.text_color, t);
  out.border.color = lerp(from.border.color, to.border.color, t);
  out.border.width = from.border.width + (to.border.width - from.border.width) * t;
  out.shadow.color = lerp(from.shadow.color, to.shadow.color, t);
  out.shadow.offset = {from.shadow.offset.x + (to.shadow.offset.x - from.shadow.offset.x) * t,
                       from.shadow.offset.y + (to.shadow.offset.y - from.shadow.offset.y) * t};
  out.shadow.blur_radius = from.shadow.blur_radius + (to.shadow.blur_radius - from.shadow.blur_radius) * t;
  return out;
}

float corners_x(float n) { return n * appearance_corners(); }

// ---- Containers

ContainerStyle card_style_raised() { return box(Background{theme_color(kCardColor)}, corners_x(16), divider_color(), 1); }
ContainerStyle card_style_inset() { return box(Background{theme_color(kInsetColor)}, corners_x(10), divider_color(), 1); }

ContainerStyle glass_card_style() {
  const float b = light_palette_in_use() ? 0.62f : 0.5f;
  const Color bg = glass_panel_color().with_alpha(std::clamp(b + appearance().glass, 0.4f, 0.95f));
  return box(Background{bg}, corners_x(16) + 2, overlay(0.12f), 1);
}

ContainerStyle glass_panel_style() { return box(Background{glass_panel_color()}, corners_x(16) + 2, overlay(0.08f), 1); }

ContainerStyle image_badge_style(bool on) {
  const Color bg = on ? accent_color().scale_alpha(0.85f) : theme_color(kPageColor).scale_alpha(0.72f);
  return box(Background{bg}, corners_x(7));
}

ContainerStyle outline_frame_style(float factor) { return box(std::nullopt, 9 * factor, border_color(), 1); }
ContainerStyle accent_fill_style() {
  return box(Background{accent_color()}, corners_x(10), Color::white().with_alpha(0.16f * op()), 1);
}
ContainerStyle accent_knob_style() { return box(Background{text_color_on(accent_color())}, 5); }
ContainerStyle accent_block_style() { return box(Background{accent_color()}, 8); }
ContainerStyle page_card_style() { return box(Background{theme_color(kPageColor)}, corners_x(16), border_color(), 1); }
ContainerStyle accent_bar_style() { return box(Background{accent_color()}, corners_x(4)); }

ContainerStyle highlighted_card_style() {
  ContainerStyle s = box(Background{theme_color(kCardColor)}, corners_x(16), accent_strong_color(), 1);
  s.shadow = Shadow{Color::black().with_alpha(0.35f * op()), {0, 10}, 28};
  return s;
}

ContainerStyle chip_style(bool selected) {
  if (selected) return box(Background{overlay(0.08f)}, corners_x(7), overlay(0.14f), 1);
  return box(std::nullopt, corners_x(7), overlay(0.f), 1);
}

ContainerStyle swatch_style(std::uint32_t color, float factor) {
  return box(Background{Color::hex(color)}, 5 * factor);
}
ContainerStyle swatch_backdrop_style(std::uint32_t color) {
  return box(Background{Color::hex(color)}, 0);
}

ui::MenuStyle dropdown_menu_style() {
  ui::MenuStyle s;
  s.background = theme_color(kCardColor);
  s.border = Border{border_color(), 1, Radius::all(corners_x(10))};
  s.text_color = primary_text();
  s.selected_text_color = text_color_on(accent_color());
  s.selected_background = accent_color();
  s.shadow = Shadow{Color::black().with_alpha((light_palette_in_use() ? 0.12f : 0.35f) * op()), {0, 6}, 18};
  return s;
}

// ---- Buttons

ButtonStyle quiet_button_style(ButtonStatus status) {
  ButtonStyle s;
  const bool lit = status == ButtonStatus::Hovered || status == ButtonStatus::Pressed;
  s.background = Background{overlay(lit ? 0.12f : 0.05f)};
  s.text_color = status == ButtonStatus::Disabled ? dim_text_color() : primary_text();
  s.border = Border{overlay(0.12f), 1, Radius::all(corners_x(10))};
  return s;
}

ButtonStyle outlined_quiet_button_style(bool selected, ButtonStatus status) {
  ButtonStyle s = quiet_button_style(status);
  s.border = selected ? Border{accent_strong_color(), 2, Radius::all(corners_x(10))}
                      : Border{divider_color(), 1, Radius::all(corners_x(10))};
  return s;
}

ButtonStyle button_style(ButtonTone tone, ButtonStatus status) {
  ButtonStyle s;
  const float radius = corners_x(10);
  if (tone == ButtonTone::Primary && status == ButtonStatus::Disabled) {
    s.background = Background{surface()};
    s.text_color = dim_text_color();
    s.border = Border{overlay(0.06f), 1, Radius::all(radius)};
    return s;
  }
  Color base;
  switch (tone) {
    case ButtonTone::Primary: base = accent_color(); break;
    case ButtonTone::Danger: base = Color::hex(0xc8393f, op()); break;
    case ButtonTone::Secondary:
    case ButtonTone::Plain: base = surface(); break;
  }
  switch (tone) {
    case ButtonTone::Primary: s.text_color = text_color_on(base); break;
    case ButtonTone::Secondary: s.text_color = muted_text_color(); break;
    case ButtonTone::Danger:
    case ButtonTone::Plain: s.text_color = Color::white().with_alpha(op()); break;
  }
  if (tone != ButtonTone::Secondary) {
    if (status == ButtonStatus::Hovered) base = add_rgb(base, 0.06f);
    if (status == ButtonStatus::Pressed) base = {base.r * 0.9f, base.g * 0.9f, base.b * 0.9f, base.a};
  }
  s.background = Background{ui::LinearGradient{std::numbers::pi_v<float>, {{0, add_rgb(base, 0.035f)}, {1, base}}}};
  s.border = Border{Color::white().with_alpha((tone == ButtonTone::Secondary ? 0.06f : 0.16f) * op()), 1,
                    Radius::all(radius)};
  return s;
}

ButtonStyle nav_button_style(bool selected, ButtonStatus status) {
  ButtonStyle s;
  s.border = Border{Color::transparent(), 0, Radius::all(corners_x(10))};
  if (selected) {
    s.background = Background{accent_color().scale_alpha(0.2f)};
    s.text_color = accent_text_color();
  } else if (status == ButtonStatus::Hovered || status == ButtonStatus::Pressed) {
    s.background = Background{overlay(0.06f)};
    s.text_color = primary_text();
  } else {
    s.background = Background{Color::transparent()};
    s.text_color = muted_text_color();
  }
  return s;
}

ButtonStyle hover_fade_button_style(float p, ButtonStatus status) {
  ButtonStyle s;
  const float floor = status == ButtonStatus::Pressed ? 0.15f : status == ButtonStatus::Hovered ? 0.1f : 0.f;
  s.background = Background{overlay(std::max(0.047f * p, floor))};
  const bool bright = status == ButtonStatus::Hovered || status == ButtonStatus::Pressed || p > 0.5f;
  s.text_color = bright ? primary_text() : muted_text_color();
  s.border = Border{overlay(0.14f * p), 1, Radius::all(corners_x(10))};
  return s;
}

ButtonStyle selectable_card_button_style(bool selected, ButtonStatus status) {
  ButtonStyle s;
  s.background = Background{theme_color(kCardColor)};
  s.text_color = primary_text();
  const float r = corners_x(16);
  if (selected) {
    s.border = Border{accent_strong_color(), 2, Radius::all(r)};
  } else if (status == ButtonStatus::Hovered || status == ButtonStatus::Pressed) {
    s.border = Border{overlay(0.28f), 1, Radius::all(r)};
  } else {
    s.border = Border{divider_color(), 1, Radius::all(r)};
  }
  return s;
}

ButtonStyle tile_button_style(bool selected, ButtonStatus status) {
  ButtonStyle s;
  const bool lit = status == ButtonStatus::Hovered || status == ButtonStatus::Pressed;
  const float toward = selected ? 0.16f : lit ? 0.1f : 0.04f;
  const Color page = theme_color(kPageColor);
  const Color mixed = page.mix(overlay_color(1.f), toward);
  s.background = Background{mixed.with_alpha((light_palette_in_use() ? 0.82f : 0.68f) * op())};
  s.text_color = primary_text();
  s.border = Border{overlay_color(selected ? 0.22f : 0.1f), 1, Radius::all(corners_x(12))};
  return s;
}

ButtonStyle accent_hover_button_style(ButtonStatus status) {
  ButtonStyle s;
  const bool lit = status == ButtonStatus::Hovered || status == ButtonStatus::Pressed;
  s.background = Background{lit ? accent_color().scale_alpha(0.16f) : Color::transparent()};
  s.text_color = accent_text_color();
  s.border = Border{Color::transparent(), 0, Radius::all(corners_x(8))};
  return s;
}

// ---- Fields and the switch

namespace {

Background faded(Background bg, float f) {
  if (auto* c = std::get_if<Color>(&bg)) return Background{c->scale_alpha(f)};
  auto g = std::get<ui::LinearGradient>(bg);
  for (auto& stop : g.stops) stop.color = stop.color.scale_alpha(f);
  return Background{std::move(g)};
}

ui::qt::TextInputStyle faded_field(const ui::Theme& theme, ui::qt::TextInputStatus status) {
  ui::qt::TextInputStyle s = ui::qt::default_text_input_style(theme, status);
  const float f = op();
  s.background = faded(s.background, f);
  s.border.color = s.border.color.scale_alpha(f);
  s.icon = s.icon.scale_alpha(f);
  s.placeholder = s.placeholder.scale_alpha(f);
  s.value = s.value.scale_alpha(f);
  s.selection = s.selection.scale_alpha(f);
  s.border.radius = Radius::all(corners_x(10));
  return s;
}

}  // namespace

ui::qt::TextInputStyle field_style_a(const ui::Theme& theme, ui::qt::TextInputStatus status) {
  ui::qt::TextInputStyle s = faded_field(theme, status);
  if (status == ui::qt::TextInputStatus::Focused || status == ui::qt::TextInputStatus::FocusedHovered) {
    s.border.color = accent_strong_color();
    s.border.width = 2;
  }
  return s;
}

ui::qt::TextInputStyle field_style_b(const ui::Theme& theme, ui::qt::TextInputStatus status) {
  return faded_field(theme, status);
}

ui::PickListStyle field_style_c(const ui::Theme& theme, ui::PickListStatus status) {
  ui::PickListStyle s = ui::default_pick_list_style(theme, status);
  s.border.radius = Radius::all(corners_x(10));
  return s;
}

ui::Color switch_track_color(bool hovered, float t) {
  const Color off = hovered ? border_color() : surface().mix(border_color(), 0.6f);
  const Color on = hovered ? accent_strong_color() : accent_color();
  return Color{off.r + (on.r - off.r) * t, off.g + (on.g - off.g) * t, off.b + (on.b - off.b) * t, op()};
}

ui::TogglerStyle toggle_switch_style(ui::TogglerStatus status, bool toggled) {
  const auto& progress = ui::DrawContext::current().switch_progress;
  const float t = progress ? *progress : (toggled ? 1.f : 0.f);
  const bool disabled = status == ui::TogglerStatus::Disabled;
  const float fade = disabled ? 0.45f : 1.f;
  ui::TogglerStyle s;
  s.background = switch_track_color(status == ui::TogglerStatus::Hovered, t).scale_alpha(fade);
  s.foreground = (toggled ? text_color_on(accent_color()) : primary_text()).with_alpha(op() * fade);
  if (progress) s.foreground = Color::transparent();
  s.text_color = primary_text();
  s.background_border_width = 1;
  s.background_border_color = overlay(0.1f).scale_alpha(fade);
  s.foreground_border_width = 0;
  s.border_radius.reset();
  s.padding_ratio = 0.1f;
  return s;
}

// ---- Elements of the theme editor

ui::Element theme_picker_swatch(const AccentPalette& pairs, float factor, bool light) {
  const std::uint32_t page = light ? kPageColor.light : kPageColor.dark;
  const std::uint32_t accent = light ? pairs.accent.light : pairs.accent.dark;
  auto dot = ui::container(ui::Space(ui::px(10), ui::px(10))).style([accent, factor](const ui::Theme&) {
    return swatch_style(accent, factor);
  });
  return ui::container(std::move(dot))
      .width(ui::px(17))
      .height(ui::px(17))
      .center()
      .style([page](const ui::Theme&) { return swatch_backdrop_style(page); });
}

ui::Element theme_label_from_key(std::string_view key, bool selected) {
  const Color colour = selected ? primary_text() : muted_text_color();
  auto label = ui::text(std::string(translate(key)))
                   .size(11)
                   .line_height(1.3f)
                   .font(ui::Font{"Golos Text", 600, false})
                   .color(colour);
  return ui::container(std::move(label)).padding(ui::Padding::xy(8, 3)).style([selected](const ui::Theme&) {
    return chip_style(selected);
  });
}

}  // namespace tarvik::app
