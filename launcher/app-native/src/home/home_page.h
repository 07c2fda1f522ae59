#pragma once
// The Home page: the waiting line, the load error, the first-profile welcome, the sign-in
// card, and the Home body with the active profile's head row and its profile panel.
#include <cstddef>

#include "app/app.h"

namespace tarvik::app {

// The hero title's size and how many lines the name takes at it.
struct TitleSize {
  float size = 0;
  std::size_t lines = 1;
};
// The name sized to `width` (at least four characters counted), in a face whose
// character is `factor` x size wide; one line up to 80 (56 below a height of 700), else
// the first of 36, 32, 28, 26 and 24 that keeps the line count in bounds, else 22.
TitleSize hero_title_size(std::string_view name, float width, float height, float factor);
// Lines a text wraps into at `per_line` characters, broken at white space.
std::size_t wrapped_line_count(std::string_view text, std::size_t per_line);

// The content width the sections lay out for: less the profile panel's 354 while it is open.
float home_content_width(const App& app, float available);
// How far right the profile panel is drawn while it slides in (0 once in place).
float profile_panel_shift(const App& app, bool motion);

// The Home body for the given size; empty when the selection is past the list.
ui::Element view_home(const App& app, float width, float height);
// The profile panel of the active profile.
ui::Element view_profile_panel(const App& app);

}  // namespace tarvik::app
