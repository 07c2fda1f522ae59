#include "tarvik/ui/flex.h"

#include <cmath>

namespace tarvik::ui {

namespace {

struct AxisOps {
  Axis axis;
  float main(Size s) const { return axis == Axis::Horizontal ? s.width : s.height; }
  float cross(Size s) const { return axis == Axis::Horizontal ? s.height : s.width; }
  // (main, cross) to (x, y)
  Size pack(float main, float cross) const {
    return axis == Axis::Horizontal ? Size{main, cross} : Size{cross, main};
  }
};

}  // namespace

Node flex_layout(Axis axis, Renderer& renderer, const Limits& parent, Length width, Length height,
                 const Padding& padding, float spacing, Alignment align, std::vector<Element>& items,
                 std::vector<Tree>& trees) {
  const AxisOps ax{axis};
  const Limits limits = parent.width(width).height(height).shrink(padding);
  const std::size_t n = std::min(items.size(), trees.size());
  const float total_spacing = spacing * static_cast<float>(n > 0 ? n - 1 : 0);
  const float max_cross = ax.cross(limits.max);
  const bool main_compress = axis == Axis::Horizontal ? limits.compress_width : limits.compress_height;
  const bool cross_compress_parent = axis == Axis::Horizontal ? limits.compress_height : limits.compress_width;
  const Length main_length = axis == Axis::Horizontal ? width : height;
  const Length cross_length = axis == Axis::Horizontal ? height : width;

  // A shrinking container measures its fill-across content at the tallest item.
  float cross = 0;
  bool cross_compress = true;
  if (cross_length.kind != Length::Kind::Shrink) {
    cross = std::isfinite(max_cross) ? max_cross : 0;
    cross_compress = cross_compress_parent || !std::isfinite(max_cross);
  }

  float available = ax.main(limits.max) - total_spacing;
  std::uint32_t fill_main_sum = 0;
  bool some_fill_cross = false;
  std::vector<Node> nodes(n);
  std::vector<bool> done(n, false);

  for (std::size_t i = 0; i < n; ++i) {
    const Lengths sz = items[i].widget().size();
    const std::uint16_t fill_main = axis == Axis::Horizontal ? sz.width.fill_factor() : sz.height.fill_factor();
    const std::uint16_t fill_cross = axis == Axis::Horizontal ? sz.height.fill_factor() : sz.width.fill_factor();
    if (fill_main == 0 || main_compress) {
      float cross_room = (fill_cross == 0 || cross_compress) ? max_cross : cross;
      Size max = ax.pack(std::max(0.f, available), cross_room);
      Limits child{{0, 0}, max, axis == Axis::Horizontal ? main_compress : cross_compress,
                   axis == Axis::Horizontal ? cross_compress : main_compress};
      // Fill across with no known cross size counts as shrink.
      if (fill_cross != 0 && !cross_compress) {
        if (axis == Axis::Horizontal) child.compress_height = false; else child.compress_width = false;
      }
      nodes[i] = items[i].widget().layout(trees[i], renderer, child);
      available -= ax.main(nodes[i].size);
      cross = std::max(cross, ax.cross(nodes[i].size));
      done[i] = true;
      if (fill_cross != 0 && cross_compress) some_fill_cross = true;
    } else {
      fill_main_sum += fill_main;
      if (fill_cross != 0) some_fill_cross = true;
    }
  }

  const float remaining = main_length.kind == Length::Kind::Shrink ? 0.f : std::max(0.f, available);
  for (std::size_t i = 0; i < n; ++i) {
    if (done[i]) continue;
    const Lengths sz = items[i].widget().size();
    const std::uint16_t fill_main = axis == Axis::Horizontal ? sz.width.fill_factor() : sz.height.fill_factor();
    const std::uint16_t fill_cross = axis == Axis::Horizontal ? sz.height.fill_factor() : sz.width.fill_factor();
    float max_main = fill_main_sum > 0 ? remaining * static_cast<float>(fill_main) / static_cast<float>(fill_main_sum)
                                       : 0.f;
    float min_main = std::isfinite(max_main) ? max_main : 0.f;
    float cross_room = (fill_cross == 0 || cross_compress) ? max_cross : cross;
    Limits child{ax.pack(min_main, 0), ax.pack(max_main, cross_room), false, false};
    if (axis == Axis::Horizontal) child.compress_height = cross_compress && fill_cross != 0;
    else child.compress_width = cross_compress && fill_cross != 0;
    nodes[i] = items[i].widget().layout(trees[i], renderer, child);
    cross = std::max(cross, ax.cross(nodes[i].size));
  }

  // Stretch the items that fill across to the final cross size.
  if (some_fill_cross && std::isfinite(cross)) {
    for (std::size_t i = 0; i < n; ++i) {
      const Lengths sz = items[i].widget().size();
      const std::uint16_t fill_cross = axis == Axis::Horizontal ? sz.height.fill_factor() : sz.width.fill_factor();
      if (fill_cross == 0) continue;
      float main = ax.main(nodes[i].size);
      Size exact = ax.pack(main, cross);
      nodes[i] = items[i].widget().layout(trees[i], renderer, Limits::exact(exact));
    }
  }

  float main = axis == Axis::Horizontal ? padding.left : padding.top;
  const float cross_start = axis == Axis::Horizontal ? padding.top : padding.left;
  for (std::size_t i = 0; i < n; ++i) {
    if (i > 0) main += spacing;
    Size at = ax.pack(main, cross_start);
    nodes[i].move_to({at.width, at.height});
    if (axis == Axis::Horizontal) {
      nodes[i].align(Alignment::Start, align, Size{0, cross});
    } else {
      nodes[i].align(align, Alignment::Start, Size{cross, 0});
    }
    main += ax.main(nodes[i].size);
  }
  const float start = axis == Axis::Horizontal ? padding.left : padding.top;
  Size intrinsic = ax.pack(main - start, cross);
  Size size = limits.resolve(width, height, intrinsic);
  return Node(size.expand(padding.horizontal(), padding.vertical()), std::move(nodes));
}

}  // namespace tarvik::ui
