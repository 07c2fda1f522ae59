#pragma once
// The flex layout shared by rows and columns.
#include <vector>

#include "tarvik/ui/widget.h"

namespace tarvik::ui {

enum class Axis : std::uint8_t { Horizontal, Vertical };

// Lays `items` out one after another along `axis`:
// 1. items that do not fill along the axis (or all of them, when that axis is
//    compressed) take their own size, in order, from the room left;
// 2. the room that remains is shared among the filling items by their portions;
// 3. items that fill across the axis are stretched to the tallest (widest) item;
// 4. items are placed with `spacing` between them, aligned across by `align`.
Node flex_layout(Axis axis, Renderer& renderer, const Limits& limits, Length width, Length height,
                 const Padding& padding, float spacing, Alignment align, std::vector<Element>& items,
                 std::vector<Tree>& trees);

}  // namespace tarvik::ui
