#pragma once
// The theme handed to draw calls and style functions, and the inherited style.
#include "tarvik/ui/geometry.h"

namespace tarvik::ui {

struct Palette {
  Color background = Color::hex(0x0e0e12);
  Color text = Color::hex(0xececf1);
  Color primary = Color::hex(0x5b8cff);
  Color success = Color::hex(0x3fb950);
  Color danger = Color::hex(0xdf676b);
  Color warning = Color::hex(0xe3b341);
  friend bool operator==(const Palette&, const Palette&) = default;
};

struct Theme {
  bool dark = true;
  Palette palette;
  static Theme dark_theme() { return {}; }
  static Theme light_theme() {
    return Theme{false, Palette{Color::hex(0xf7f8f5), Color::hex(0x0e0e12), Color::hex(0x3a6df0),
                                Color::hex(0x2a8a3e), Color::hex(0xb43339), Color::hex(0x815c00)}};
  }
  friend bool operator==(const Theme&, const Theme&) = default;
};

// What a parent hands down to its content while drawing.
struct Style {
  Color text_color = Color::hex(0xececf1);
};

}  // namespace tarvik::ui
