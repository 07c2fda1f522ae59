#include "replies/pictures.h"

#include <cstring>

#include "tarvik/base64.h"
#include "tarvik/ui/qt/images.h"

namespace tarvik::app {

std::optional<RgbaPixels> decode_rgba(std::string bytes) {
  auto decoded = ui::qt::decode_image(ui::Image::from_bytes(std::move(bytes)));
  if (decoded.status != ui::qt::DecodedImage::Status::Ok) return std::nullopt;
  QImage image = decoded.image.convertToFormat(QImage::Format_RGBA8888);
  RgbaPixels out{image.width(), image.height(), {}};
  const auto row_bytes = static_cast<std::size_t>(out.width) * 4;
  out.rgba.resize(row_bytes * static_cast<std::size_t>(out.height));
  for (int y = 0; y < out.height; ++y)
    std::memcpy(out.rgba.data() + row_bytes * static_cast<std::size_t>(y), image.constScanLine(y), row_bytes);
  return out;
}

std::optional<ui::Image> decode_png_data_url(std::string_view text) {
  constexpr std::string_view kPrefix = "data:image/png;base64,";
  constexpr std::string_view kSignature = "\x89PNG\r\n\x1a\n";
  if (!text.starts_with(kPrefix)) return std::nullopt;
  auto bytes = base64_decode(text.substr(kPrefix.size()));
  if (!bytes || !std::string_view(*bytes).starts_with(kSignature)) return std::nullopt;
  ui::Image image = ui::Image::from_bytes(std::move(*bytes));
  if (!ui::qt::probe_image_size(image)) return std::nullopt;
  return image;
}

}  // namespace tarvik::app
