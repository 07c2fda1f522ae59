#include "home/home_fragments.h"

#include <algorithm>
#include <chrono>
#include <utility>

#include "app/settings_doc.h"
#include "focus/focus_wrapper.h"
#include "i18n/translation.h"
#include "motion/motion.h"
#include "styles/page_styles.h"
#include "tarvik/ui/widgets/text.h"
#include "theme/palette.h"
#include "theme/style_parts.h"
#include "widgets/buttons.h"
#include "widgets/icon_element.h"

namespace tarvik::app {
namespace {

ui::Text words(std::string text, float size) { return ui::text(std::move(text)).size(size).line_height(kLineHeight); }

ui::Element focusable(ui::Element content, ui::Padding padding, ui::ButtonStyleFn style, std::string label,
                      ui::Message message, std::optional<float> height = std::nullopt) {
  auto button = ui::button(std::move(content)).padding(padding).style(std::move(style)).width(ui::Length::fill());
  if (height) std::move(button).height(ui::Length::fixed(*height));
  ui::Element control = std::move(button).on_press(message);
  A11yDescription d;
  d.label = std::move(label);
  return focusable_button_element(FocusButton{std::move(d), std::nullopt, std::move(control), std::move(message)});
}

}  // namespace

bool lean_active(const Json& settings, std::optional<Page> page, bool banner, bool motion) {
  if (banner || !motion) return false;
  if (page && *page != Page::Home) return false;
  return ui_text(settings, "parallax") != "false";
}

ui::Vector lean_offset(const LeanMove& move, Clock::Instant now) {
  if (!move.started) return move.to;
  const double elapsed = now > *move.started ? std::chrono::duration<double>(now - *move.started).count() : 0;
  const double t = std::min(elapsed / 0.32, 1.0);
  const double u = 1 - t;
  const auto e = static_cast<float>(1 - u * u * u);
  return {move.from.x + (move.to.x - move.from.x) * e, move.from.y + (move.to.y - move.from.y) * e};
}

ui::Element friends_card_note(std::string text) { return words(std::move(text), 13).color(muted_text_color()); }

ui::Element companion_status_text(std::string text) {
  return words(std::move(text), 12).font(semibold_face()).color(muted_text_color());
}

ui::Element worlds_card_caption(std::string text) {
  return words(std::move(text), 11).font(semibold_face()).color(dim_text_color());
}

ui::Element worlds_card_row(std::string name, ui::Message message) {
  auto row = ui::row(icon_element(11, 12, style_parts::primary_text()),
                     words(name, 13).color(style_parts::primary_text()).wrapping(ui::Wrapping::None))
                 .spacing(8)
                 .align_items(ui::Alignment::Center);
  return focusable(std::move(row), ui::Padding::xy(10, 6), nav_button_fn(false), std::move(name), std::move(message));
}

ui::Element image_badge_label(std::string text, bool on) {
  const ui::Color colour = on ? text_color_on(accent_color()) : style_parts::primary_text();
  return ui::container(words(std::move(text), 12).font(semibold_face()).color(colour).wrapping(ui::Wrapping::None))
      .padding(ui::Padding::xy(10, 6))
      .style([on](const ui::Theme&) { return image_badge_style(on); });
}

ui::Element account_menu_row(IconId icon, std::string label, ui::Message message) {
  auto row = ui::row(icon_element(icon, 18, muted_text_color()),
                     words(label, 15).font(semibold_face()).color(style_parts::primary_text()).width(ui::Length::fill()),
                     icon_element(29, 16, dim_text_color()))
                 .spacing(12)
                 .align_items(ui::Alignment::Center)
                 .width(ui::Length::fill());
  return focusable(std::move(row), ui::Padding::xy(12, 11), nav_button_fn(false), std::move(label), std::move(message));
}

float account_toggle_height(std::uint64_t lines) { return static_cast<float>(lines) * 13 * kLineHeight + 24 + 1 + 14.3f + 1; }

ui::Element account_menu_toggle_row(std::uint64_t lines, float height, IconId icon, std::string label, bool on,
                                    ui::Message message) {
  const ui::Color colour = on ? text_color_on(accent_color()) : style_parts::primary_text();
  const ui::Color state_colour =
      on ? text_color_on(accent_color()).with_alpha(ui::DrawContext::current().opacity * 0.82f) : dim_text_color();
  auto title = words(label, 13).font(semibold_face()).color(colour).wrapping(lines == 1 ? ui::Wrapping::None : ui::Wrapping::Word);
  auto column = ui::column(std::move(title), words(translate_to_string(on ? "On" : "Off"), 11).color(state_colour)).spacing(1);
  auto row = ui::row(icon_element(icon, 18, colour), std::move(column))
                 .spacing(8)
                 .align_items(ui::Alignment::Center)
                 .width(ui::Length::fill())
                 .height(ui::Length::fill());
  return focusable(std::move(row), ui::Padding::xy(10, 12), account_toggle_style_fn(colour, on), std::move(label),
                   std::move(message), height);
}

ui::ContainerStyle friends_row_highlight_style() {
  return style_parts::box(ui::Background{overlay_color(0.07f * style_parts::draw_opacity())}, 0);
}

ui::ContainerStyle companion_bar_style() { return style_parts::box(ui::Background{accent_strong_color()}, 3); }

ui::ContainerStyle page_fill_style() {
  ui::ContainerStyle s;
  s.background = ui::Background{theme_color(kPageColor)};
  return s;
}

ui::ContainerStyle floating_card_style() {
  ui::ContainerStyle s = style_parts::box(ui::Background{theme_color(kCardColor)}, corners_x(16), divider_color(), 1);
  s.shadow = ui::Shadow{ui::Color::black().with_alpha(0.5f * style_parts::draw_opacity()), {0, 10}, 30};
  return s;
}

ui::ContainerStyle home_fade_style() {
  const ui::Color page = resolve_pair(kPageColor);
  ui::ContainerStyle s;
  s.background = ui::Background{ui::LinearGradient{0, {{0.f, page}, {1.f, page.with_alpha(0)}}}};
  return s;
}

ui::ContainerStyle colour_fill_style(ui::Color colour) { return style_parts::box(ui::Background{colour}, 4); }

void PictureBackdrop::draw(const ui::Tree& tree, ui::Renderer& renderer, const ui::Theme& theme, const ui::Style& style,
                           ui::Layout layout, ui::mouse::Cursor cursor, const ui::Rectangle& viewport) const {
  const ui::Rectangle b = layout.bounds();
  const float left = std::max(b.x + 4, viewport.x);
  const float top = std::max(b.y + 4, viewport.y);
  const float right = std::min(b.x + b.width - 4, viewport.x + viewport.width);
  const float bottom = std::min(b.y + b.height - 4, viewport.y + viewport.height);
  if (right - left > 0 && bottom - top > 0) {
    renderer.with_layer(ui::Rectangle{left, top, right - left, bottom - top}, [&] {
      renderer.draw_image(shown_.source, ui::Rectangle{shown_.x, shown_.y, shown_.width, shown_.height}, ui::ImageStyle{});
    });
    renderer.with_layer(viewport, [&] { Wrapper::draw(tree, renderer, theme, style, layout, cursor, viewport); });
    return;
  }
  Wrapper::draw(tree, renderer, theme, style, layout, cursor, viewport);
}

ui::Element picture_backdrop(const App& app, ui::Element content) {
  const auto& shown = app.page_backdrop.shown_background;
  if (!shown || !motion_allowed()) return content;
  return ui::Element(PictureBackdrop(*shown, std::move(content)));
}

}  // namespace tarvik::app
