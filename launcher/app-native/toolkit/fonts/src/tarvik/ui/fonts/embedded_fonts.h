#pragma once
// The font files built into the program, in the order they are loaded.
#include <cstdint>
#include <span>
#include <vector>

namespace tarvik::ui {

struct EmbeddedFont {
  const char* family;
  std::uint16_t weight;
  std::span<const unsigned char> data;
};

// Empty when the font packages were not there at build time.
const std::vector<EmbeddedFont>& embedded_fonts();

}  // namespace tarvik::ui
