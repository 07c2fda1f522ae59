#pragma once
// A long column of profiles builds only the rows within one screen above and below the
// scroll position; the others stand as empty space of their height, so typing in the search
// stays quick with many profiles.
#include <algorithm>
#include <utility>
#include <vector>

#include "tarvik/ui/widgets/layout_widgets.h"

namespace tarvik::app {

// `lay_out(place)` walks the rows in order, calling `place(height, build)` for each, where
// `build()` makes the row's element; it runs twice and must start its own counts afresh. The
// first pass measures, so a search or a fold that shortened the column below the kept
// position shows its end rather than nothing. Each row stands `gap` above the next.
template <class LayOut>
std::vector<ui::Element> rows_near_scroll_position(float offset, float view_height, float gap, LayOut&& lay_out) {
  std::vector<ui::Element> body;
  float y = 0;
  float skipped = 0;
  float from = 0;
  float to = 0;
  bool measuring = true;
  auto place = [&](float height, auto&& build) {
    const float step = height + gap;
    if (!measuring) {
      if (y + step >= from && y <= to) {
        if (skipped > 0) body.push_back(ui::Space(ui::Length::fill(), ui::Length::fixed(std::exchange(skipped, 0.0f))));
        body.push_back(ui::container(build())
                           .width(ui::Length::fill())
                           .height(ui::Length::fixed(step))
                           .padding(ui::Padding{0, 0, gap, 0}));
      } else {
        skipped += step;
      }
    }
    y += step;
  };
  lay_out(place);
  const float shown_from = std::clamp(offset, 0.0f, std::max(0.0f, y - view_height));
  from = shown_from - view_height;
  to = shown_from + 2 * view_height;
  measuring = false;
  y = 0;
  lay_out(place);
  if (skipped > 0) body.push_back(ui::Space(ui::Length::fill(), ui::Length::fixed(skipped)));
  return body;
}

}  // namespace tarvik::app
