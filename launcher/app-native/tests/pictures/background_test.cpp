#include "pictures/background.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <fstream>
#include <numbers>
#include <sstream>

#include "picture_test_support.h"
#include "tarvik/testing/temp_dir.h"

namespace tarvik::app {
namespace {

namespace fs = std::filesystem;

const float kPage[3] = {0.2f, 0.4f, 0.6f};

class Background : public ::testing::Test {
 protected:
  void SetUp() override {
    reset_background_source();
    sky = dir.path() / "sky.png";
    test::write_file(sky, test::solid_picture(640, 360, QColor(10, 200, 30)));
  }
  // The composed picture's pixel (x, y), read from its tiles.
  static const std::uint8_t* pixel(const ComposedBackground& b, std::uint32_t x, std::uint32_t y) {
    const auto& tile = b.tiles[y / 256][x / 256];
    return &(*tile.picture.rgba)[((y % 256) * tile.width + (x % 256)) * 4];
  }
  testing::TempDir dir;
  fs::path sky;
};

TEST_F(Background, TilesOfAtMost256AndATwelfthSizeMiniature) {
  const auto b = compose_background_picture({sky, 1280, 720, 1000}, {}, kPage);
  ASSERT_TRUE(b);
  EXPECT_EQ(b->width, 1280u);
  EXPECT_EQ(b->height, 720u);
  ASSERT_EQ(b->tiles.size(), 3u);
  for (std::size_t r = 0; r < 3; ++r) {
    ASSERT_EQ(b->tiles[r].size(), 5u);
    EXPECT_EQ(b->tiles[r][0].height, r < 2 ? 256u : 208u);
    EXPECT_EQ(b->tiles[r][4].width, 256u);
    EXPECT_EQ(b->tiles[r][4].picture.height, static_cast<int>(b->tiles[r][4].height));
  }
  EXPECT_EQ(b->blurred_width, 107u);
  EXPECT_EQ(b->blurred_height, 60u);
  EXPECT_EQ(b->blurred.width, 107);
  // Opacity 1000 without fades keeps the picture, every alpha 255.
  const std::uint8_t* p = pixel(*b, 700, 500);
  EXPECT_EQ(p[0], 10);
  EXPECT_EQ(p[1], 200);
  EXPECT_EQ(p[2], 30);
  EXPECT_EQ(p[3], 255);
  const std::uint8_t* m = &(*b->blurred.rgba)[(30 * 107 + 50) * 4];
  EXPECT_EQ(m[1], 200);
  EXPECT_EQ(m[3], 255);
}

TEST_F(Background, OpacityZeroGivesTheColourAndFadesRunTheirWay) {
  const auto flat = compose_background_picture({sky, 100, 50, 0}, {}, kPage);
  ASSERT_TRUE(flat);
  const std::uint8_t* p = pixel(*flat, 37, 21);
  EXPECT_EQ(p[0], 51);
  EXPECT_EQ(p[1], 102);
  EXPECT_EQ(p[2], 153);

  const std::vector<FadeStop> rising = {{0, 0}, {1, 1}};
  const struct {
    float angle;
    std::uint32_t x0, y0, x1, y1;  // (x1, y1) lies further along the fade than (x0, y0)
  } fades[] = {{std::numbers::pi_v<float> / 2, 5, 25, 90, 25},
               {std::numbers::pi_v<float>, 50, 5, 50, 45},
               {0, 50, 45, 50, 5},
               {1.0f, 50, 45, 50, 5}};
  for (const auto& f : fades) {
    const auto b = compose_background_picture({sky, 100, 50, 1000}, {Fade{f.angle, rising}}, kPage);
    ASSERT_TRUE(b);
    // Green falls toward the colour's 102 along the fade.
    EXPECT_GT(pixel(*b, f.x0, f.y0)[1], pixel(*b, f.x1, f.y1)[1] + 50) << f.angle;
  }
  // Stops at one offset divide by nothing; before the first and after the last take theirs.
  const auto same = compose_background_picture({sky, 100, 50, 1000}, {Fade{0, {{0.5f, 0.f}, {0.5f, 1.f}}}}, kPage);
  ASSERT_TRUE(same);
  EXPECT_EQ(pixel(*same, 10, 0)[1], 102);   // t = 1: last stop, full colour
  EXPECT_EQ(pixel(*same, 10, 49)[1], 200);  // t near 0: first stop, none
}

TEST_F(Background, AnotherSizeOfTheSameFileDecodesNothing) {
  ASSERT_TRUE(compose_background_picture({sky, 320, 200, 1000}, {}, kPage));
  const auto decoded = background_sources_decoded();
  const auto again = compose_background_picture({dir.path() / "sky.png", 64, 30, 1000}, {}, kPage);
  ASSERT_TRUE(again);
  EXPECT_EQ(again->width, 64u);
  EXPECT_EQ(background_sources_decoded(), decoded);
  EXPECT_FALSE(compose_background_picture({dir.path() / "missing.png", 64, 30, 1000}, {}, kPage));
}

TEST_F(Background, TraceLineForEveryRequest) {
  const auto log = dir.path() / "scroll.log";
  ::setenv("TARVIK_SCROLL_LOG", log.c_str(), 1);
  compose_background_picture({sky, 1920, 1088, 1000}, {}, kPage);
  compose_background_picture({dir.path() / "", 4, 4, 1000}, {}, kPage);
  ::unsetenv("TARVIK_SCROLL_LOG");
  std::stringstream text;
  text << std::ifstream(log).rdbuf();
  EXPECT_EQ(text.str(), "compose 1920x1088 sky.png\ncompose 4x4 \n");
}

}  // namespace
}  // namespace tarvik::app
