#pragma once
// A Qt picture as the toolkit's straight RGBA pixels, with a new identity.
#include <QImage>
#include <cstdint>
#include <string>
#include <vector>

#include "tarvik/ui/renderer.h"

namespace tarvik::app {

// Straight RGBA rows, tightly packed.
std::vector<std::uint8_t> rgba_pixels(const QImage& image);
ui::Image rgba_image(const QImage& image);
// The picture encoded as a file of `format` ("PNG", "JPEG", ...), in memory.
std::string encode_picture(const QImage& image, const char* format = "PNG");

}  // namespace tarvik::app
