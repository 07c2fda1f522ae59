#pragma once
// The small builders every page makes its text buttons, status lines and chips with.
// Each is generic over the page's message type (anything a `ui::Message` is made from)
// and bakes the colours it computes into the element when it is called, from the live
// look and this thread's draw context. Button builders return the button; the page
// passes it through the focus wrapper.
#include <optional>
#include <string>
#include <string_view>
#include <utility>

#include "smooth/smooth_scroll.h"
#include "styles/page_styles.h"
#include "tarvik/ui/widgets/controls.h"
#include "tarvik/ui/widgets/layout_widgets.h"
#include "tarvik/ui/widgets/text.h"
#include "theme/appearance.h"

namespace tarvik::app {

inline constexpr float kLineHeight = 1.3f;
inline ui::Font semibold_face() { return ui::Font{"Golos Text", 600, false}; }

// The muted text colour (55 % toward the primary text under high contrast, tint-safe).
inline ui::Color status_text_color() { return muted_text_color(); }

namespace detail {
template <class M>
std::optional<ui::Message> as_message(std::optional<M> m) {
  if (!m) return std::nullopt;
  return ui::Message(std::move(*m));
}
inline ui::Text label_text(std::string label, float size) {
  return ui::text(std::move(label)).size(size).line_height(kLineHeight);
}
}  // namespace detail

// The accent button; without a message it is disabled.
template <class M = ui::Message>
ui::Button primary_button(std::string label, std::optional<M> message = std::nullopt) {
  return ui::button(detail::label_text(std::move(label), 14).font(semibold_face()))
      .padding(ui::Padding::xy(16, 8))
      .style(main_button_fn(ButtonTone::Primary))
      .on_press_maybe(detail::as_message(std::move(message)));
}

// The quiet button; without a message it is disabled.
template <class M = ui::Message>
ui::Button secondary_button(std::string label, std::optional<M> message = std::nullopt) {
  return ui::button(detail::label_text(std::move(label), 14))
      .padding(ui::Padding::xy(14, 8))
      .style(quiet_button_fn())
      .on_press_maybe(detail::as_message(std::move(message)));
}

// The red danger button with a white label, or the quiet one with a primary label.
template <class M>
ui::Button secondary_or_danger_button(std::string label, bool danger, M message) {
  const ui::Color colour = danger ? ui::Color::white().with_alpha(ui::DrawContext::current().opacity)
                                  : resolve_pair(kPrimaryTextColor);
  return ui::button(detail::label_text(std::move(label), 14).color(colour))
      .padding(ui::Padding::xy(14, 8))
      .style(danger_or_quiet_button_fn(danger))
      .on_press(ui::Message(std::move(message)));
}

// A status or hint line centred in all the space it is given.
inline ui::Element secondary_text(std::string_view line) {
  return ui::container(detail::label_text(std::string(line), 15).color(status_text_color()))
      .width(ui::Length::fill())
      .height(ui::Length::fill())
      .center();
}

// A small pill with a semibold label.
inline ui::Element chip_label(std::string label, bool selected) {
  const ui::Color colour = selected ? accent_text_color() : status_text_color();
  return ui::container(detail::label_text(std::move(label), 11).font(semibold_face()).color(colour))
      .padding(ui::Padding::xy(8, 3))
      .style(container_style_fn(accent_tinted_container_style, selected));
}

// Scrolling content limited to `max_width`, the rest of a wider window left empty on the right.
inline ui::Element max_width_news(ScrollArea content, float max_width) {
  auto inner = ui::container(smooth_scroll_element(std::move(content)))
                   .width(ui::Length::fill())
                   .height(ui::Length::fill())
                   .max_width(max_width);
  return ui::container(std::move(inner)).width(ui::Length::fill()).height(ui::Length::fill());
}

}  // namespace tarvik::app
