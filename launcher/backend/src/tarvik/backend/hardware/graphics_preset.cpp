#include "tarvik/backend/hardware/graphics_preset.h"

namespace tarvik {

std::string_view graphics_preset_word(GraphicsPreset preset) {
  switch (preset) {
    case GraphicsPreset::Low: return "low";
    case GraphicsPreset::Balanced: return "balanced";
    case GraphicsPreset::High: return "high";
  }
  return "balanced";
}

std::optional<GraphicsPreset> parse_graphics_preset(std::string_view word) {
  if (word == "low") return GraphicsPreset::Low;
  if (word == "balanced") return GraphicsPreset::Balanced;
  if (word == "high") return GraphicsPreset::High;
  return std::nullopt;
}

}  // namespace tarvik
