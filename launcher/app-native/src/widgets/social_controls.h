#pragma once
// The compact controls of the social views and the statistics page: square icon
// buttons, a small text button, the unread count badge, the upper-case section label
// and the trend chip beside a figure.
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "focus/focus_wrapper.h"
#include "icons/icons.h"
#include "tarvik/ui/message.h"
#include "tarvik/ui/widgets/controls.h"

namespace tarvik::app {

// A figure's change against the range before: the text shown and its direction.
struct Trend {
  std::string text;
  std::uint8_t direction = 2;  // 1 up or new, 0 down, 2 no change
};

// A 28 x 28 icon button, already focus-wrapped.
ui::Element icon_button_social_small_element(IconId icon, ui::Message message);
// A 30 x 30 icon button for the caller to wrap.
FocusButton icon_button_social_element(IconId icon, ui::Message message);
template <class M>
ui::Element icon_button_social_small(IconId icon, M message) {
  return icon_button_social_small_element(icon, ui::Message(std::move(message)));
}
template <class M>
FocusButton icon_button_social(IconId icon, M message) {
  return icon_button_social_element(icon, ui::Message(std::move(message)));
}

// A quiet text button with a size-12 label; without a message it is shown but does nothing.
ui::Button text_button_social_element(std::string_view label, std::optional<ui::Message> message);
template <class M>
ui::Button text_button_social(std::string_view label, std::optional<M> message) {
  std::optional<ui::Message> m;
  if (message) m.emplace(std::move(*message));
  return text_button_social_element(label, std::move(m));
}

// The count as digits below 100, else "99+".
std::string count_badge_text(std::uint32_t count);
ui::Element count_badge_social(std::uint32_t count);
// The text in upper case above a group of rows.
ui::Element section_label_social(std::string text);

// Trend green at 0.13 for direction 1, else the overlay colour at 0.07; fully round ends.
ui::ContainerStyle trend_chip_style(std::uint8_t direction);
ui::Element trend_chip(const Trend& trend);

}  // namespace tarvik::app
