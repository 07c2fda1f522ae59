#pragma once
// Builders many views share: a built-in icon as a square element with its spoken name,
// a padded text button, a keyboard-operable checkbox and a "done" line of the first-run
// setup. None keeps state; a page places the element and maps its messages.
#include <optional>
#include <string>
#include <string_view>

#include "focus/focus_wrapper.h"
#include "icons/icons.h"
#include "tarvik/ui/message.h"
#include "tarvik/ui/widgets/controls.h"
#include "tarvik/ui/widgets/toggles.h"

namespace tarvik::app {

// The English source name of an icon that has one (translated when the accessibility
// tree is built); none for the rest.
std::optional<std::string_view> icon_name(IconId icon);

// The icon at `size` x `size` in `colour` (the same in every state), named when it has a name.
ui::Element icon_element(IconId icon, float size, ui::Color colour);

// A button around an already styled text with padding 5 / 10 and no press message yet.
ui::Button padded_text_button(ui::Element text);

// The checkbox made reachable from the keyboard: Enter and Space send `message`; clicks
// still reach the checkbox. The ring's radius follows the live corners (10 x factor).
FocusWrapper focusable_checkbox_element(ui::Element checkbox, ui::Message message);
template <class M>
FocusWrapper focusable_checkbox(ui::Element checkbox, M message) {
  return focusable_checkbox_element(std::move(checkbox), ui::Message(std::move(message)));
}

// A round green check badge beside `line`.
ui::Element setup_check_line(std::string line);

}  // namespace tarvik::app
