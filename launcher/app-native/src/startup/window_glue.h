#pragma once
// What the toolkit asks of the launcher for each window: its content with the wrappers around
// it, the label the accessibility root announces, and its scale factor.
#include <cstdint>
#include <functional>
#include <optional>
#include <string>

#include "tarvik/ui/accessibility.h"
#include "tarvik/ui/widget.h"

class QWindow;

namespace tarvik::app {

// What the main window's label is worked out from.
struct PageLabelInput {
  std::uint8_t page = 0;                     // 0xFF: no page, labelled as Home
  std::string settings_section;              // the settings page's current section title
  std::optional<std::string> profile_name;   // the open profile, once loaded
  bool sign_in_screen = false;               // the welcome and sign-in screen is shown
  std::optional<std::string> setup_title;    // the first-run setup is the open modal layer
};

// The label of the main window's page, translated into the current language.
std::string main_window_label(const PageLabelInput& in);

enum class WindowRole : std::uint8_t { Main, PopOut, Companion };

// Pop-out and companion windows use the interface scale held for the main window, or 1.0 when
// it is not above 0.
float secondary_window_scale(float stored_ui_scale);

struct WindowWrapping {
  WindowRole role = WindowRole::Main;
  std::string launcher_name;  // the flavour's display name
  std::string page_label;
  float ui_scale = 1;
};

// Puts the main window's content inside an accessibility root; other windows' content is
// returned as it is.
ui::Element wrap_window_content(ui::Element content, const WindowWrapping& wrapping, ui::WindowId window,
                                ui::A11yTreeBuilder& builder);

// The work area of the monitor a window is on, in physical pixels, and its scale.
struct MonitorArea {
  std::int32_t left = 0, top = 0, width = 0, height = 0;
  double scale = 1.0;
};
// Nothing when the window is on no screen. A pixel ratio of 0 gives the scale 1.0.
std::optional<MonitorArea> window_monitor_scale(const QWindow& window);
// The same arithmetic from a screen's available geometry (logical pixels) and pixel ratio.
MonitorArea monitor_area(int x, int y, int width, int height, double pixel_ratio);

}  // namespace tarvik::app
