#include "widgets/equal_columns.h"

#include <algorithm>
#include <cmath>

namespace tarvik::app {

using namespace ui;

namespace {
std::size_t common(const std::vector<Element>& c, const Tree& t, Layout l) {
  return std::min({c.size(), t.children.size(), l.child_count()});
}
}  // namespace

Node EqualColumns::layout(Tree& tree, Renderer& renderer, const Limits& limits) {
  const float width = limits.max.width;
  const auto n = static_cast<float>(columns_);
  const float column = std::isfinite(width) ? std::max(0.f, (width - (n - 1.f) * spacing_) / n) : 0.f;
  const std::size_t count = std::min(children_.size(), tree.children.size());

  // Measure: the row is as high as its tallest cell.
  const Limits measure{{column, 0}, {column > 0 ? column : kInfinity, kInfinity}, !(column > 0), true};
  float height = 0;
  for (std::size_t i = 0; i < count; ++i) {
    const float h = children_[i].widget().layout(tree.children[i], renderer, measure).size.height;
    if (!std::isnan(h)) height = std::max(height, h);
  }

  // Place: every cell exactly its column wide and the row high.
  std::vector<Node> nodes;
  nodes.reserve(count);
  float x = 0;
  for (std::size_t i = 0; i < count; ++i) {
    float w = column;
    if (!(column > 0)) {
      w = children_[i].widget().layout(tree.children[i], renderer, Limits{{0, 0}, {kInfinity, kInfinity}, true, true})
              .size.width;
    }
    Node node = children_[i].widget().layout(tree.children[i], renderer, Limits::exact({w, height}));
    node.move_to({x, 0});
    nodes.push_back(std::move(node));
    x += w + spacing_;
  }
  const float row_width = std::isfinite(width) ? width : std::max(0.f, x - spacing_);
  return Node(Size{row_width, height}, std::move(nodes));
}

void EqualColumns::operate(Tree& tree, Layout layout, Renderer& renderer, Operation& operation) {
  operation.container(nullptr, layout.bounds());
  operation.traverse([&](Operation& op) {
    const std::size_t n = common(children_, tree, layout);
    for (std::size_t i = 0; i < n; ++i) children_[i].widget().operate(tree.children[i], layout.child(i), renderer, op);
  });
}

void EqualColumns::update(Tree& tree, const Event& event, Layout layout, mouse::Cursor cursor, Renderer& renderer,
                          Clipboard& clipboard, Shell& shell, const Rectangle& viewport) {
  const std::size_t n = common(children_, tree, layout);
  for (std::size_t i = 0; i < n; ++i) {
    children_[i].widget().update(tree.children[i], event, layout.child(i), cursor, renderer, clipboard, shell,
                                 viewport);
  }
}

void EqualColumns::draw(const Tree& tree, Renderer& renderer, const Theme& theme, const Style& style, Layout layout,
                        mouse::Cursor cursor, const Rectangle& viewport) const {
  const std::size_t n = common(children_, tree, layout);
  for (std::size_t i = 0; i < n; ++i) {
    const Layout cell = layout.child(i);
    if (!cell.bounds().intersects(viewport)) continue;
    children_[i].widget().draw(tree.children[i], renderer, theme, style, cell, cursor, viewport);
  }
}

EqualColumns equal_columns(std::vector<Element> children, float spacing) {
  const std::size_t n = children.size();
  return EqualColumns(std::move(children), n, spacing);
}

}  // namespace tarvik::app
