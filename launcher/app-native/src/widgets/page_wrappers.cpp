#include "widgets/page_wrappers.h"

#include <algorithm>

#include "motion/motion.h"
#include "styles/page_styles.h"
#include "tarvik/ui/widgets/layout_widgets.h"
#include "theme/styles.h"

namespace tarvik::app {
namespace {

bool fills(ui::Length length) { return length.is_fill(); }

}  // namespace

ui::Element switch_element(ui::Toggler toggle, bool on) {
  ui::Element styled = std::move(toggle).style(
      [](const ui::Theme&, ui::TogglerStatus status, bool toggled) { return toggle_switch_style(status, toggled); });
  return AnimatedSwitch(std::move(styled), on ? 1 : 0);
}

ScrollArea scroll_area(ui::Element content) {
  const bool fill_width = fills(content.widget().size().width);
  ui::Scrollable area = ui::Scrollable(std::move(content))
                            .direction(ui::ScrollDirection::Vertical)
                            .vertical_bar(ui::Scrollbar{6, 6, 0})
                            .style([](const ui::Theme&) { return thin_scrollbar_style(); })
                            .height(ui::Length::shrink())
                            .width(fill_width ? ui::Length::fill() : ui::Length::shrink());
  return ScrollArea{std::move(area)};
}

ui::Element wrap_element_library(ui::Element card) { return hover_lift(std::move(card), HoverLiftLook::Lift); }
ui::Element wrap_element_news(ui::Element card) { return hover_lift(std::move(card), HoverLiftLook::Lift); }
ui::Element wrap_element_wardrobe(ui::Element card) { return hover_lift(std::move(card), HoverLiftLook::Outline); }

void SlideOffset::draw(const ui::Tree& tree, ui::Renderer& renderer, const ui::Theme& theme, const ui::Style& style,
                       ui::Layout layout, ui::mouse::Cursor cursor, const ui::Rectangle& viewport) const {
  renderer.start_transformation(ui::Transformation::translate(offset_.x, offset_.y));
  Wrapper::draw(tree, renderer, theme, style, layout, cursor, viewport);
  renderer.end_transformation();
}

ui::Element slide_in(ui::Element element, float t, float dx, float dy) {
  if (t >= 0.999f || !motion_allowed()) return element;
  const float left = 1.f - std::clamp(t, 0.f, 1.f);
  const float k = left * left * left;
  return SlideOffset(std::move(element), rounded_offset_fn(dx * k, dy * k)());
}

ui::Element padded_element_social(ui::Element element) {
  const ui::Lengths size = element.widget().size();
  return ui::container(std::move(element))
      .padding(14)
      .width(fills(size.width) ? ui::Length::fill() : ui::Length::shrink())
      .height(fills(size.height) ? ui::Length::fill() : ui::Length::shrink())
      .align_x(ui::Alignment::Start)
      .align_y(ui::Alignment::Start);
}

}  // namespace tarvik::app
