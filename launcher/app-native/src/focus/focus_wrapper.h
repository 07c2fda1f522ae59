#pragma once
// The focus wrapper: makes any content reachable and operable from the keyboard
// (Enter and Space activate, the arrows step), runs the hover and press animations,
// draws the focus ring, and describes its content to accessibility clients.
#include <cstdint>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "motion/motion.h"
#include "tarvik/ui/accessibility.h"
#include "tarvik/ui/wrapper.h"

namespace tarvik::app {

// The accessibility records are the toolkit's, so its collecting operation reads them.
using A11yRole = ui::A11yRole;

// What a wrapper tells accessibility clients about its content.
struct A11yDescription {
  std::vector<std::string> options;  // a combo box's entries
  std::optional<std::string> label;
  std::optional<std::string> description;
  std::optional<std::string> value;
  std::optional<bool> toggled;
  std::optional<bool> selected;
  std::optional<bool> expanded;
  A11yRole role = A11yRole::Button;
};

using A11yInfo = ui::A11yInfo;
using A11yEnd = ui::A11yEnd;

A11yInfo focus_accessibility_info(const A11yDescription& description, bool interactive);

// Hover and press ease over 0.12 s.
using FocusAnimation = Transition;

// The wrapper's state in the widget tree.
struct FocusState final : ui::Focusable {
  std::optional<std::size_t> chosen;
  FocusAnimation hover;
  FocusAnimation press;
  bool focused = false;
  bool activate = false;
  bool expanded = false;  // kept for combo boxes only: the content shows its pop-up
  std::optional<bool> step;
  std::optional<bool> expand;

  bool is_focused() const override { return focused; }
  void focus() override { focused = true; }
  void unfocus() override { focused = false; }
};

struct FocusArrows {
  ui::Message previous;
  ui::Message next;
};

class FocusWrapper final : public ui::StatefulWrapper {
 public:
  // Default description, no actions, no arrows; the ring follows the live corner
  // preset (corners x 10).
  FocusWrapper(ui::Element content, std::optional<ui::Message> on_activate);

  FocusWrapper&& accessible(A11yDescription d) && { accessible_ = std::move(d); return std::move(*this); }
  FocusWrapper&& actions(std::vector<ui::Message> a) && { actions_ = std::move(a); return std::move(*this); }
  FocusWrapper&& arrows(ui::Message previous, ui::Message next) && {
    arrows_ = FocusArrows{std::move(previous), std::move(next)};
    return std::move(*this);
  }
  FocusWrapper&& radius(float r) && { radius_ = r; return std::move(*this); }

  const A11yDescription& accessible() const { return accessible_; }
  const std::optional<ui::Message>& on_activate() const { return on_activate_; }
  float radius() const { return radius_; }
  // Only an interactive wrapper takes focus, tracks hover and press and draws the ring.
  bool interactive() const { return on_activate_.has_value() || arrows_.has_value(); }

  ui::Lengths size_hint() const override { return content().widget().size(); }
  ui::Tag tag() const override { return ui::Tag::of<FocusState>(); }
  ui::State state() const override { return ui::State::make(FocusState{}); }
  std::unique_ptr<ui::Overlay> overlay(ui::Tree& tree, ui::Layout layout, ui::Renderer& renderer,
                                       ui::Vector translation) override;
  void operate(ui::Tree& tree, ui::Layout layout, ui::Renderer& renderer, ui::Operation& operation) override;
  void update(ui::Tree& tree, const ui::Event& event, ui::Layout layout, ui::mouse::Cursor cursor,
              ui::Renderer& renderer, ui::Clipboard& clipboard, ui::Shell& shell,
              const ui::Rectangle& viewport) override;
  void draw(const ui::Tree& tree, ui::Renderer& renderer, const ui::Theme& theme, const ui::Style& style,
            ui::Layout layout, ui::mouse::Cursor cursor, const ui::Rectangle& viewport) const override;

 private:
  void click_content(ui::Tree& tree, ui::Layout layout, ui::Renderer& renderer, ui::Clipboard& clipboard,
                     ui::Shell& shell, const ui::Rectangle& viewport);

  A11yDescription accessible_;
  std::vector<ui::Message> actions_;
  std::optional<ui::Message> on_activate_;
  std::optional<FocusArrows> arrows_;
  float radius_;
};

// The wrapper around any content; the pages' several constructors come down to this
// one, as every page message is a `ui::Message`.
FocusWrapper wrap_focusable(ui::Element content, std::optional<ui::Message> on_activate);

// The press scale of a wrapper with bounds `w` x `h`, pressed by `p` (0 to 1):
// at most 3 % or 8 px off the larger side, in steps of 0.01.
float press_scale(float w, float h, float p);

// What most pages build for a focusable control.
struct FocusButton {
  A11yDescription accessible;
  std::optional<float> radius;  // absent: the appearance default
  ui::Element control;          // handles its own pointer clicks
  ui::Message message;          // the activation message
};

ui::Element focusable_button_element(FocusButton button);

}  // namespace tarvik::app
