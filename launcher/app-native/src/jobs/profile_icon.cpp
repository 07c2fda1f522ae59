#include "jobs/profile_icon.h"

#include <sys/stat.h>

#include <QImage>

#include "pictures/qimage_pixels.h"
#include "pictures/resample.h"
#include "replies/pictures.h"
#include "tarvik/atomic_file.h"

namespace tarvik::app {

bool write_profile_icon(const std::filesystem::path& profile_dir, std::string picture_bytes) {
  auto picture = decode_rgba(std::move(picture_bytes));
  if (!picture || picture->width <= 0 || picture->height <= 0) return false;
  const int side = std::min(picture->width, picture->height);
  const int left = (picture->width - side) / 2;
  const int top = (picture->height - side) / 2;
  std::vector<std::uint8_t> square(static_cast<std::size_t>(side) * side * 4);
  for (int y = 0; y < side; ++y)
    std::copy_n(picture->rgba.begin() + ((static_cast<std::ptrdiff_t>(top) + y) * picture->width + left) * 4, side * 4,
                square.begin() + static_cast<std::ptrdiff_t>(y) * side * 4);
  std::vector<std::uint8_t> icon =
      resample_rgba(square, side, side, kProfileIconSide, kProfileIconSide, ResampleFilter::Lanczos3);

  const QImage image(icon.data(), kProfileIconSide, kProfileIconSide, kProfileIconSide * 4, QImage::Format_RGBA8888);
  const std::string png = encode_picture(image);
  if (png.empty()) return false;

  struct ::stat st {};
  if (::stat(profile_dir.c_str(), &st) != 0 || !S_ISDIR(st.st_mode)) return false;
  return write_file_atomically(profile_dir / "icon.png", png).ok();
}

}  // namespace tarvik::app
