#pragma once
// The live look of the interface (accent colours, tint, corners) behind one lock, the
// palette choice, and the colour getters the launcher's widgets draw with. Getters
// resolve dark or light by this thread's draw context and return straight-alpha
// colours whose alpha is the draw context's opacity.
#include <cstdint>

#include "tarvik/ui/geometry.h"

namespace tarvik::app {

// Two 0xRRGGBB colours: the first for the dark palette, the second for the light one.
struct ColorPair {
  std::uint32_t dark = 0;
  std::uint32_t light = 0;
  friend bool operator==(const ColorPair&, const ColorPair&) = default;
};

struct Appearance {
  ColorPair accent{0x4caf7a, 0x277a4d};
  ColorPair accent_strong{0x5fc08b, 0x1f6640};
  ColorPair accent_text{0x6cc495, 0x1f6640};
  float tint = 0.f;     // how far surfaces are mixed toward the accent
  float corners = 1.f;  // factor on every base corner radius: 0.25, 0.6 or 1.0
  friend bool operator==(const Appearance&, const Appearance&) = default;
};

// A copy of the live look, taken under its lock.
Appearance appearance();
// The corner factor alone, read under the lock.
float appearance_corners();
// Replaces the live look at once.
void store_appearance(const Appearance& look);

// Whether the light palette is in use for views drawn in the system mode.
bool light_mode();
void store_light_mode(bool light);

// Whether this thread draws with the light palette now (light mode, or system mode
// while the light palette is in use).
bool light_palette_in_use();

// The pair's colour for the current palette, alpha the draw opacity.
ui::Color resolve_pair(ColorPair pair);
// A surface colour, mixed toward the accent by the tint.
ui::Color theme_color(std::uint32_t dark, std::uint32_t light);
ui::Color accent_color();
ui::Color accent_strong_color();
// The accent text colour, raised to 4.5:1 against the page and card colours.
ui::Color accent_text_color();

float relative_luminance(const ui::Color& c);
float contrast_ratio(float l1, float l2);
// `fg` moved toward black or white in steps of 5 % until it reads at 4.5:1 on `bg`.
ui::Color raise_contrast(const ui::Color& fg, const ui::Color& bg);

// The surfaces the accent text must read on.
inline constexpr ColorPair kPageColor{0x0e0e12, 0xf7f8f5};
inline constexpr ColorPair kCardColor{0x16161c, 0xffffff};

}  // namespace tarvik::app
