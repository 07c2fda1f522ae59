#include "pictures/builtin_pictures.h"

#include <QImage>
#include <QPainter>
#include <QPainterPath>
#include <string>
#include <system_error>
#include <thread>

#include "pictures/qimage_pixels.h"

namespace tarvik::app {

namespace {

const QColor kAccent(0x5b, 0x8c, 0xff), kGreen(0x4c, 0xaf, 0x50), kStone(0x8a, 0x8f, 0x98), kWood(0xa0, 0x6c, 0x3c);

std::string png_of(const QImage& image) { return encode_picture(image); }

QImage canvas(int w, int h) {
  QImage image(w, h, QImage::Format_ARGB32_Premultiplied);
  image.fill(Qt::transparent);
  return image;
}

// The mark: a rounded block with a lighter top face, centred in the canvas.
QImage draw_mark_pixels(int w, int h) {
  QImage image = canvas(w, h);
  QPainter p(&image);
  p.setRenderHint(QPainter::Antialiasing);
  const int side = std::min(w, h) * 3 / 4;
  const QRectF box((w - side) / 2.0, (h - side) / 2.0, side, side);
  p.setPen(Qt::NoPen);
  p.setBrush(kAccent);
  p.drawRoundedRect(box, side * 0.22, side * 0.22);
  p.setBrush(kAccent.lighter(140));
  p.drawRoundedRect(QRectF(box.x(), box.y(), side, side * 0.35), side * 0.22, side * 0.22);
  p.end();
  return image;
}

std::string draw_mark(int w, int h) { return png_of(draw_mark_pixels(w, h)); }

std::string draw_blocks(bool steps) {
  QImage image = canvas(480, 440);
  QPainter p(&image);
  const int cell = 60;
  for (int i = 0; i < 6; ++i) {
    const int height = steps ? i + 1 : 1 + (i % 2);
    for (int j = 0; j < height; ++j) {
      const QColor c = j == height - 1 ? kGreen : (i % 2 ? kStone : kWood);
      p.fillRect(60 + i * cell, 380 - (j + 1) * cell, cell - 2, cell - 2, c);
    }
  }
  if (!steps) {
    p.fillRect(200, 200, 80, 60, kWood.darker(130));  // a chest
    p.fillRect(236, 220, 8, 14, QColor(0xe0, 0xc0, 0x40));
  }
  return png_of(image);
}

}  // namespace

ui::Image logo_mark_picture() {
  static const ui::Image image = ui::Image::from_bytes(draw_mark(480, 440));
  return image;
}

ui::Image root_logo_mark_picture(int copy) {
  static const std::string bytes = draw_mark(480, 440);
  static const ui::Image copies[2] = {ui::Image::from_bytes(bytes), ui::Image::from_bytes(bytes)};
  return copies[copy == 0 ? 0 : 1];
}

ui::Image setup_blocks_picture() {
  static const ui::Image image = ui::Image::from_bytes(draw_blocks(false));
  return image;
}

ui::Image setup_steps_picture() {
  static const ui::Image image = ui::Image::from_bytes(draw_blocks(true));
  return image;
}

ui::Image square_logo_mark_picture() {
  static const ui::Image image = ui::Image::from_bytes(draw_mark(512, 512));
  return image;
}

std::optional<ui::Image> app_icon_pixels() {
  static const std::optional<ui::Image> pixels = []() -> std::optional<ui::Image> {
    // Scaled straight from the drawn pixels: a trip through PNG bytes and back costs the
    // first frame most of its time and changes nothing the 64 x 64 pixels show.
    const QImage drawn = draw_mark_pixels(1024, 1024);
    if (drawn.isNull()) return std::nullopt;
    QImage small = drawn.scaled(64, 64, Qt::IgnoreAspectRatio, Qt::SmoothTransformation);
    if (small.width() != 64 || small.height() != 64) return std::nullopt;
    return rgba_image(small);
  }();
  return pixels;
}

void prepare_app_icon_pixels() {
  try {
    std::thread([] { (void)app_icon_pixels(); }).detach();
  } catch (const std::system_error&) {
    // Without a thread the title bar makes them on first use.
  }
}

const std::array<ui::Image, 12>& default_avatar_pictures() {
  static const std::array<ui::Image, 12> avatars = [] {
    std::array<ui::Image, 12> out;
    for (int n = 0; n < 12; ++n) {
      // A face of 8 x 8 blocks, its colours turned round the hue circle by the number.
      QImage face(64, 64, QImage::Format_RGBA8888);
      const QColor skin = QColor::fromHsv((n * 30) % 360, 90, 220);
      face.fill(skin);
      QPainter p(&face);
      p.fillRect(0, 0, 64, 16, skin.darker(200));
      p.fillRect(16, 32, 8, 8, Qt::white);
      p.fillRect(40, 32, 8, 8, Qt::white);
      p.fillRect(24, 48, 16, 8, skin.darker(150));
      p.end();
      out[static_cast<std::size_t>(n)] = rgba_image(face);
    }
    return out;
  }();
  return avatars;
}

}  // namespace tarvik::app
