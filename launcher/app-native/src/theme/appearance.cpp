#include "theme/appearance.h"

#include <algorithm>
#include <atomic>
#include <cmath>
#include <mutex>

#include "i18n/translation.h"
#include "motion/motion.h"

namespace tarvik::app {

namespace {

// Lock order: the pending lock before the live one.
std::mutex g_pending_mutex;
std::optional<Appearance> g_pending_look;
std::optional<bool> g_pending_light;

std::mutex g_look_mutex;
Appearance g_look;

std::atomic<bool> g_light_mode{false};
std::atomic<bool> g_high_contrast{false};

float opacity() { return ui::DrawContext::current().opacity; }
ui::Color with_opacity(ui::Color c) { return c.with_alpha(opacity()); }

float linear_channel(float c) { return c <= 0.04045f ? c / 12.92f : std::pow((c + 0.055f) / 1.055f, 2.4f); }

ui::Color mix_rgb(const ui::Color& c, const ui::Color& toward, float t) {
  return {c.r + (toward.r - c.r) * t, c.g + (toward.g - c.g) * t, c.b + (toward.b - c.b) * t, c.a};
}

void store_live(const Appearance& look) {
  std::lock_guard lock(g_look_mutex);
  g_look = look;
}

std::uint8_t round_channel(float v) {
  return static_cast<std::uint8_t>(std::clamp(std::round(v), 0.f, 255.f));  // std::round: halves away from zero
}

std::uint32_t derive(std::uint32_t c, float f, bool toward_white) {
  std::uint32_t out = 0;
  for (int shift = 16; shift >= 0; shift -= 8) {
    const float ch = static_cast<float>((c >> shift) & 0xff);
    const float v = toward_white ? ch + (255.f - ch) * f : ch * (1.f - f);
    out |= static_cast<std::uint32_t>(round_channel(v)) << shift;
  }
  return out;
}

}  // namespace

const std::array<AccentPreset, 7>& accent_presets() {
  static const std::array<AccentPreset, 7> presets{{
      {"drake", {{0x4caf7a, 0x277a4d}, {0x5fc08b, 0x1f6640}, {0x24573c, 0xe3f2e9}, {0x6cc495, 0x1f6640}}},
      {"purple", {{0x9a50c2, 0x8c42ba}, {0xad66d9, 0x9d55cc}, {0x5f2a7f, 0xd8c2ea}, {0xe2c4f5, 0x6e2b98}}},
      {"blue", {{0x3a75c8, 0x2f6fc9}, {0x5a96ea, 0x3f7fd9}, {0x1f3f6f, 0xc5d8f3}, {0xc8dcfa, 0x1f4f99}}},
      {"teal", {{0x228188, 0x1d8189}, {0x43b6bf, 0x2a9fa8}, {0x154f54, 0xc3e8eb}, {0xc4f1f4, 0x176269}}},
      {"green", {{0x278459, 0x228558}, {0x46b882, 0x2f9e6a}, {0x18553a, 0xc4e8d4}, {0xc4f0da, 0x17633f}}},
      {"orange", {{0xb06026, 0xb55d1d}, {0xea8f4a, 0xd9772f}, {0x6f3a15, 0xf5d6c0}, {0xf9dcc6, 0x8a4314}}},
      {"pink", {{0xc04a84, 0xbd3f7e}, {0xe068a5, 0xd0508f}, {0x6f2349, 0xf3c8dc}, {0xf8cfe2, 0x8d2a5c}}},
  }};
  return presets;
}

// ---- State

Appearance appearance() {
  std::lock_guard lock(g_look_mutex);
  return g_look;
}

float appearance_corners() {
  std::lock_guard lock(g_look_mutex);
  return g_look.corners;
}

void store_appearance(const Appearance& look) { store_live(look); }

void set_appearance(const Appearance& look, bool animate) {
  if (animate && motion_allowed()) {
    const bool same = appearance() == look;
    std::lock_guard lock(g_pending_mutex);
    if (same) {
      g_pending_look.reset();
    } else {
      g_pending_look = look;
    }
    return;
  }
  std::lock_guard pending(g_pending_mutex);
  if (g_pending_look && *g_pending_look == look) return;
  g_pending_look.reset();
  store_live(look);
}

void apply_accent(std::string_view id_or_color) {
  Appearance look = appearance();
  look.set_palette(accent_palette(id_or_color));
  set_appearance(look, false);
}

void take_theme_change() {
  std::optional<Appearance> look;
  std::optional<bool> light;
  {
    std::lock_guard lock(g_pending_mutex);
    look = std::exchange(g_pending_look, std::nullopt);
    light = std::exchange(g_pending_light, std::nullopt);
  }
  if (light) g_light_mode.store(*light, std::memory_order_relaxed);
  if (look) store_live(*look);
}

bool appearance_change_pending() {
  std::lock_guard lock(g_pending_mutex);
  return g_pending_look.has_value() || g_pending_light.has_value();
}

void set_theme_mode(bool light) {
  if (!motion_allowed()) {
    apply_system_light_now(light);
    return;
  }
  std::lock_guard lock(g_pending_mutex);
  if (light != light_mode()) {
    g_pending_light = light;
  } else {
    g_pending_light.reset();
  }
}

void apply_system_light_now(bool light) {
  std::lock_guard lock(g_pending_mutex);
  if (g_pending_light && *g_pending_light == light) return;
  g_pending_light.reset();
  g_light_mode.store(light, std::memory_order_relaxed);
}

Appearance apply_appearance(const Json& ui) {
  auto word = [&](const char* key) -> std::string {
    if (!ui.is_object()) return {};
    auto it = ui.find(key);
    return it != ui.end() && it->is_string() ? it->get<std::string>() : std::string();
  };
  Appearance look;
  look.set_palette(accent_palette(word("accent")));
  const std::string tint = word("tint");
  look.tint = tint == "soft" ? 0.05f : tint == "strong" ? 0.12f : 0.f;
  const std::string corners = word("corners");
  look.corners = corners == "square" ? 0.25f : corners == "soft" ? 0.6f : 1.f;
  const std::string glass = word("glass");
  look.glass = glass == "clear" ? -0.16f : glass == "solid" ? 0.14f : 0.f;
  look.headings = word("headings") == "pixel" ? 1 : 0;
  return look;
}

bool light_mode() { return g_light_mode.load(std::memory_order_relaxed); }
void store_light_mode(bool light) { g_light_mode.store(light, std::memory_order_relaxed); }
bool high_contrast() { return g_high_contrast.load(std::memory_order_relaxed); }
void set_high_contrast(bool on) { g_high_contrast.store(on, std::memory_order_relaxed); }

bool light_palette_in_use() {
  switch (ui::DrawContext::current().theme_mode) {
    case ui::ThemeMode::Light: return true;
    case ui::ThemeMode::System: return light_mode();
    case ui::ThemeMode::Dark: break;
  }
  return false;
}

// ---- Colours

ui::Color resolve_pair(ColorPair pair) {
  return with_opacity(ui::Color::hex(light_palette_in_use() ? pair.light : pair.dark));
}

ui::Color theme_color(std::uint32_t dark, std::uint32_t light) {
  return tint_toward_accent(resolve_pair({dark, light}));
}

ui::Color tint_toward_accent(const ui::Color& c) {
  const Appearance look = appearance();
  if (!(look.tint > 0.f)) return c;
  return mix_rgb(c, resolve_pair(look.accent), look.tint);
}

ui::Color accent_color() { return resolve_pair(appearance().accent); }
ui::Color accent_strong_color() { return resolve_pair(appearance().accent_strong); }
ui::Color accent_soft_color() { return resolve_pair(appearance().accent_soft); }

ui::Color accent_text_color() {
  ui::Color x = resolve_pair(appearance().accent_text).with_alpha(1.f);
  x = raise_contrast(x, theme_color(kPageColor).with_alpha(1.f));
  x = raise_contrast(x, theme_color(kCardColor).with_alpha(1.f));
  return with_opacity(x);
}

ui::Color text_color_on(const ui::Color& bg) {
  const float lb = relative_luminance(bg);
  const float lw = contrast_ratio(lb, 1.f);
  if (lw >= 4.5f) return with_opacity(ui::Color::white());
  const ui::Color dark = ui::Color::hex(kPageColor.dark);
  const float ld = contrast_ratio(lb, relative_luminance(dark));
  return with_opacity(lw >= ld ? ui::Color::white() : dark);
}

ui::Color tint_safe_text_color(const ui::Color& text) {
  if (!(appearance().tint > 0.f)) return text;
  ui::Color x = text.with_alpha(1.f);
  for (const ColorPair& surface : kReadableSurfaces) x = raise_contrast(x, theme_color(surface).with_alpha(1.f));
  return x.with_alpha(text.a);
}

namespace {
ui::Color high_contrast_mix(ColorPair base, float t) {
  ui::Color c = resolve_pair(base);
  if (high_contrast()) c = mix_rgb(c, resolve_pair(kPrimaryTextColor), t);
  return tint_safe_text_color(c);
}
ui::Color line_color(ColorPair base_pair) {
  const ui::Color base = theme_color(base_pair);
  if (!high_contrast()) return base;
  ui::Color m = tint_safe_text_color(mix_rgb(resolve_pair(kMutedTextColor), resolve_pair(kPrimaryTextColor), 0.55f));
  return mix_rgb(base, m, 0.6f);
}
}  // namespace

ui::Color muted_text_color() { return high_contrast_mix(kMutedTextColor, 0.55f); }
ui::Color dim_text_color() { return high_contrast_mix(kDimTextColor, 0.5f); }
ui::Color divider_color() { return line_color(kHairlineColor); }
ui::Color border_color() { return line_color(kOutlineColor); }

ui::Color glass_panel_color() {
  const float h = high_contrast() ? 0.16f : 0.f;
  const float g = appearance().glass;
  ui::Color c = light_palette_in_use()
                    ? ui::Color::white().with_alpha(std::clamp(0.86f + 0.8f * h + g, 0.68f, 0.98f))
                    : ui::Color::hex(kGlassBaseColor.dark, std::clamp(0.78f + h + g, 0.6f, 0.97f));
  c = tint_toward_accent(c);
  return c.scale_alpha(opacity());
}

ui::Color overlay_color(float alpha) {
  return (light_palette_in_use() ? ui::Color::black() : ui::Color::white()).with_alpha(alpha);
}

float relative_luminance(const ui::Color& c) {
  return 0.2126f * linear_channel(c.r) + 0.7152f * linear_channel(c.g) + 0.0722f * linear_channel(c.b);
}

float contrast_ratio(float l1, float l2) { return (std::max(l1, l2) + 0.05f) / (std::min(l1, l2) + 0.05f); }

ui::Color raise_contrast(const ui::Color& fg, const ui::Color& bg) {
  const float lb = relative_luminance(bg);
  if (contrast_ratio(relative_luminance(fg), lb) >= 4.5f) return fg;
  const float target = lb > 0.18f ? 0.f : 1.f;
  for (int step = 1; step < 20; ++step) {
    const ui::Color c = mix_rgb(fg, {target, target, target, 1.f}, 0.05f * static_cast<float>(step));
    if (contrast_ratio(relative_luminance(c), lb) >= 4.5f) return c;
  }
  return {target, target, target, fg.a};  // the last step, t = 1
}

ClassifiedColor classify_theme_color(const ui::Color& c) {
  const std::pair<ui::Color, ColorRole> roles[] = {
      {accent_color(), ColorRole::Accent},         {accent_strong_color(), ColorRole::AccentStrong},
      {resolve_pair(kSuccessColor), ColorRole::Success}, {resolve_pair(kDangerColor), ColorRole::Danger},
      {resolve_pair(kWarningColor), ColorRole::Warning},
  };
  for (const auto& [colour, role] : roles) {
    if (colour == c) return {c, role};
  }
  return {c, ColorRole::None};
}

AccentPalette accent_palette(std::string_view id) {
  if (!id.empty() && id.front() == '#') {
    if (auto c = parse_hex_color(id)) {
      return {{*c, derive(*c, 0.1f, false)},
              {derive(*c, 0.15f, true), *c},
              {derive(*c, 0.6f, false), derive(*c, 0.75f, true)},
              {derive(*c, 0.72f, true), derive(*c, 0.45f, false)}};
    }
  }
  for (const AccentPreset& p : accent_presets()) {
    if (p.id == id) return p.palette;
  }
  return accent_presets()[0].palette;
}

std::optional<std::uint32_t> parse_hex_color(std::string_view text) {
  auto space = [](char ch) { return ch == ' ' || ch == '\t' || ch == '\n' || ch == '\r' || ch == '\f' || ch == '\v'; };
  while (!text.empty() && space(text.front())) text.remove_prefix(1);
  while (!text.empty() && space(text.back())) text.remove_suffix(1);
  while (!text.empty() && text.front() == '#') text.remove_prefix(1);
  if (text.size() != 6) return std::nullopt;
  std::uint32_t v = 0;
  for (char ch : text) {
    int d = -1;
    if (ch >= '0' && ch <= '9') d = ch - '0';
    else if (ch >= 'a' && ch <= 'f') d = ch - 'a' + 10;
    else if (ch >= 'A' && ch <= 'F') d = ch - 'A' + 10;
    if (d < 0) return std::nullopt;
    v = (v << 4) | static_cast<std::uint32_t>(d);
  }
  return v;
}

ui::Theme app_theme() {
  ui::Theme t;
  t.dark = !light_palette_in_use();
  t.palette.background = theme_color(kPageColor);
  t.palette.text = resolve_pair(kPrimaryTextColor);
  t.palette.primary = accent_color();
  t.palette.success = resolve_pair(kSuccessColor);
  t.palette.warning = accent_text_color();
  t.palette.danger = resolve_pair(kDangerColor);
  return t;
}

ui::Font heading_font() {
  const auto langs = languages();
  const std::size_t index = std::min(current_language(), langs.size() - 1);
  const bool pixel = appearance().headings == 1 && langs[index].pixel_headings;
  return ui::Font{pixel ? "Pixelify Sans" : "Golos Text", 600, false};
}

}  // namespace tarvik::app
