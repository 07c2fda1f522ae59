#pragma once
// A one-row layout that divides the width into a fixed number of equal columns and
// makes every cell as high as the tallest one. Rows with the same column count line
// up in a grid, a short last row included.
#include <cstddef>
#include <vector>

#include "tarvik/ui/widget.h"

namespace tarvik::app {

class EqualColumns final : public ui::Widget {
 public:
  // `columns` below 1 counts as 1.
  EqualColumns(std::vector<ui::Element> children, std::size_t columns, float spacing)
      : children_(std::move(children)), columns_(columns == 0 ? 1 : columns), spacing_(spacing) {}

  std::size_t columns() const { return columns_; }

  ui::Lengths size() const override { return {ui::Length::fill(), ui::Length::shrink()}; }
  ui::Node layout(ui::Tree& tree, ui::Renderer& renderer, const ui::Limits& limits) override;
  std::vector<ui::Tree> children() const override { return ui::trees_of(children_); }
  void diff(ui::Tree& tree) override { tree.diff_children(std::span<ui::Element>(children_)); }
  ui::mouse::Interaction mouse_interaction(const ui::Tree& tree, ui::Layout layout, ui::mouse::Cursor cursor,
                                           const ui::Rectangle& viewport, ui::Renderer& renderer) const override {
    return ui::greatest_interaction(children_, tree, layout, cursor, viewport, renderer);
  }
  std::unique_ptr<ui::Overlay> overlay(ui::Tree& tree, ui::Layout layout, ui::Renderer& renderer,
                                       ui::Vector translation) override {
    return ui::gather_overlays(children_, tree, layout, renderer, translation);
  }
  void operate(ui::Tree& tree, ui::Layout layout, ui::Renderer& renderer, ui::Operation& operation) override;
  void update(ui::Tree& tree, const ui::Event& event, ui::Layout layout, ui::mouse::Cursor cursor,
              ui::Renderer& renderer, ui::Clipboard& clipboard, ui::Shell& shell,
              const ui::Rectangle& viewport) override;
  void draw(const ui::Tree& tree, ui::Renderer& renderer, const ui::Theme& theme, const ui::Style& style,
            ui::Layout layout, ui::mouse::Cursor cursor, const ui::Rectangle& viewport) const override;

 private:
  std::vector<ui::Element> children_;
  std::size_t columns_;
  float spacing_;
};

// One row with a column per element: each (W - (n - 1) x spacing) / n wide.
EqualColumns equal_columns(std::vector<ui::Element> children, float spacing);

}  // namespace tarvik::app
