#pragma once
// The empty state a page shows where a list has nothing in it, the pulsing blocks that
// stand in for content while it loads, and the small icon button with a tooltip that
// cards and file rows use for their actions. Colours are baked in when called.
#include <cstdint>
#include <string>

#include "icons/icons.h"
#include "tarvik/ui/message.h"
#include "tarvik/ui/widget.h"

namespace tarvik::app {

// The icon in an accent tile, a title and an explanation wrapped within 420 px, all
// centred in the space given.
ui::Element empty_state(IconId icon, std::string title, std::string explanation);

// Loading placeholders: the overlay colour at 0.05 + 0.05 x pulse (pulse 0 to 1), the
// draw opacity not applied.
ui::Element skeleton_fill_bar(float height, float pulse, float radius);
ui::Element skeleton_block(float width, float height, float pulse);
ui::Element skeleton_sized_block(std::int32_t width, float height, float pulse, float radius);

// A 32 x 32 quiet icon button, red when `danger`, with its tooltip above it.
ui::Element tooltip_icon_button_element(IconId icon, std::string tooltip, ui::Message message, bool danger);
template <class M>
ui::Element tooltip_icon_button(IconId icon, std::string tooltip, M message, bool danger) {
  return tooltip_icon_button_element(icon, std::move(tooltip), ui::Message(std::move(message)), danger);
}

}  // namespace tarvik::app
