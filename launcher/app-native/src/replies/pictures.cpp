#include "replies/pictures.h"

#include <cstring>
#include <unordered_map>

#include "pictures/qimage_pixels.h"
#include "tarvik/base64.h"
#include "tarvik/locked.h"
#include "tarvik/ui/qt/images.h"

namespace tarvik::app {

std::optional<RgbaPixels> decode_rgba(std::string bytes) {
  auto decoded = ui::qt::decode_image(ui::Image::from_bytes(std::move(bytes)));
  if (decoded.status != ui::qt::DecodedImage::Status::Ok) return std::nullopt;
  return RgbaPixels{decoded.image.width(), decoded.image.height(), rgba_pixels(decoded.image)};
}

namespace {
// Handles already made, by payload text, so that a reply read again hands out the same
// picture identity instead of decoding and registering the picture anew.
using DataUrlCache = std::unordered_map<std::string, ui::Image>;
constexpr std::size_t kMaxDataUrlPictures = 2000;
Locked<DataUrlCache>& data_url_cache() {
  static auto* cache = new Locked<DataUrlCache>();
  return *cache;
}
}  // namespace

std::optional<ui::Image> decode_png_data_url(std::string_view text) {
  constexpr std::string_view kPrefix = "data:image/png;base64,";
  constexpr std::string_view kSignature = "\x89PNG\r\n\x1a\n";
  if (!text.starts_with(kPrefix)) return std::nullopt;
  const std::string_view payload = text.substr(kPrefix.size());
  auto cache = data_url_cache().lock();
  if (cache.poisoned()) return std::nullopt;
  if (auto it = cache->find(std::string(payload)); it != cache->end()) return it->second;
  auto bytes = base64_decode(payload);
  if (!bytes || !std::string_view(*bytes).starts_with(kSignature)) return std::nullopt;
  ui::Image image = ui::Image::from_bytes(std::move(*bytes));
  if (!ui::qt::probe_image_size(image)) return std::nullopt;
  if (cache->size() > kMaxDataUrlPictures) cache->clear();
  cache->emplace(std::string(payload), image);
  return image;
}

std::size_t data_url_pictures_cached() { return data_url_cache().lock()->size(); }

}  // namespace tarvik::app
