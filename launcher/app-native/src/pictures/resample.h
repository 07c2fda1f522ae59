#pragma once
// Separable resampling of straight 8-bit RGBA pixels: a Lanczos filter of radius 3 or a
// triangle (linear) filter, widened by the scale factor when a picture shrinks.
#include <cstdint>
#include <vector>

namespace tarvik::app {

enum class ResampleFilter { Lanczos3, Triangle };

// `rgba` holds width × height pixels, row by row; the answer holds out_width × out_height.
std::vector<std::uint8_t> resample_rgba(const std::vector<std::uint8_t>& rgba, int width, int height, int out_width,
                                        int out_height, ResampleFilter filter);

}  // namespace tarvik::app
