#include "startup/window_glue.h"

#include <QScreen>
#include <QWindow>
#include <array>
#include <cmath>

#include "i18n/translation.h"
#include "tarvik/ui/qt/window_host.h"

namespace tarvik::app {

namespace {

constexpr std::array<const char*, 14> kPageLabels{
    "Home",  "Library", "Settings", "Accounts", "Profile",  "Import",  "Stats",
    "Clips", "News",    "Events",   "Wardrobe", "Friends", "Modpacks", "Texture editor"};

constexpr std::uint8_t kSettingsPage = 2;
constexpr std::uint8_t kProfilePage = 4;

// The settings sections a label may name; "Memory guard" and anything else show as "Game".
constexpr std::array<const char*, 13> kLabelledSections{"Game",    "Launcher", "Appearance", "Accessibility",
                                                          "Notifications", "Syncing", "Social", "Privacy",
                                                          "Updates", "Your PC", "Storage", "About", "Changelog"};

}  // namespace

std::string main_window_label(const PageLabelInput& in) {
  if (in.sign_in_screen) return translate_to_string("Sign in");
  if (in.setup_title) return translate_to_string(*in.setup_title);
  const std::uint8_t page = in.page == 0xFF ? 0 : in.page;
  if (page == kSettingsPage) {
    std::string section = "Game";
    for (const char* title : kLabelledSections)
      if (in.settings_section == title) section = title;
    return translate_to_string("Settings") + " · " + translate_to_string(section);
  }
  if (page == kProfilePage) return in.profile_name ? *in.profile_name : translate_to_string("Profile");
  if (page < kPageLabels.size()) return translate_to_string(kPageLabels[page]);
  return translate_to_string("Home");
}

float secondary_window_scale(float stored_ui_scale) { return stored_ui_scale > 0 ? stored_ui_scale : 1.f; }

ui::Element wrap_window_content(ui::Element content, const WindowWrapping& wrapping, ui::WindowId window,
                                ui::A11yTreeBuilder& builder) {
  if (wrapping.role != WindowRole::Main) return content;
  ui::A11yTreeBuilder::Window w;
  w.launcher_name = wrapping.launcher_name;
  w.screen_title = wrapping.page_label;
  w.ui_scale = wrapping.ui_scale;
  w.dpi_scale = ui::qt::accessibility_dpi_scale(window);
  return ui::Element(std::make_unique<ui::A11yRoot>(std::move(content), builder, std::move(w),
                                                    ui::qt::accessibility_delivery(window)));
}

MonitorArea monitor_area(int x, int y, int width, int height, double pixel_ratio) {
  const double r = pixel_ratio > 0 ? pixel_ratio : 1.0;
  MonitorArea a;
  a.left = static_cast<std::int32_t>(std::lround(x * r));
  a.top = static_cast<std::int32_t>(std::lround(y * r));
  a.width = static_cast<std::int32_t>(std::lround(width * r));
  a.height = static_cast<std::int32_t>(std::lround(height * r));
  a.scale = pixel_ratio > 0 ? pixel_ratio : 1.0;
  return a;
}

std::optional<MonitorArea> window_monitor_scale(const QWindow& window) {
  const QScreen* screen = window.screen();
  if (screen == nullptr) return std::nullopt;
  const QRect g = screen->availableGeometry();
  return monitor_area(g.x(), g.y(), g.width(), g.height(), screen->devicePixelRatio());
}

}  // namespace tarvik::app
