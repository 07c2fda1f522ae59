// The profile picture: the centred square of any picture, 128 × 128 PNG, written whole.
#include <gtest/gtest.h>

#include <QImage>

#include "jobs/profile_icon.h"
#include "pictures/qimage_pixels.h"
#include "pictures/resample.h"
#include "tarvik/testing/temp_dir.h"

namespace tarvik::app {
namespace {

namespace fs = std::filesystem;

QImage icon_in(const fs::path& profile) {
  const std::string bytes = testing::read_file(profile / "icon.png");
  return QImage::fromData(QByteArray(bytes.data(), static_cast<qsizetype>(bytes.size())), "PNG");
}

TEST(ProfileIcon, TheCentredSquareScaledTo128) {
  testing::TempDir dir;
  // Red left of column 50, blue from column 250: only the green square in between remains.
  QImage wide(300, 200, QImage::Format_RGBA8888);
  for (int y = 0; y < 200; ++y)
    for (int x = 0; x < 300; ++x) wide.setPixelColor(x, y, x < 50 ? Qt::red : x >= 250 ? Qt::blue : Qt::green);
  ASSERT_TRUE(write_profile_icon(dir.path(), encode_picture(wide)));
  QImage icon = icon_in(dir.path());
  ASSERT_EQ(icon.size(), QSize(128, 128));
  for (QPoint p : {QPoint(0, 0), QPoint(127, 0), QPoint(64, 64), QPoint(0, 127), QPoint(127, 127)})
    EXPECT_EQ(icon.pixelColor(p), QColor(Qt::green)) << p.x() << "," << p.y();

  QImage dot(1, 1, QImage::Format_RGBA8888);
  dot.setPixelColor(0, 0, QColor(10, 20, 30));
  ASSERT_TRUE(write_profile_icon(dir.path(), encode_picture(dot)));
  icon = icon_in(dir.path());
  EXPECT_EQ(icon.size(), QSize(128, 128));
  EXPECT_EQ(icon.pixelColor(100, 5), QColor(10, 20, 30));
  EXPECT_EQ(testing::names_in(dir.path()), (std::vector<std::string>{"icon.png"}));
}

TEST(ProfileIcon, NothingWrittenWithoutAPictureOrAFolder) {
  testing::TempDir dir;
  QImage dot(1, 1, QImage::Format_RGBA8888);
  dot.fill(Qt::white);
  EXPECT_FALSE(write_profile_icon(dir / "missing", encode_picture(dot)));
  EXPECT_FALSE(fs::exists(dir / "missing"));
  testing::write_file(dir / "icon.png", "old");
  EXPECT_FALSE(write_profile_icon(dir.path(), "not a picture"));
  EXPECT_EQ(testing::read_file(dir / "icon.png"), "old");
}

TEST(Resample, ConstantPicturesStayConstantAndEdgesStaySharp) {
  for (auto filter : {ResampleFilter::Lanczos3, ResampleFilter::Triangle}) {
    std::vector<std::uint8_t> flat(7 * 5 * 4, 77);
    for (auto v : resample_rgba(flat, 7, 5, 31, 2, filter)) ASSERT_EQ(v, 77);
  }
  // A two-column picture doubled: the outer columns keep their values.
  std::vector<std::uint8_t> pair = {0, 0, 0, 255, 200, 200, 200, 255};
  auto out = resample_rgba(pair, 2, 1, 4, 1, ResampleFilter::Triangle);
  EXPECT_EQ(out[0], 0);
  EXPECT_EQ(out[12], 200);
}

}  // namespace
}  // namespace tarvik::app
