#pragma once
// The launcher's built-in line icons: 52 SVG bodies on a 24 x 24 grid, turned into
// shared vector pictures once and handed out as cheap copies of the same handle.
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

#include "tarvik/ui/renderer.h"

namespace tarvik::app {

using IconId = std::uint8_t;
inline constexpr std::size_t kIconCount = 52;

// The body of icon `icon` (path, rect and circle elements); empty past the last icon.
std::string_view icon_body(IconId icon);
// The whole SVG document of the icon: the black-stroked opening element, the body, "</svg>".
std::string icon_document(IconId icon);
// The icon's vector picture; the same handle (same identity) on every call.
ui::Svg icon_svg(IconId icon);

}  // namespace tarvik::app
