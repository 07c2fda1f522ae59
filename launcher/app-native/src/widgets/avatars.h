#pragma once
// Players as square avatars with rounded corners and an optional presence dot, and people
// as selectable rows of avatar, name, detail and an end control.
#include <optional>
#include <string>
#include <string_view>

#include "focus/focus_wrapper.h"
#include "tarvik/ui/widget.h"

namespace tarvik::app {

// The face shown while a player's own head is not cached yet: 32 x 32, made once.
ui::Image placeholder_face_picture();

// The presence dot's diameter at avatar size `s`: s / 3.4, at least 9.
float presence_dot_diameter(float s);

struct AvatarGlow {
  float strength = 0;  // 0 to 1, times the dot shadow's alpha
  float blur = 0;      // px
};

// The social views' avatar: sharp scaling, a glowing dot when `presence` is given.
ui::Element avatar_image_social(std::string_view player_id, float s, std::optional<ui::Color> presence,
                                AvatarGlow glow);
// The application's avatar: the dot has its ring but no glow.
ui::Element avatar_image_app(std::string_view player_id, float s, std::optional<ui::Color> presence);

struct PersonRow {
  std::string_view player_id;
  std::string_view name;
  std::string detail;
  bool muted = false;
  std::optional<ui::Color> presence;
  AvatarGlow glow;
  ui::Element end;
  bool selected = false;
};
// A row button without a press message; the caller sets it and builds the element with
// `focusable_button_element`.
FocusButton person_row_social(PersonRow row);

}  // namespace tarvik::app
