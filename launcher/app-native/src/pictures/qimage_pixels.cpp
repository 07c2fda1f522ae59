#include "pictures/qimage_pixels.h"

#include <QBuffer>
#include <cstring>
#include <vector>

namespace tarvik::app {

std::vector<std::uint8_t> rgba_pixels(const QImage& image) {
  const QImage rgba = image.format() == QImage::Format_RGBA8888 ? image : image.convertToFormat(QImage::Format_RGBA8888);
  const std::size_t row = static_cast<std::size_t>(rgba.width()) * 4;
  std::vector<std::uint8_t> px(row * static_cast<std::size_t>(rgba.height()));
  for (int y = 0; y < rgba.height(); ++y) std::memcpy(px.data() + row * static_cast<std::size_t>(y), rgba.constScanLine(y), row);
  return px;
}

ui::Image rgba_image(const QImage& image) { return ui::Image::from_rgba(image.width(), image.height(), rgba_pixels(image)); }

std::string encode_picture(const QImage& image, const char* format) {
  QByteArray bytes;
  QBuffer buffer(&bytes);
  buffer.open(QIODevice::WriteOnly);
  image.save(&buffer, format);
  return std::string(bytes.constData(), static_cast<std::size_t>(bytes.size()));
}

}  // namespace tarvik::app
