#pragma once
// The recurring pieces of Home: the card look, a fact line of the profile panel, its quick
// action buttons and the square icon buttons of the hero's actions row.
#include <cstdint>
#include <string>
#include <string_view>

#include "icons/icons.h"
#include "tarvik/ui/message.h"
#include "tarvik/ui/widgets/controls.h"
#include "tarvik/ui/widgets/layout_widgets.h"

namespace tarvik::app {

// The card surface, a 1-point divider border, radius 16 x corners + 2.
ui::ContainerStyle home_card_style();
// Muted caption at the left, value at the right edge, both 13 points.
ui::Element home_profile_fact(std::string_view caption, std::string value);
// The width share of a quick action: max(characters, 8) + 4.
std::uint16_t quick_action_portion(std::string_view label);
ui::Button home_quick_action_button(std::string_view label, ui::Message message);
// The icon at 22 points centred in a 64 x 64 quiet button, reachable from the keyboard.
ui::Element home_icon_button(IconId icon, ui::Message message);

}  // namespace tarvik::app
