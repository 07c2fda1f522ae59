#pragma once
// The three graphics levels a profile's game options can be set to.
#include <optional>
#include <string_view>

namespace tarvik {

enum class GraphicsPreset { Low, Balanced, High };

// "low", "balanced", "high".
std::string_view graphics_preset_word(GraphicsPreset preset);
// The exact word, or nothing.
std::optional<GraphicsPreset> parse_graphics_preset(std::string_view word);

}  // namespace tarvik
