#pragma once
// The colour roles of the interface, each a pair: the dark palette's 0xRRGGBB first,
// the light palette's second. Surfaces (page to outline) are resolved through
// `theme_color` and follow the tint; the text and status roles are fixed.
#include <array>
#include <cstdint>

namespace tarvik::app {

// Two 0xRRGGBB colours: the first for the dark palette, the second for the light one.
struct ColorPair {
  std::uint32_t dark = 0;
  std::uint32_t light = 0;
  friend bool operator==(const ColorPair&, const ColorPair&) = default;
};

inline constexpr ColorPair kPageColor{0x0e0e12, 0xf7f8f5};
inline constexpr ColorPair kSunkenColor{0x0a0a0d, 0xeef1ec};
inline constexpr ColorPair kCardColor{0x16161c, 0xffffff};
inline constexpr ColorPair kInsetColor{0x1a1a21, 0xf2f4f0};
inline constexpr ColorPair kSurfaceColor{0x262630, 0xe6eae3};
inline constexpr ColorPair kHairlineColor{0x2a2a34, 0xdde2da};
inline constexpr ColorPair kOutlineColor{0x363642, 0xcbd2c7};

inline constexpr ColorPair kPrimaryTextColor{0xececf1, 0x0e0e12};
inline constexpr ColorPair kMutedTextColor{0xaaaab7, 0x545964};
inline constexpr ColorPair kDimTextColor{0x8e8e9c, 0x60656f};
inline constexpr ColorPair kSuccessColor{0x4fbf6a, 0x217037};
inline constexpr ColorPair kDangerColor{0xdf676b, 0xb43339};
inline constexpr ColorPair kWarningColor{0xe3b341, 0x815c00};
// Glass panels carry an alpha of their own.
inline constexpr ColorPair kGlassBaseColor{0x0c0b11, 0xffffff};

// The tinted surfaces that text is made readable on, in the order it is raised.
inline constexpr std::array<ColorPair, 5> kReadableSurfaces{kPageColor, kSunkenColor, kCardColor, kInsetColor,
                                                            kSurfaceColor};

}  // namespace tarvik::app
