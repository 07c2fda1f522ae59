#pragma once
// The live look of the interface (accent colours, tint, corners, glass, headings)
// behind one lock, the pending change that an animated switch waits in, the palette
// choice, and the colour getters every style and view draws with. Getters resolve
// dark or light by this thread's draw context and return straight-alpha colours
// whose alpha is the draw context's opacity.
#include <array>
#include <cstdint>
#include <optional>
#include <string_view>

#include "tarvik/json_io.h"
#include "tarvik/ui/draw_context.h"
#include "tarvik/ui/geometry.h"
#include "tarvik/ui/text.h"
#include "tarvik/ui/theme.h"
#include "theme/palette.h"

namespace tarvik::app {

using ui::ThemeMode;

// The four accent pairs of a look.
struct AccentPalette {
  ColorPair accent{0x4caf7a, 0x277a4d};
  ColorPair accent_strong{0x5fc08b, 0x1f6640};
  ColorPair accent_soft{0x24573c, 0xe3f2e9};
  ColorPair accent_text{0x6cc495, 0x1f6640};
  friend bool operator==(const AccentPalette&, const AccentPalette&) = default;
};

struct Appearance {
  ColorPair accent{0x4caf7a, 0x277a4d};
  ColorPair accent_strong{0x5fc08b, 0x1f6640};
  ColorPair accent_soft{0x24573c, 0xe3f2e9};
  ColorPair accent_text{0x6cc495, 0x1f6640};
  float tint = 0.f;          // how far surfaces are mixed toward the accent: 0, 0.05 or 0.12
  float corners = 1.f;       // factor on every base corner radius: 0.25, 0.6 or 1.0
  float glass = 0.f;         // bias on the opacity of glass panels: -0.16, 0 or 0.14
  std::uint8_t headings = 0; // 0 the text face, 1 the pixel face
  friend bool operator==(const Appearance&, const Appearance&) = default;

  void set_palette(const AccentPalette& p) {
    accent = p.accent;
    accent_strong = p.accent_strong;
    accent_soft = p.accent_soft;
    accent_text = p.accent_text;
  }
};

struct AccentPreset {
  std::string_view id;
  AccentPalette palette;
};
// drake, purple, blue, teal, green, orange, pink.
const std::array<AccentPreset, 7>& accent_presets();

// ---- State

// A copy of the live look, taken under its lock.
Appearance appearance();
// The corner factor alone, read under the lock.
float appearance_corners();
// Replaces the live look at once, leaving the pending change alone (start-up and tests).
void store_appearance(const Appearance& look);

// Stores a new look: with `animate` while motion is allowed it waits as the pending look
// (or clears it when it equals the live one); otherwise it becomes the live look, unless
// the pending look already is the same.
void set_appearance(const Appearance& look, bool animate);
// The palette of a preset or colour with the live tint, corners, glass and headings.
void apply_accent(std::string_view id_or_color);
// Applies and clears the pending change: the light flag first, then the look.
void take_theme_change();
bool appearance_change_pending();
// Requests a change of the light flag, animated while motion is allowed.
void set_theme_mode(bool light);
// Sets the light flag at once, unless the same value is already pending.
void apply_system_light_now(bool light);
// The look the settings' "ui" object describes (accent, tint, corners, glass, headings).
Appearance apply_appearance(const Json& ui);

// Whether the light palette is in use for views drawn in the system mode.
bool light_mode();
// Sets it directly (start-up and tests).
void store_light_mode(bool light);
// Whether the high-contrast setting is on.
bool high_contrast();
void set_high_contrast(bool on);

// Whether this thread draws with the light palette now (light mode, or system mode
// while the light palette is in use).
bool light_palette_in_use();

// The light flag a `ui:theme` value asks for: "light" yes; "system" what the desktop
// reports (the portal's colour scheme 2), no when it cannot tell; anything else no.
bool system_prefers_light(std::string_view theme);

// ---- Colours

// The pair's colour for the current palette, alpha the draw opacity.
ui::Color resolve_pair(ColorPair pair);
// A surface colour, mixed toward the accent by the tint.
ui::Color theme_color(std::uint32_t dark, std::uint32_t light);
inline ui::Color theme_color(ColorPair pair) { return theme_color(pair.dark, pair.light); }
// `c` mixed toward the accent by the tint, alpha unchanged.
ui::Color tint_toward_accent(const ui::Color& c);
ui::Color accent_color();
ui::Color accent_strong_color();
ui::Color accent_soft_color();
// The accent text colour, raised to 4.5:1 against the page and card colours.
ui::Color accent_text_color();
// White or the dark page colour, whichever reads better on `bg`; alpha the draw opacity.
ui::Color text_color_on(const ui::Color& bg);
// `text` raised in turn against the five tinted surfaces while a tint is set.
ui::Color tint_safe_text_color(const ui::Color& text);
ui::Color muted_text_color();
ui::Color dim_text_color();
ui::Color divider_color();
ui::Color border_color();
ui::Color glass_panel_color();
// White on the dark palette, black on the light one, with the given alpha.
ui::Color overlay_color(float alpha);

float relative_luminance(const ui::Color& c);
float contrast_ratio(float l1, float l2);
// `fg` moved toward black or white in steps of 5 % until it reads at 4.5:1 on `bg`.
ui::Color raise_contrast(const ui::Color& fg, const ui::Color& bg);

enum class ColorRole : std::uint8_t { Accent = 0, AccentStrong = 1, Success = 2, Danger = 3, Warning = 4, None = 255 };
struct ClassifiedColor {
  ui::Color color;
  ColorRole role = ColorRole::None;
};
// Which role a colour has (exact match, in the order accent, strong, success, danger, warning).
ClassifiedColor classify_theme_color(const ui::Color& c);

// The palette of a preset identifier or a "#rrggbb" colour; anything else gives drake.
AccentPalette accent_palette(std::string_view id_or_color);
// Six hexadecimal digits after optional spaces and any number of "#".
std::optional<std::uint32_t> parse_hex_color(std::string_view text);

// The toolkit theme of a window.
ui::Theme app_theme();
// The face of titles: the pixel face when the look asks for it and the language allows.
ui::Font heading_font();

}  // namespace tarvik::app
