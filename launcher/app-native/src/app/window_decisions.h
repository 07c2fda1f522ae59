#pragma once
// Small decisions about the launcher's windows that views and handlers share: how much of
// the title bar's page list fits, the next text size, the window title during the first
// setup and the settings windows open with.
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "tarvik/ui/geometry.h"

namespace tarvik::app {

struct NavbarMetrics {
  bool fits = false;
  float text_size = 0;
  float label_padding = 0;
  float spacing = 0;
};
// The roomiest of the three page-list layouts that fits `width`; fits false when none does.
NavbarMetrics navbar_fits_labels(float width);

// The text size one step from `current` ("small", "normal", "large", "larger"; anything
// else counts as "normal"); none past either end.
std::optional<std::string> ui_size_step(std::string_view current, std::int32_t step);

// "Tarvik" for step 0, else "Welcome to Tarvik · Step {step} of {steps}".
std::string welcome_step_title(bool other_launchers_found, std::uint8_t step);

// The settings a launcher window opens with.
struct WindowSettings {
  ui::Size size;
  ui::Size min_size;
  bool decorations = true;
  bool resizable = true;
  bool closable = true;
  bool minimisable = true;
  bool visible = true;
};
// The main window: 1280 × 800, at least 1000 × 640, drawing its own title bar.
WindowSettings main_window_settings();

// The work area of a window's monitor in physical pixels, the monitor's scale factor and the
// window's own.
struct MonitorWorkArea {
  std::int32_t left = 0, top = 0, width = 0, height = 0;
  double monitor_scale = 1.0;
  double window_scale = 1.0;
};
// How a newly opened main window fits a work area too small for 1280 × 800 (logical): its
// minimum size, its size and its place. None when the work area is large enough.
struct WindowFit {
  ui::Size min_size;
  ui::Size size;
  ui::Point position;
};
std::optional<WindowFit> fit_opened_window(const MonitorWorkArea& area);
// The companion and pop-out windows: 340 × 560, at least 300 × 360, with the system frame.
WindowSettings popout_window_settings();

}  // namespace tarvik::app
