#include "home/home_builders.h"

#include <algorithm>
#include <utility>

#include "focus/focus_wrapper.h"
#include "styles/page_styles.h"
#include "tarvik/ui/widgets/text.h"
#include "theme/palette.h"
#include "theme/style_parts.h"
#include "toasts/toast_views.h"
#include "widgets/buttons.h"
#include "widgets/icon_element.h"

namespace tarvik::app {

ui::ContainerStyle home_card_style() {
  return style_parts::box(ui::Background{theme_color(0x16161c, 0xffffff)}, corners_x(16) + 2, divider_color(), 1);
}

ui::Element home_profile_fact(std::string_view caption, std::string value) {
  return ui::row(ui::text(std::string(caption)).size(13).line_height(kLineHeight).color(muted_text_color()),
                 ui::Space(ui::Length::fill(), ui::Length::shrink()),
                 ui::text(std::move(value)).size(13).line_height(kLineHeight).color(style_parts::primary_text()))
      .width(ui::Length::fill());
}

std::uint16_t quick_action_portion(std::string_view label) {
  const std::size_t n = char_count(label);
  return static_cast<std::uint16_t>(std::min<std::size_t>(std::max<std::size_t>(n, 8) + 4, 0xffff));
}

ui::Button home_quick_action_button(std::string_view label, ui::Message message) {
  auto text = ui::text(std::string(label))
                  .size(13)
                  .line_height(kLineHeight)
                  .font(semibold_face())
                  .width(ui::Length::fill())
                  .align_x(ui::Alignment::Center)
                  .wrapping(ui::Wrapping::None);
  return ui::button(std::move(text))
      .padding(ui::Padding::xy(8, 10))
      .style(quiet_button_fn())
      .width(ui::Length::portion(quick_action_portion(label)))
      .on_press(std::move(message));
}

ui::Element home_icon_button(IconId icon, ui::Message message) {
  auto box = ui::container(icon_element(icon, 22, style_parts::primary_text()))
                 .width(ui::Length::fixed(64))
                 .height(ui::Length::fixed(64))
                 .center();
  ui::Element button = ui::button(std::move(box)).padding(0).style(quiet_button_fn()).on_press(message);
  return focusable_button_element(FocusButton{{}, std::nullopt, std::move(button), std::move(message)});
}

}  // namespace tarvik::app
