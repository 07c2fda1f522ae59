#include "tarvik/ui/qt/images.h"

#include <QBuffer>
#include <QImageReader>
#include <memory>

namespace tarvik::ui::qt {

namespace {

// A reader over the picture's file or bytes; the buffer lives as long as the reader.
struct Source {
  QByteArray bytes;
  QBuffer buffer;
  std::unique_ptr<QImageReader> reader;
};

std::unique_ptr<Source> open(const Image& image) {
  auto s = std::make_unique<Source>();
  if (image.source == Image::Source::Path && image.path) {
    s->reader = std::make_unique<QImageReader>(QString::fromStdString(*image.path));
  } else if (image.source == Image::Source::Bytes && image.bytes) {
    s->bytes = QByteArray::fromRawData(image.bytes->data(), static_cast<qsizetype>(image.bytes->size()));
    s->buffer.setData(s->bytes);
    s->buffer.open(QIODevice::ReadOnly);
    s->reader = std::make_unique<QImageReader>(&s->buffer);
  } else {
    return nullptr;
  }
  s->reader->setAutoTransform(true);
  return s;
}

bool too_many(QSize size, std::uint64_t max_pixels) {
  return static_cast<std::uint64_t>(size.width()) * static_cast<std::uint64_t>(size.height()) > max_pixels;
}

}  // namespace

DecodedImage decode_image(const Image& image, std::uint64_t max_pixels) {
  DecodedImage out;
  if (image.source == Image::Source::Rgba) {
    if (!image.rgba || image.width <= 0 || image.height <= 0) return out;
    if (too_many(QSize(image.width, image.height), max_pixels)) return out.status = DecodedImage::Status::TooLarge, out;
    QImage q(image.rgba->data(), image.width, image.height, image.width * 4, QImage::Format_RGBA8888);
    out.image = q.convertToFormat(QImage::Format_ARGB32_Premultiplied);
    out.status = DecodedImage::Status::Ok;
    return out;
  }
  auto src = open(image);
  if (!src) return out;
  const QSize announced = src->reader->size();
  if (announced.isValid() && too_many(announced, max_pixels)) {
    out.status = DecodedImage::Status::TooLarge;
    return out;
  }
  // Formats without a size in their header are still bounded by the reader's own limit.
  src->reader->setAllocationLimit(static_cast<int>(std::min<std::uint64_t>(max_pixels * 4 / (1024 * 1024) + 1, 1u << 20)));
  QImage decoded = src->reader->read();
  if (decoded.isNull()) return out;
  if (too_many(decoded.size(), max_pixels)) return out.status = DecodedImage::Status::TooLarge, out;
  out.image = decoded.convertToFormat(QImage::Format_ARGB32_Premultiplied);
  out.status = DecodedImage::Status::Ok;
  return out;
}

std::optional<Size> probe_image_size(const Image& image, std::uint64_t max_pixels) {
  if (image.source == Image::Source::Rgba) return image_size(image);
  auto src = open(image);
  if (!src) return std::nullopt;
  QSize s = src->reader->size();
  if (!s.isValid() || s.isEmpty() || too_many(s, max_pixels)) return std::nullopt;
  return Size{static_cast<float>(s.width()), static_cast<float>(s.height())};
}

void install_image_support() {
  set_image_size_probe([](const Image& image) { return probe_image_size(image); });
}

}  // namespace tarvik::ui::qt
