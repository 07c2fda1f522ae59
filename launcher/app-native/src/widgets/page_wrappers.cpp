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

ui::Element switch_element(ui::Toggler toggle, bool on) { return animated_switch(std::move(toggle), on); }

ScrollArea scroll_area(ui::Element content) {
  const bool fill_width = fills(content.widget().size().width);
  ui::Scrollable area = ui::Scrollable(std::move(content))
                            .direction(ui::ScrollDirection::Vertical)
                            .vertical_bar(ui::Scrollbar{6, 6, 0})
                            .bars_beside(8)
                            .style([](const ui::Theme&) { return thin_scrollbar_style(); })
                            .height(ui::Length::shrink())
                            .width(fill_width ? ui::Length::fill() : ui::Length::shrink());
  return ScrollArea{std::move(area)};
}

ui::Element wrap_element_library(ui::Element card) { return hover_lift(std::move(card), HoverLiftLook::Lift); }
ui::Element wrap_element_news(ui::Element card) { return hover_lift(std::move(card), HoverLiftLook::Lift); }
ui::Element wrap_element_wardrobe(ui::Element card) { return hover_lift(std::move(card), HoverLiftLook::Outline); }

namespace {

// A slide-in's content drawn above the rest of the window at its shifted place. It
// refers to the wrapper, its content and its tree, which outlive the overlay.
class RaisedSlide final : public ui::Overlay {
 public:
  RaisedSlide(ui::Widget& content, ui::Tree& tree, ui::Layout place, ui::Vector translation, ui::Vector offset,
              const std::optional<ui::Rectangle>& visible)
      : content_(content), tree_(tree), place_(place), translation_(translation), shift_(translation + offset),
        visible_(visible) {}

  ui::Node layout(ui::Renderer&, ui::Size) override {
    ui::Node node(place_.bounds().size());
    node.move_to(place_.position() + shift_);
    return node;
  }
  bool is_over(ui::Layout layout, ui::Renderer&, ui::Point p) override { return seen(layout).contains(p); }
  ui::mouse::Interaction mouse_interaction(ui::Layout layout, ui::mouse::Cursor cursor,
                                           ui::Renderer& renderer) override {
    const ui::Rectangle area = seen(layout);
    if (!cursor.is_over(area)) return ui::mouse::Interaction::None;
    return content_.mouse_interaction(tree_, place_, cursor.translated(-shift_), area.translated(-shift_), renderer);
  }
  void update(const ui::Event& event, ui::Layout layout, ui::mouse::Cursor cursor, ui::Renderer& renderer,
              ui::Clipboard& clipboard, ui::Shell& shell) override {
    const ui::Rectangle area = seen(layout);
    content_.update(tree_, event, place_, inner(cursor, area), renderer, clipboard, shell, area.translated(-shift_));
  }
  void draw(ui::Renderer& renderer, const ui::Theme& theme, const ui::Style& style, ui::Layout layout,
            ui::mouse::Cursor cursor) override {
    const ui::Rectangle area = seen(layout);
    if (area.empty()) return;
    renderer.with_layer(area, [&] {
      renderer.with_translation(shift_, [&] {
        content_.draw(tree_, renderer, theme, style, place_, inner(cursor, area), area.translated(-shift_));
      });
    });
  }
  std::unique_ptr<ui::Overlay> overlay(ui::Layout, ui::Renderer& renderer) override {
    return content_.overlay(tree_, place_, renderer, shift_);
  }

 private:
  // The shifted box, cut to where the wrapper was last seen in the window.
  ui::Rectangle seen(ui::Layout layout) const {
    const ui::Rectangle box = layout.bounds();
    return visible_ ? box.intersection(visible_->translated(translation_)) : box;
  }
  // The pointer in the content's own coordinates; outside the visible box the content
  // sees it as over something else.
  ui::mouse::Cursor inner(ui::mouse::Cursor cursor, const ui::Rectangle& area) const {
    const auto p = cursor.position();
    const ui::mouse::Cursor c = p && !area.contains(*p) ? cursor.levitate() : cursor;
    return c.translated(-shift_);
  }

  ui::Widget& content_;
  ui::Tree& tree_;
  ui::Layout place_;
  ui::Vector translation_;
  ui::Vector shift_;
  const std::optional<ui::Rectangle>& visible_;
};

}  // namespace

ui::mouse::Interaction SlideOffset::mouse_interaction(const ui::Tree& tree, ui::Layout layout,
                                                      ui::mouse::Cursor cursor, const ui::Rectangle& viewport,
                                                      ui::Renderer& renderer) const {
  if (raised_) return ui::mouse::Interaction::None;  // the raised copy answers
  return Wrapper::mouse_interaction(tree, layout, cursor.translated(-offset_), viewport.translated(-offset_),
                                    renderer);
}

std::unique_ptr<ui::Overlay> SlideOffset::overlay(ui::Tree& tree, ui::Layout layout, ui::Renderer&,
                                                  ui::Vector translation) {
  raised_ = true;
  return std::make_unique<RaisedSlide>(content().widget(), tree, layout, translation, offset_, visible_);
}

void SlideOffset::update(ui::Tree& tree, const ui::Event& event, ui::Layout layout, ui::mouse::Cursor cursor,
                         ui::Renderer& renderer, ui::Clipboard& clipboard, ui::Shell& shell,
                         const ui::Rectangle& viewport) {
  if (raised_) return;  // the raised copy gets every event first
  Wrapper::update(tree, event, layout, cursor.translated(-offset_), renderer, clipboard, shell,
                  viewport.translated(-offset_));
}

void SlideOffset::draw(const ui::Tree& tree, ui::Renderer& renderer, const ui::Theme& theme, const ui::Style& style,
                       ui::Layout layout, ui::mouse::Cursor cursor, const ui::Rectangle& viewport) const {
  visible_ = viewport;
  if (raised_) return;  // drawn above the window's content by the overlay
  renderer.with_translation(offset_, [&] {
    Wrapper::draw(tree, renderer, theme, style, layout, cursor.translated(-offset_), viewport.translated(-offset_));
  });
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
