#pragma once
// Decoding pictures given as a file path or encoded bytes. The header is read first,
// and a picture announcing more pixels than the cap is refused before any pixel is
// decoded, so no picture can exhaust memory.
#include <QImage>
#include <cstdint>
#include <optional>

#include "tarvik/ui/renderer.h"

namespace tarvik::ui::qt {

// 64 megapixels: 256 MiB of RGBA, more than any picture the launcher shows.
inline constexpr std::uint64_t kMaxImagePixels = 64ull * 1024 * 1024;

struct DecodedImage {
  enum class Status : std::uint8_t { Ok, TooLarge, Unreadable };
  Status status = Status::Unreadable;
  QImage image;  // premultiplied ARGB when Ok
};

DecodedImage decode_image(const Image& image, std::uint64_t max_pixels = kMaxImagePixels);
// The size from the header alone; absent when unreadable or too large.
std::optional<Size> probe_image_size(const Image& image, std::uint64_t max_pixels = kMaxImagePixels);
// Lets the core's `image_size` read headers through Qt.
void install_image_support();

}  // namespace tarvik::ui::qt
