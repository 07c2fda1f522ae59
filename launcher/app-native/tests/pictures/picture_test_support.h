#pragma once
// Small pictures made by the tests themselves: encoded PNG or JPEG bytes of one colour or
// a pattern, and a PNG whose header announces a size far beyond the decoder's cap.
#include <QImage>
#include <cstdint>
#include <filesystem>
#include <fstream>
#include <string>

#include "pictures/qimage_pixels.h"

namespace tarvik::app::test {

inline std::string encode(const QImage& image, const char* format = "PNG") { return encode_picture(image, format); }

inline std::string solid_picture(int w, int h, QColor colour, const char* format = "PNG") {
  QImage image(w, h, QImage::Format_RGBA8888);
  image.fill(colour);
  return encode(image, format);
}

// Black and white squares of `cell` pixels.
inline QImage checkers(int w, int h, int cell) {
  QImage image(w, h, QImage::Format_RGBA8888);
  for (int y = 0; y < h; ++y)
    for (int x = 0; x < w; ++x) image.setPixelColor(x, y, ((x / cell + y / cell) % 2) ? Qt::white : Qt::black);
  return image;
}

inline std::uint32_t crc32(const std::string& bytes) {
  std::uint32_t c = 0xFFFFFFFFu;
  for (unsigned char b : bytes) {
    c ^= b;
    for (int k = 0; k < 8; ++k) c = (c >> 1) ^ (0xEDB88320u & (0u - (c & 1u)));
  }
  return ~c;
}

// A valid PNG signature and header chunk announcing 100,000 x 100,000 pixels, then one
// tiny data chunk: a small file that must be refused from its header alone.
inline std::string huge_png_header() {
  const auto be32 = [](std::uint32_t v) {
    return std::string{static_cast<char>(v >> 24), static_cast<char>(v >> 16), static_cast<char>(v >> 8),
                       static_cast<char>(v)};
  };
  const auto chunk = [&](const std::string& type, const std::string& data) {
    return be32(static_cast<std::uint32_t>(data.size())) + type + data + be32(crc32(type + data));
  };
  std::string ihdr = be32(100000) + be32(100000) + std::string{8, 6, 0, 0, 0};
  return std::string("\x89PNG\r\n\x1a\n", 8) + chunk("IHDR", ihdr) + chunk("IDAT", std::string(16, '\0')) +
         chunk("IEND", "");
}

inline void write_file(const std::filesystem::path& p, const std::string& bytes) {
  std::filesystem::create_directories(p.parent_path());
  std::ofstream(p, std::ios::binary) << bytes;
}

}  // namespace tarvik::app::test
