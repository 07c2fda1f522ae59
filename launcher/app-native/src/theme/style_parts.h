#pragma once
// Small pieces the style functions of the theme and of the pages share.
#include <optional>
#include <utility>

#include "tarvik/ui/widgets/layout_widgets.h"
#include "theme/appearance.h"

namespace tarvik::app::style_parts {

inline float draw_opacity() { return ui::DrawContext::current().opacity; }
// The overlay colour with an alpha that follows fading wrappers.
inline ui::Color overlay_faded(float alpha) { return overlay_color(alpha * draw_opacity()); }
inline ui::Color primary_text() { return resolve_pair(kPrimaryTextColor); }

// A box with the same radius on every corner and no shadow.
inline ui::ContainerStyle box(std::optional<ui::Background> bg, float radius,
                              ui::Color border = ui::Color::transparent(), float width = 0) {
  ui::ContainerStyle s;
  s.background = std::move(bg);
  s.border = ui::Border{border, width, ui::Radius::all(radius)};
  return s;
}

}  // namespace tarvik::app::style_parts
