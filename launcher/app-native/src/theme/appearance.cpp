#include "theme/appearance.h"

#include <algorithm>
#include <atomic>
#include <cmath>
#include <mutex>

#include "tarvik/ui/draw_context.h"

namespace tarvik::app {

namespace {

std::mutex g_look_mutex;
Appearance g_look;
std::atomic<bool> g_light_mode{false};

ui::Color with_opacity(ui::Color c) { return c.with_alpha(ui::DrawContext::current().opacity); }

float linear_channel(float c) { return c <= 0.04045f ? c / 12.92f : std::pow((c + 0.055f) / 1.055f, 2.4f); }

}  // namespace

Appearance appearance() {
  std::lock_guard lock(g_look_mutex);
  return g_look;
}

float appearance_corners() {
  std::lock_guard lock(g_look_mutex);
  return g_look.corners;
}

void store_appearance(const Appearance& look) {
  std::lock_guard lock(g_look_mutex);
  g_look = look;
}

bool light_mode() { return g_light_mode.load(std::memory_order_relaxed); }
void store_light_mode(bool light) { g_light_mode.store(light, std::memory_order_relaxed); }

bool light_palette_in_use() {
  switch (ui::DrawContext::current().theme_mode) {
    case ui::ThemeMode::Light: return true;
    case ui::ThemeMode::System: return light_mode();
    case ui::ThemeMode::Dark: break;
  }
  return false;
}

ui::Color resolve_pair(ColorPair pair) {
  return with_opacity(ui::Color::hex(light_palette_in_use() ? pair.light : pair.dark));
}

ui::Color theme_color(std::uint32_t dark, std::uint32_t light) {
  ui::Color c = resolve_pair({dark, light});
  const Appearance look = appearance();
  if (!(look.tint > 0.f)) return c;
  const ui::Color a = resolve_pair(look.accent);
  return {c.r + (a.r - c.r) * look.tint, c.g + (a.g - c.g) * look.tint, c.b + (a.b - c.b) * look.tint, c.a};
}

ui::Color accent_color() { return resolve_pair(appearance().accent); }
ui::Color accent_strong_color() { return resolve_pair(appearance().accent_strong); }

ui::Color accent_text_color() {
  ui::Color x = resolve_pair(appearance().accent_text).with_alpha(1.f);
  x = raise_contrast(x, theme_color(kPageColor.dark, kPageColor.light).with_alpha(1.f));
  x = raise_contrast(x, theme_color(kCardColor.dark, kCardColor.light).with_alpha(1.f));
  return with_opacity(x);
}

float relative_luminance(const ui::Color& c) {
  return 0.2126f * linear_channel(c.r) + 0.7152f * linear_channel(c.g) + 0.0722f * linear_channel(c.b);
}

float contrast_ratio(float l1, float l2) { return (std::max(l1, l2) + 0.05f) / (std::min(l1, l2) + 0.05f); }

ui::Color raise_contrast(const ui::Color& fg, const ui::Color& bg) {
  const float lb = relative_luminance(bg);
  if (contrast_ratio(relative_luminance(fg), lb) >= 4.5f) return fg;
  const float target = lb > 0.18f ? 0.f : 1.f;
  ui::Color c = fg;
  for (int step = 1; step <= 20; ++step) {
    const float t = std::min(0.05f * static_cast<float>(step), 1.f);
    c = {fg.r + (target - fg.r) * t, fg.g + (target - fg.g) * t, fg.b + (target - fg.b) * t, fg.a};
    if (contrast_ratio(relative_luminance(c), lb) >= 4.5f) return c;
  }
  return {target, target, target, fg.a};
}

}  // namespace tarvik::app
