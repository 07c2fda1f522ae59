#pragma once
// Checks of a screen grab at the places the accessibility tree gives, shared by the window tests.
#include <cstdint>
#include <optional>
#include <string>

#include "harness/window_harness.h"

namespace tarvik::harness {

// Of the showing controls with that name (and role), the one lowest on the screen: a page's own
// control rather than the title bar's of the same name.
std::optional<Control> lowest(const LauncherRun& run, const std::string& name, const std::string& role = {});
std::optional<Control> wait_for_lowest(const LauncherRun& run, const std::string& name, const std::string& role = {});

// Of the showing push buttons with that name, the one highest on the screen: a selection bar's
// action over the rows' own buttons of the same name.
std::optional<Control> highest(const LauncherRun& run, const std::string& name);

// The colour most of the area's pixels have.
std::uint32_t main_colour(const Screenshot& shot, const Rect& area);

// How far (largest channel difference, 0..255) the area's strongest ink stands from its main
// colour: a faint text scores lower than the same text drawn plainly.
int ink_contrast(const Screenshot& shot, const Rect& area);

// A control drawn where the accessibility tree places it: inside the image, with text or an icon
// in it (more than a flat fill).
void expect_drawn(const Screenshot& shot, const Control& c);

}  // namespace tarvik::harness
