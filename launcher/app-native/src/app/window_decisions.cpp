#include "app/window_decisions.h"

#include <algorithm>

#include <array>
#include <vector>

#include "i18n/translation.h"
#include "tarvik/text.h"

namespace tarvik::app {
namespace {

constexpr std::array<std::string_view, 7> kPageLabels{"Home", "Library", "Mods", "Wardrobe", "Clips", "Events", "News"};
constexpr std::array<NavbarMetrics, 3> kLayouts{{{true, 14, 28, 10}, {true, 13, 16, 4}, {true, 12, 12, 2}}};
constexpr std::array<std::string_view, 4> kSizes{"small", "normal", "large", "larger"};
// The room the rest of the title bar takes, and what each label adds beside its padding.
constexpr float kBarRest = 548;
constexpr float kLabelExtra = 23;

float label_width(std::string_view text, const NavbarMetrics& layout) {
  float em = 0;
  for (char32_t c : utf8_decode_lossy(text)) em += (c >= 0x400 && c <= 0x4ff) ? 0.62f : 0.56f;
  return layout.text_size * em + layout.label_padding + kLabelExtra;
}

}  // namespace

NavbarMetrics navbar_fits_labels(float width) {
  for (const NavbarMetrics& layout : kLayouts) {
    float needed = 6 * layout.spacing + kBarRest;
    for (std::string_view label : kPageLabels) needed += label_width(translate(label), layout);
    if (needed <= width) return layout;
  }
  return {};
}

std::optional<std::string> ui_size_step(std::string_view current, std::int32_t step) {
  int at = 1;
  for (std::size_t i = 0; i < kSizes.size(); ++i)
    if (kSizes[i] == current) at = static_cast<int>(i);
  at += (step > 0) - (step < 0);
  if (at < 0 || at >= static_cast<int>(kSizes.size())) return std::nullopt;
  return std::string(kSizes[static_cast<std::size_t>(at)]);
}

std::string welcome_step_title(bool other_launchers_found, std::uint8_t step) {
  if (step == 0) return translate_to_string("Tarvik");
  std::vector<std::uint8_t> steps{1, 2, 3};
  if (other_launchers_found) steps.push_back(4);
  steps.push_back(5);
  std::size_t shown = 2;
  for (std::size_t i = 0; i < steps.size(); ++i)
    if (steps[i] == step) shown = i + 2;
  return format_placeholders(translate("Welcome to Tarvik · Step {step} of {steps}"),
                             {{"step", shown}, {"steps", steps.size() + 1}});
}

WindowSettings main_window_settings() {
  WindowSettings s;
  s.size = {1280, 800};
  s.min_size = {1000, 640};
  s.decorations = false;
  return s;
}

std::optional<WindowFit> fit_opened_window(const MonitorWorkArea& area) {
  const double window_scale = area.window_scale > 0 ? area.window_scale : 1.0;
  const double monitor_scale = area.monitor_scale > 0 ? area.monitor_scale : 1.0;
  const double logical_w = area.width / window_scale;
  const double logical_h = area.height / window_scale;
  if (logical_w >= 1280 && logical_h >= 800) return std::nullopt;
  WindowFit fit;
  fit.min_size = {static_cast<float>(std::min(logical_w, 1000.0)), static_cast<float>(std::min(logical_h, 640.0))};
  const double w = std::min(logical_w, 1280.0);
  const double h = std::min(logical_h, 800.0);
  fit.size = {static_cast<float>(w), static_cast<float>(h)};
  const double x = (area.left + std::max(area.width - w * window_scale, 0.0) / 2) / monitor_scale;
  const double y = (area.top + std::max(area.height - h * window_scale, 0.0) / 2) / monitor_scale;
  fit.position = {static_cast<float>(x), static_cast<float>(y)};
  return fit;
}

WindowSettings popout_window_settings() {
  WindowSettings s;
  s.size = {340, 560};
  s.min_size = {300, 360};
  return s;
}

}  // namespace tarvik::app
