// Picture decoding with its pixel cap, picture widgets, and vector paths on the raster backend.
#include <gtest/gtest.h>

#include <QBuffer>
#include <QImageWriter>

#include "tarvik/ui/qt/images.h"
#include "tarvik/ui/qt/raster.h"
#include "tarvik/ui/qt/text_system.h"
#include "tarvik/ui/testing/harness.h"
#include "tarvik/ui/widgets/media.h"

namespace tarvik::ui::qt {
namespace {

std::string png_of(QSize size, QColor fill) {
  QImage img(size, QImage::Format_ARGB32);
  img.fill(fill);
  QByteArray out;
  QBuffer buf(&out);
  buf.open(QIODevice::WriteOnly);
  img.save(&buf, "PNG");
  return out.toStdString();
}

// The start of a PNG file that announces w x h pixels and then holds no pixel data.
std::string png_header(std::uint32_t w, std::uint32_t h) {
  auto crc = [](const std::string& bytes) {
    std::uint32_t c = 0xffffffffu;
    for (unsigned char b : bytes) {
      c ^= b;
      for (int k = 0; k < 8; ++k) c = (c >> 1) ^ (0xedb88320u & (0u - (c & 1u)));
    }
    return c ^ 0xffffffffu;
  };
  auto be = [](std::uint32_t v) {
    return std::string{static_cast<char>(v >> 24), static_cast<char>(v >> 16), static_cast<char>(v >> 8),
                       static_cast<char>(v)};
  };
  std::string ihdr = "IHDR" + be(w) + be(h) + std::string("\x08\x06\x00\x00\x00", 5);
  return std::string("\x89PNG\r\n\x1a\n", 8) + be(13) + ihdr + be(crc(ihdr)) + be(16) + "IDATabc";
}

TEST(Images, AHeaderAnnouncingTooManyPixelsIsRefusedBeforeDecoding) {
  ensure_gui_application();
  // 20000 x 20000 announced, no pixel data: refused on the header, not found
  // unreadable by a decode that was tried.
  Image huge = Image::from_bytes(png_header(20000, 20000));
  EXPECT_EQ(decode_image(huge).status, DecodedImage::Status::TooLarge);
  EXPECT_FALSE(probe_image_size(huge).has_value());
  // A truncated picture within the cap is tried, not refused for its size.
  Image truncated = Image::from_bytes(png_header(300, 300));
  EXPECT_NE(decode_image(truncated).status, DecodedImage::Status::TooLarge);
  EXPECT_EQ(decode_image(truncated, 300 * 300 - 1).status, DecodedImage::Status::TooLarge);

  Image small = Image::from_bytes(png_of(QSize(4, 3), Qt::red));
  auto ok = decode_image(small, 12);
  ASSERT_EQ(ok.status, DecodedImage::Status::Ok);
  EXPECT_EQ(ok.image.size(), QSize(4, 3));
  EXPECT_EQ(decode_image(small, 11).status, DecodedImage::Status::TooLarge);
  EXPECT_EQ(decode_image(Image::from_bytes("not a picture")).status, DecodedImage::Status::Unreadable);
  EXPECT_EQ(decode_image(Image::from_path("/nonexistent/picture.png")).status, DecodedImage::Status::Unreadable);
}

TEST(Images, EveryHandleHasItsOwnIdAndAWidgetTakesThePicturesSize) {
  QtTextSystem text;
  const std::string bytes = png_of(QSize(40, 20), Qt::blue);
  Image a = Image::from_bytes(bytes), b = Image::from_bytes(bytes);
  Image c = Image::from_rgba(1, 1, {0, 0, 0, 255});
  EXPECT_NE(a.id, b.id);
  EXPECT_NE(b.id, c.id);
  Image copy = a;
  EXPECT_EQ(copy.id, a.id);

  ui::testing::Harness h(Size{200, 100}, &text);
  h.view(image(a));
  EXPECT_EQ(h.layout().size, (Size{40, 20}));
  h.draw();
  QImage shot = render_image(h.display_list(), {200, 100}, 1, Color::black());
  EXPECT_EQ(QColor(shot.pixel(20, 10)), QColor(Qt::blue));
  EXPECT_EQ(QColor(shot.pixel(60, 10)), QColor(Qt::black));

  h.view(image(Image::from_bytes(png_header(20000, 20000))));  // refused: takes no room, draws nothing
  EXPECT_EQ(h.layout().size, (Size{0, 0}));
}

TEST(Svg, IdentityIsAHashOfTheBytes) {
  const std::string doc = R"(<svg xmlns="http://www.w3.org/2000/svg" width="4" height="4"><rect width="4" height="4" fill="red"/></svg>)";
  EXPECT_EQ(Svg::from_data(doc).id, Svg::from_data(doc).id);
  EXPECT_NE(Svg::from_data(doc).id, Svg::from_data(doc + " ").id);
}

TEST(Paths, ADashedButtLineLeavesGapsAndAFilledGradientPathPaints) {
  ensure_gui_application();
  QtTextSystem text;
  DisplayList list(text);
  Stroke dashed;
  dashed.paint = Color::white();
  dashed.width = 2;
  dashed.cap = LineCap::Butt;
  dashed.dash = LineDash{{4, 4}, 0};
  list.stroke_path(Path::line({0, 5}, {40, 5}), dashed);
  list.fill_path(Path::rectangle({0, 20}, {40, 10}),
                 Fill{PathGradient{{0, 0}, {40, 0}, {{0, Color::hex(0xff0000)}, {1, Color::hex(0x0000ff)}}}, {}});
  QImage img = render_image(list, {40, 40}, 1, Color::black());
  // On for 4 px, off for 4 px: pixel 1 is lit, pixel 5 dark, pixel 9 lit; butt caps end exactly.
  EXPECT_GT(qRed(img.pixel(1, 5)), 200);
  EXPECT_LT(qRed(img.pixel(5, 5)), 50);
  EXPECT_GT(qRed(img.pixel(9, 5)), 200);
  EXPECT_GT(qRed(img.pixel(2, 25)), 200);   // red end of the gradient
  EXPECT_GT(qBlue(img.pixel(38, 25)), 200);  // blue end
}

}  // namespace
}  // namespace tarvik::ui::qt
