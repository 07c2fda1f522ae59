#include "widgets/social_controls.h"

#include <utility>

#include "styles/page_styles.h"
#include "tarvik/ui/widgets/layout_widgets.h"
#include "tarvik/ui/widgets/text.h"
#include "text/case_mapping.h"
#include "theme/palette.h"
#include "theme/style_parts.h"
#include "widgets/buttons.h"
#include "widgets/icon_element.h"

namespace tarvik::app {
namespace {

ui::Text small_label(std::string text, float size) {
  return ui::text(std::move(text)).size(size).line_height(kLineHeight).font(semibold_face());
}

ui::Element icon_box(IconId icon, float icon_size, float box) {
  return ui::container(icon_element(icon, icon_size, resolve_pair(kPrimaryTextColor)))
      .width(ui::Length::fixed(box))
      .height(ui::Length::fixed(box))
      .center();
}

}  // namespace

ui::Element icon_button_social_small_element(IconId icon, ui::Message message) {
  ui::Element button = ui::button(icon_box(icon, 14, 28)).padding(0).style(quiet_button_fn()).on_press(message);
  return focusable_button_element(FocusButton{{}, std::nullopt, std::move(button), std::move(message)});
}

FocusButton icon_button_social_element(IconId icon, ui::Message message) {
  ui::Element button = ui::button(icon_box(icon, 15, 30))
                           .padding(0)
                           .width(ui::Length::fixed(30))
                           .height(ui::Length::fixed(30))
                           .style(quiet_button_fn())
                           .on_press(message);
  return FocusButton{{}, std::nullopt, std::move(button), std::move(message)};
}

ui::Button text_button_social_element(std::string_view label, std::optional<ui::Message> message) {
  // The label takes the button style's text colour.
  return ui::button(small_label(std::string(label), 12))
      .padding(ui::Padding::xy(9, 5))
      .width(ui::Length::shrink())
      .height(ui::Length::shrink())
      .style(quiet_button_fn())
      .on_press_maybe(std::move(message));
}

std::string count_badge_text(std::uint32_t count) {
  if (count >= 100) return "99+";
  return std::to_string(count);
}

ui::Element count_badge_social(std::uint32_t count) {
  return ui::container(small_label(count_badge_text(count), 11).color(text_color_on(accent_color())))
      .padding(ui::Padding{2, 7, 2, 7})
      .style(container_style_fn(accent_count_badge_style));
}

ui::Element section_label_social(std::string text) {
  return ui::container(small_label(upper_case(text), 11).color(dim_text_color())).padding(ui::Padding{12, 4, 4, 4});
}

ui::ContainerStyle trend_chip_style(std::uint8_t direction) {
  const ui::Color bg = direction == 1 ? resolve_pair(kSuccessColor).with_alpha(0.13f) : overlay_color(0.07f);
  return style_parts::box(ui::Background{bg}, 999);
}

ui::Element trend_chip(const Trend& trend) {
  const ui::Color colour = trend.direction == 1 ? resolve_pair(kSuccessColor) : muted_text_color();
  return ui::container(small_label(trend.text, 12).color(colour))
      .padding(ui::Padding::xy(9, 3))
      .style(container_style_fn(trend_chip_style, trend.direction));
}

}  // namespace tarvik::app
