#include "styles/page_styles.h"

#include <numbers>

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
Color overlay_op(float alpha) { return style_parts::overlay_faded(alpha); }
Color ink(float alpha) { return overlay_color(alpha); }
bool lit(ButtonStatus s) { return s == ButtonStatus::Hovered || s == ButtonStatus::Pressed; }

ButtonStyle look(std::optional<Background> bg, float radius, Color text = Color::black(),
                 Border border = Border{}) {
  ButtonStyle s;
  s.background = std::move(bg);
  s.text_color = text;
  s.border = border;
  s.border.radius = Radius::all(radius);
  return s;
}

// A callback over a look of the status alone, with the hover blend.
template <class LookFn>
ui::ButtonStyleFn blended(LookFn look_of) {
  return [look_of](const ui::Theme&, ButtonStatus status) { return hover_blended(look_of, status); };
}

}  // namespace

// ---- Containers

ContainerStyle stat_divider_style() { return box(Background{ink(0.09f)}, 0); }
ContainerStyle stat_bar_style(Color colour, float thickness) { return box(Background{colour}, thickness * 0.5f); }
ContainerStyle stat_track_style(float thickness) { return box(Background{ink(0.06f)}, thickness * 0.5f); }
ContainerStyle accent_tag_style() { return box(Background{accent_color()}, 6); }

ContainerStyle accent_tinted_container_style(bool selected) {
  if (selected) return box(Background{accent_color().scale_alpha(0.16f)}, corners_x(10), accent_soft_color(), 1);
  return box(Background{theme_color(kSurfaceColor)}, corners_x(10), border_color(), 1);
}

ContainerStyle accent_outline_container_style() {
  return box(Background{accent_color().scale_alpha(0.16f)}, corners_x(22), accent_color().scale_alpha(0.30f), 1);
}

ContainerStyle glass_fill_style() { return box(Background{glass_panel_color()}, 0); }
ContainerStyle overlay_fill_style() { return box(Background{overlay_op(0.06f)}, 0); }

ContainerStyle icon_tile_style(Color c) {
  return box(Background{c.with_alpha(0.15f * op())}, 10, c.with_alpha(0.22f * op()), 1);
}

ContainerStyle accent_badge_style() { return box(Background{accent_color().scale_alpha(0.16f)}, 9); }
ContainerStyle tinted_badge_style(Color c) { return box(Background{c.with_alpha(0.16f * op())}, 9); }

ContainerStyle notification_card_style_fn(Color k) {
  const Color card = theme_color(kCardColor);
  const Color tinted{card.r + (k.r - card.r) * 0.09f, card.g + (k.g - card.g) * 0.09f,
                     card.b + (k.b - card.b) * 0.09f, op()};
  ui::LinearGradient g{std::numbers::pi_v<float> / 2, {{0, k}, {0.0125f, k}, {0.0165f, tinted}, {0.4f, card}, {1, card}}};
  ContainerStyle s = box(Background{std::move(g)}, 12, overlay_op(0.10f), 1);
  s.shadow = Shadow{Color::black().with_alpha(0.47f * op()), {0, 8}, 32};
  return s;
}

ContainerStyle skeleton_style(float alpha, float radius) { return box(Background{ink(alpha)}, radius); }

ContainerStyle screenshot_tile_style_fn(Color c, float a0, float a1, float a2) {
  ui::LinearGradient g{std::numbers::pi_v<float> / 2,
                       {{0, c.with_alpha(a0 * op())}, {0.5f, c.with_alpha(a1 * op())}, {1, c.with_alpha(a2 * op())}}};
  return box(Background{std::move(g)}, 12, overlay_op(0.08f), 1);
}

ContainerStyle hairline_card_style() { return box(Background{theme_color(kCardColor)}, 8, divider_color(), 1); }
ContainerStyle surface_fill_style() { return box(Background{theme_color(kSurfaceColor)}, 0); }
ContainerStyle overlay_frame_style() { return box(std::nullopt, 10, overlay_op(0.14f), 1); }
ContainerStyle accent_count_badge_style() { return box(Background{accent_color()}, 9); }

ContainerStyle avatar_frame_style(Color c, float size, float glow, float blur) {
  ContainerStyle s = box(Background{c}, size * 0.5f, theme_color(kPageColor), 2);
  s.shadow = Shadow{c.with_alpha(glow * op()), {0, 0}, blur};
  return s;
}

ContainerStyle surface_block_style() { return box(Background{theme_color(kSurfaceColor)}, 10); }
ContainerStyle faint_wash_style() { return box(Background{overlay_op(0.05f)}, 12); }

ContainerStyle header_fade_style(float a) {
  const Color page = theme_color(kPageColor);
  return box(Background{ui::LinearGradient{0, {{0, page.with_alpha(a * op())}, {1, page.with_alpha(0)}}}}, 0);
}

ContainerStyle header_bottom_style(float a, float q) {
  ContainerStyle s = box(Background{theme_color(kPageColor).with_alpha(a * op())}, 0);
  s.border.radius = Radius{0, 0, q, q};
  return s;
}

ContainerStyle channel_chip_style(bool selected) {
  if (selected) return box(Background{accent_color().scale_alpha(0.16f)}, 10, accent_strong_color(), 1);
  return box(Background{overlay_op(0.05f)}, 10, divider_color(), 1);
}

ContainerStyle pet_colour_style(bool selected, std::uint8_t r, std::uint8_t g, std::uint8_t b) {
  const Color fill = Color::rgb8(r, g, b);
  if (selected) return box(Background{fill}, 13, primary_text(), 2);
  return box(Background{fill}, 13, overlay_op(0.18f), 1);
}

ContainerStyle drop_backdrop_style(float a) { return box(Background{theme_color(kPageColor).with_alpha(a * 0.72f * op())}, 0); }
ContainerStyle dialog_backdrop_style(float a) { return box(Background{theme_color(kPageColor).with_alpha(a * 0.8f * op())}, 0); }
ContainerStyle project_icon_style(float size) { return box(Background{theme_color(kSurfaceColor)}, size * 0.23f); }

ContainerStyle library_row_style(bool selected) {
  if (selected) return box(Background{theme_color(kCardColor)}, 14, accent_strong_color(), 2);
  return box(Background{theme_color(kCardColor)}, 14, divider_color(), 1);
}

ContainerStyle doctor_page_style() {
  if (ui::DrawContext::current().backdrop) return ContainerStyle{};
  return box(Background{Color::hex(0x040505, op() * (high_contrast() ? 0.88f : 0.78f))}, 0);
}

ContainerStyle notification_card_style() {
  ContainerStyle s = box(Background{theme_color(kCardColor)}, 12, overlay_op(0.1f), 1);
  s.shadow = Shadow{Color::black().with_alpha(0.47f * op()), {0, 8}, 32};
  return s;
}

ContainerStyle wardrobe_stage_style() {
  return box(Background{theme_color(kPageColor).with_alpha(0.62f * op())}, 12, overlay_op(0.12f), 1);
}

ContainerStyle look_card_style() {
  return box(Background{accent_color().scale_alpha(0.16f)}, 10, accent_color().scale_alpha(0.4f), 1);
}

ContainerStyle setting_row_style(bool selected) {
  ContainerStyle s = card_style_inset();
  if (selected) s.border = Border{accent_strong_color().with_alpha(0.6f * op()), 1, s.border.radius};
  return s;
}

ContainerStyle settings_tab_style(bool selected) {
  ContainerStyle s = card_style_raised();
  if (selected) s.border = Border{accent_color().with_alpha(0.6f * op()), 1.5f, s.border.radius};
  return s;
}

ContainerStyle divider_fill_style() { return box(Background{divider_color()}, 0); }

ui::qt::TextInputStyle setting_field_style(bool valid, const ui::Theme& theme, ui::qt::TextInputStatus status) {
  ui::qt::TextInputStyle s = field_style_a(theme, status);
  if (!valid) s.border.color = resolve_pair(kDangerColor);
  return s;
}

ui::CheckboxStyle check_box_style(const ui::Theme& theme, ui::CheckboxStatus status, bool checked) {
  ui::CheckboxStyle s = ui::default_checkbox_style(theme, status, checked);
  const float f = op();
  if (auto* c = std::get_if<Color>(&s.background)) s.background = Background{c->scale_alpha(f)};
  s.icon_color = s.icon_color.scale_alpha(f);
  s.border.color = s.border.color.scale_alpha(f);
  s.border.width = 1;
  s.border.radius = Radius::all(2);
  return s;
}

ui::ScrollbarStyle thin_scrollbar_style() {
  ui::ScrollbarStyle s;
  s.scroller = ink(0.16f);
  s.scroller_active = ink(0.32f);
  s.radius = 3;
  return s;
}

// ---- Button callbacks with looks of their own

ui::ButtonStyleFn bare_button_fn() {
  return [](const ui::Theme&, ButtonStatus) { return look(std::nullopt, 0); };
}

ui::ButtonStyleFn notification_overlay_style_fn() {
  return blended([](ButtonStatus s) {
    if (!lit(s)) return look(std::nullopt, 8);
    return look(Background{overlay_op(s == ButtonStatus::Pressed ? 0.16f : 0.10f)}, 8);
  });
}

ui::ButtonStyleFn view_overlay_style_fn() {
  return blended([](ButtonStatus s) {
    if (!lit(s)) return look(std::nullopt, 8);
    return look(Background{overlay_op(0.10f)}, 8);
  });
}

ui::ButtonStyleFn actions_menu_item_fn(bool danger) {
  return blended([danger](ButtonStatus s) {
    if (!lit(s)) return look(std::nullopt, 6);
    return look(Background{danger ? resolve_pair(kDangerColor).with_alpha(0.16f) : ink(0.08f)}, 6);
  });
}

ui::ButtonStyleFn group_header_button_fn() {
  return blended([](ButtonStatus s) {
    if (s != ButtonStatus::Hovered) return look(std::nullopt, 8);
    return look(Background{ink(0.05f)}, 8);
  });
}

ui::ButtonStyleFn home_panel_style_fn() {
  return blended([](ButtonStatus s) {
    return look(Background{theme_color(kPageColor).with_alpha(s == ButtonStatus::Hovered ? 0.92f : 0.72f)}, 10);
  });
}

ui::ButtonStyleFn home_glass_panel_fn() {
  return blended([](ButtonStatus s) {
    const ContainerStyle g = glass_panel_style();
    ButtonStyle out;
    out.background = g.background;
    out.text_color = Color::black();
    out.border = g.border;
    if (s == ButtonStatus::Hovered) out.border.color = overlay_op(0.22f);
    return out;
  });
}

ui::ButtonStyleFn wardrobe_tile_button_fn() {
  return blended([](ButtonStatus s) {
    const bool on = lit(s);
    return look(Background{theme_color(kPageColor).with_alpha(on ? 0.85f : 0.62f)}, 12, primary_text(),
                Border{Color::white().with_alpha(on ? 0.25f : 0.12f), 1, {}});
  });
}

ui::ButtonStyleFn outlined_row_button_fn() {
  return blended([](ButtonStatus s) {
    const float a = s == ButtonStatus::Hovered ? 0.07f : s == ButtonStatus::Pressed ? 0.10f : 0.035f;
    return look(Background{ink(a)}, 12, primary_text(), Border{divider_color(), 1, {}});
  });
}

ui::ButtonStyleFn browse_fixed_style_fn() {
  return blended([](ButtonStatus s) {
    const float a = s == ButtonStatus::Hovered ? 0.05f : s == ButtonStatus::Pressed ? 0.08f : 0.f;
    return look(Background{ink(a)}, 12, primary_text());
  });
}

ui::ButtonStyleFn account_toggle_style_fn(Color text, bool on) {
  return blended([text, on](ButtonStatus s) {
    const bool l = lit(s);
    if (on) {
      return look(Background{l ? accent_strong_color() : accent_color()}, 10, text,
                  Border{accent_strong_color(), 1, {}});
    }
    return look(Background{theme_color(l ? kSurfaceColor : kInsetColor)}, 10, text, Border{divider_color(), 1, {}});
  });
}

ui::ButtonStyleFn color_swatch_button_fn(Color colour, bool filled) {
  return [colour, filled](const ui::Theme&, ButtonStatus) {
    return look(Background{filled ? colour : theme_color(kSurfaceColor)}, 2, Color::black(),
                Border{border_color(), 1, {}});
  };
}

ui::ButtonStyleFn muted_link_button_fn() {
  return [](const ui::Theme&, ButtonStatus) { return look(std::nullopt, 0, muted_text_color()); };
}

ui::ButtonStyleFn quiet_danger_button_fn() {
  return blended([](ButtonStatus s) {
    ButtonStyle out = quiet_button_style(s);
    out.text_color = resolve_pair(kDangerColor);
    return out;
  });
}

ui::ButtonStyleFn theme_row_button_fn() {
  return blended([](ButtonStatus s) {
    return look(std::nullopt, 0, s == ButtonStatus::Hovered ? primary_text() : muted_text_color());
  });
}

ui::ButtonStyleFn settings_nav_button_fn(bool selected) {
  return blended([selected](ButtonStatus s) {
    ButtonStyle out = nav_button_style(selected, s);
    if (selected) out.background.reset();
    return out;
  });
}

ui::ButtonStyleFn nav_button_fn_b(bool selected) { return settings_nav_button_fn(selected); }

ui::ButtonStyleFn pets_quiet_button_fn(bool selected) {
  return blended([selected](ButtonStatus s) {
    ButtonStyle out = quiet_button_style(s);
    out.border.radius = Radius::all(18);
    if (selected) out.border = Border{accent_soft_color(), 1, Radius::all(18)};
    return out;
  });
}

ui::ButtonStyleFn texture_editor_nav_button_fn(bool first, bool second) { return nav_button_fn(first || second); }

ui::ButtonStyleFn selectable_tile_button_fn(float q, bool selected) {
  return blended([q, selected](ButtonStatus s) {
    const float a = selected ? 0.1f : s == ButtonStatus::Hovered ? 0.05f : 0.f;
    return look(Background{accent_color().with_alpha(op() * a)}, q, Color::black(),
                Border{selected ? accent_strong_color() : Color::transparent(), 2, {}});
  });
}

// ---- Callbacks that apply one shared style

ui::ButtonStyleFn nav_button_fn(bool selected) { return hover_blended_style(nav_button_style, selected); }
ui::ButtonStyleFn person_row_button_fn(bool selected) { return hover_blended_style(nav_button_style, selected); }
ui::ButtonStyleFn main_button_fn(ButtonTone tone) { return hover_blended_style(button_style, tone); }

ui::ButtonStyleFn danger_or_quiet_button_fn(bool danger) {
  return blended([danger](ButtonStatus s) { return danger ? button_style(ButtonTone::Danger, s) : quiet_button_style(s); });
}

ui::ButtonStyleFn accent_or_quiet_button_fn(bool accent) {
  return blended([accent](ButtonStatus s) { return accent ? button_style(ButtonTone::Primary, s) : quiet_button_style(s); });
}

ui::ButtonStyleFn quiet_button_fn() { return hover_blended_style(quiet_button_style); }
ui::ButtonStyleFn card_button_fn(bool selected) { return hover_blended_style(selectable_card_button_style, selected); }
ui::ButtonStyleFn tile_button_fn(bool selected) { return hover_blended_style(tile_button_style, selected); }
ui::ButtonStyleFn sidebar_hover_button_fn(float p) { return hover_blended_style(hover_fade_button_style, p); }
ui::ButtonStyleFn accent_hover_button_fn() { return hover_blended_style(accent_hover_button_style); }
ui::ButtonStyleFn theme_card_button_fn(bool selected) { return hover_blended_style(outlined_quiet_button_style, selected); }

ui::ButtonStyleFn home_card_button_fn() {
  return blended([](ButtonStatus s) {
    ButtonStyle out;
    out.background = Background{theme_color(s == ButtonStatus::Hovered ? kSurfaceColor : kCardColor)};
    out.text_color = Color::black();
    out.border = Border{divider_color(), 1, Radius::all(corners_x(16))};
    return out;
  });
}

}  // namespace tarvik::app
