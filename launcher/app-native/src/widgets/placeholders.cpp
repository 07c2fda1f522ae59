#include "widgets/placeholders.h"

#include <utility>

#include "focus/focus_wrapper.h"
#include "styles/page_styles.h"
#include "tarvik/ui/widgets/controls.h"
#include "tarvik/ui/widgets/layout_widgets.h"
#include "tarvik/ui/widgets/overlays.h"
#include "tarvik/ui/widgets/text.h"
#include "theme/palette.h"
#include "widgets/buttons.h"
#include "widgets/icon_element.h"

namespace tarvik::app {
namespace {

ui::Element skeleton(ui::Length width, ui::Length height, float pulse, float radius, bool fill_width) {
  const float alpha = pulse * 0.05f + 0.05f;
  auto box = ui::container(ui::Space(width, height)).style(container_style_fn(skeleton_style, alpha, radius));
  if (fill_width) return std::move(box).width(ui::Length::fill());
  return box;
}

}  // namespace

ui::Element empty_state(IconId icon, std::string title, std::string explanation) {
  ui::Element tile = ui::container(icon_element(icon, 30, accent_text_color()))
                         .width(ui::Length::fixed(76))
                         .height(ui::Length::fixed(76))
                         .center()
                         .style(container_style_fn(accent_outline_container_style));
  ui::Element heading = ui::text(std::move(title))
                            .size(20)
                            .line_height(kLineHeight)
                            .font(semibold_face())
                            .color(resolve_pair(kPrimaryTextColor));
  ui::Element body = ui::text(std::move(explanation))
                         .size(14)
                         .line_height(kLineHeight)
                         .width(ui::Length::fixed(420))
                         .align_x(ui::Alignment::Center)
                         .color(muted_text_color());
  auto column = ui::column(std::move(tile), std::move(heading), std::move(body))
                    .spacing(12)
                    .align_items(ui::Alignment::Center);
  return ui::container(std::move(column)).width(ui::Length::fill()).height(ui::Length::fill()).center();
}

ui::Element skeleton_fill_bar(float height, float pulse, float radius) {
  return skeleton(ui::Length::fill(), ui::Length::fixed(height), pulse, radius, true);
}

ui::Element skeleton_block(float width, float height, float pulse) {
  return skeleton(ui::Length::fixed(width), ui::Length::fixed(height), pulse, 6, false);
}

ui::Element skeleton_sized_block(std::int32_t width, float height, float pulse, float radius) {
  return skeleton(ui::Length::fixed(static_cast<float>(width)), ui::Length::fixed(height), pulse, radius, false);
}

ui::Element tooltip_icon_button_element(IconId icon, std::string tooltip, ui::Message message, bool danger) {
  const ui::Color colour = resolve_pair(danger ? kDangerColor : kPrimaryTextColor);
  ui::Element box = ui::container(icon_element(icon, 15, colour))
                        .width(ui::Length::fixed(18))
                        .height(ui::Length::fixed(18))
                        .center();
  ui::Element button = ui::button(std::move(box)).padding(7).style(quiet_button_fn()).on_press(message);
  ui::Element focused = focusable_button_element(FocusButton{{}, std::nullopt, std::move(button), std::move(message)});
  ui::Element label = ui::container(ui::text(std::move(tooltip))
                                        .size(12)
                                        .line_height(kLineHeight)
                                        .color(resolve_pair(kPrimaryTextColor)))
                          .padding(ui::Padding::xy(9, 5))
                          .style(container_style_fn(hairline_card_style));
  return ui::tooltip(std::move(focused), std::move(label), ui::TooltipPosition::Top)
      .gap(6)
      .padding(5)
      .snap_within_viewport(true);
}

}  // namespace tarvik::app
