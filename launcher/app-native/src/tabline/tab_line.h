#pragma once
// The tab line: marks the selected tab of a tab row with an underline or a pill and
// slides the mark from the old tab to the new one over 0.2 s.
#include <cstddef>
#include <optional>

#include "motion/motion.h"
#include "tarvik/ui/wrapper.h"

namespace tarvik::app {

// Rectangles are relative to the tab line's own origin.
struct TabLineState {
  std::optional<std::size_t> selected;  // as last seen at a redraw request
  std::optional<Instant> slide_started;
  std::optional<ui::Rectangle> from;
  std::optional<ui::Rectangle> target;
};

// The indicator at `now`: sliding from `from` to `target`, or `target` itself.
std::optional<ui::Rectangle> tab_indicator_at(const TabLineState& state, Instant now);

class TabLine final : public ui::StatefulWrapper {
 public:
  // `content` is the tab row: its n-th child is tab n.
  TabLine(ui::Element content, std::optional<std::size_t> selected, bool pill)
      : StatefulWrapper(std::move(content)), selected_(selected), pill_(pill) {}

  ui::Lengths size_hint() const override { return content().widget().size(); }
  ui::Tag tag() const override { return ui::Tag::of<TabLineState>(); }
  ui::State state() const override { return ui::State::make(TabLineState{}); }
  void update(ui::Tree& tree, const ui::Event& event, ui::Layout layout, ui::mouse::Cursor cursor,
              ui::Renderer& renderer, ui::Clipboard& clipboard, ui::Shell& shell,
              const ui::Rectangle& viewport) override;
  void draw(const ui::Tree& tree, ui::Renderer& renderer, const ui::Theme& theme, const ui::Style& style,
            ui::Layout layout, ui::mouse::Cursor cursor, const ui::Rectangle& viewport) const override;

 private:
  // The indicator of the selected tab in the current layout, relative to the line.
  std::optional<ui::Rectangle> indicator_of_selected(ui::Layout layout) const;

  std::optional<std::size_t> selected_;
  bool pill_;
};

inline TabLine tab_line(ui::Element tabs, std::optional<std::size_t> selected, bool pill) {
  return TabLine(std::move(tabs), selected, pill);
}

}  // namespace tarvik::app
