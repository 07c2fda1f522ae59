#pragma once
// Hover lift: a card answers the pointer resting on it by rising with a shadow, by
// sliding right, or with a shadow and an accent outline, eased over 0.12 s. Drawing
// only: layout, pointer area and behaviour stay the card's own.
#include <cstdint>
#include <optional>

#include "motion/motion.h"
#include "tarvik/ui/wrapper.h"

namespace tarvik::app {

enum class HoverLiftLook : std::uint8_t { Lift = 0, Slide = 1, Outline = 2 };

struct HoverLiftState {
  std::optional<Instant> changed_at;  // last hover change while motion was allowed
  float amount_at_change = 0;
  bool hovered = false;

  // 0 at rest out, 1 at rest over.
  float amount(Instant now) const;
};

class HoverLift final : public ui::StatefulWrapper {
 public:
  HoverLift(ui::Element content, HoverLiftLook look) : StatefulWrapper(std::move(content)), look_(look) {}

  ui::Lengths size_hint() const override { return content().widget().size(); }
  ui::Tag tag() const override { return ui::Tag::of<HoverLiftState>(); }
  ui::State state() const override { return ui::State::make(HoverLiftState{}); }
  void update(ui::Tree& tree, const ui::Event& event, ui::Layout layout, ui::mouse::Cursor cursor,
              ui::Renderer& renderer, ui::Clipboard& clipboard, ui::Shell& shell,
              const ui::Rectangle& viewport) override;
  void draw(const ui::Tree& tree, ui::Renderer& renderer, const ui::Theme& theme, const ui::Style& style,
            ui::Layout layout, ui::mouse::Cursor cursor, const ui::Rectangle& viewport) const override;

 private:
  HoverLiftLook look_;
};

inline HoverLift hover_lift(ui::Element card, HoverLiftLook look) { return HoverLift(std::move(card), look); }

}  // namespace tarvik::app
