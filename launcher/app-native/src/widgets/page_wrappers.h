#pragma once
// The wrappers nearly every page builds its controls through: the switch, the scroll
// area with the thin bar, the card that reacts to the pointer, the slide-in of entering
// elements and the padded box of the friends panel. None keeps state or sends anything.
#include <cstdint>
#include <memory>
#include <optional>
#include <utility>

#include "smooth/hover_lift.h"
#include "smooth/smooth_scroll.h"
#include "tarvik/ui/widgets/toggles.h"
#include "tarvik/ui/wrapper.h"
#include "widgets/animated_wrappers.h"

namespace tarvik::app {

// The switch in the launcher's switch style, its knob sliding; give the same state to the
// switch and here.
ui::Element switch_element(ui::Toggler toggle, bool on);

// A vertical scroll area with the thin 6 px bar; it fills across when the
// content fills and shrinks otherwise, and shrinks to the content's height.
ScrollArea scroll_area(ui::Element content);

// A card that rises while hovered (library and news) or gets a ring and shadow (wardrobe).
ui::Element wrap_element_library(ui::Element card);
ui::Element wrap_element_news(ui::Element card);
ui::Element wrap_element_wardrobe(ui::Element card);

// Draws its content shifted and above the elements around it; the layout keeps the
// content's place and size, and the content sees the pointer moved back by the shift,
// so what is under the pointer on screen is what reacts. The raised drawing goes
// through the window's overlays; where no parent passes overlays on, the content is
// drawn shifted in its own place instead.
class SlideOffset final : public ui::Wrapper {
 public:
  SlideOffset(ui::Element content, ui::Vector offset) : Wrapper(std::move(content)), offset_(offset) {}
  ui::Vector offset() const { return offset_; }
  ui::mouse::Interaction mouse_interaction(const ui::Tree& tree, ui::Layout layout, ui::mouse::Cursor cursor,
                                           const ui::Rectangle& viewport, ui::Renderer& renderer) const override;
  std::unique_ptr<ui::Overlay> overlay(ui::Tree& tree, ui::Layout layout, ui::Renderer& renderer,
                                       ui::Vector translation) override;
  void update(ui::Tree& tree, const ui::Event& event, ui::Layout layout, ui::mouse::Cursor cursor,
              ui::Renderer& renderer, ui::Clipboard& clipboard, ui::Shell& shell,
              const ui::Rectangle& viewport) override;
  void draw(const ui::Tree& tree, ui::Renderer& renderer, const ui::Theme& theme, const ui::Style& style,
            ui::Layout layout, ui::mouse::Cursor cursor, const ui::Rectangle& viewport) const override;

 private:
  ui::Vector offset_;
  // Set once a parent has asked for overlays: the content is then drawn raised.
  bool raised_ = false;
  // The visible area the last in-place draw was given, in the content's coordinates;
  // the raised drawing stays inside it (a slide-in within a scrolled list).
  mutable std::optional<ui::Rectangle> visible_;
};

// The element drawn shifted by what is left of (dx, dy) under an ease-out at progress
// `t`; finished (t >= 0.999) or with motion not allowed, the element itself.
ui::Element slide_in(ui::Element element, float t, float dx, float dy);

// The element with 14 px around it, at the top left.
ui::Element padded_element_social(ui::Element element);

}  // namespace tarvik::app
