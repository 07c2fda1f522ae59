// Row pictures: the framed tile and its globe, and the blurred card backdrop with its cache.
#include "backdrop/backdrop_card.h"

#include <gtest/gtest.h>

#include "app_test_support.h"
#include "tarvik/ui/widgets/text.h"

namespace tarvik::app {
namespace {

ui::Image rgba(int w, int h, std::array<std::uint8_t, 4> colour) {
  std::vector<std::uint8_t> px;
  for (int i = 0; i < w * h; ++i) px.insert(px.end(), colour.begin(), colour.end());
  return ui::Image::from_rgba(w, h, std::move(px));
}

class BackdropCardTest : public test::WidgetTest {
 protected:
  BackdropCardTest() { reset_card_backdrops(); }
  ~BackdropCardTest() override { reset_card_backdrops(); }
  // The RGBA pictures the card draws (its backdrop).
  std::size_t backdrops_drawn(std::optional<ui::Image> picture) {
    h.view(backdrop_card(std::move(picture), ui::text("Row"), 72));
    h.draw();
    return card_backdrops_cached();
  }
};

TEST_F(BackdropCardTest, APictureTooNarrowGivesThePlainCardOnce) {
  const ui::Image thin = rgba(1, 100, {200, 0, 0, 255});
  const auto made = card_backdrops_made();
  EXPECT_EQ(backdrops_drawn(thin), 1u) << "remembered as failed";
  EXPECT_EQ(backdrops_drawn(thin), 1u);
  EXPECT_EQ(card_backdrops_made(), made) << "not tried again";
  EXPECT_FALSE(make_card_backdrop(thin));
  EXPECT_FALSE(make_card_backdrop(ui::Image::from_path("/nonexistent/picture.png")));
  ui::Image short_buffer = rgba(4, 4, {1, 2, 3, 255});
  short_buffer.width = 40;
  EXPECT_FALSE(make_card_backdrop(short_buffer)) << "pixels that do not fit their buffer";
}

TEST_F(BackdropCardTest, PixelsOfTheBackdrop) {
  auto clear = make_card_backdrop(rgba(30, 20, {250, 10, 10, 0}));
  ASSERT_TRUE(clear);
  EXPECT_EQ(clear->width, 160);
  EXPECT_EQ(clear->height, 60);
  for (std::size_t i = 0; i < clear->rgba->size(); i += 4) {
    ASSERT_EQ((std::array<std::uint8_t, 4>{(*clear->rgba)[i], (*clear->rgba)[i + 1], (*clear->rgba)[i + 2],
                                           (*clear->rgba)[i + 3]}),
              (std::array<std::uint8_t, 4>{24, 24, 24, 255}));
  }
  // 160 x 60, light on the left and dark on the right: no crop, so the blur mirrors.
  std::vector<std::uint8_t> halves;
  for (int y = 0; y < 60; ++y)
    for (int x = 0; x < 160; ++x) {
      const std::uint8_t v = x < 80 ? 220 : 20;
      halves.insert(halves.end(), {v, v, v, 255});
    }
  const auto out = card_backdrop_pixels(halves, 160, 60);
  for (int x = 0; x < 160; x += 7) {
    EXPECT_NEAR(out[(30 * 160 + x) * 4] + out[(30 * 160 + 159 - x) * 4], 240, 1) << x;
  }
  EXPECT_GT(out[(30 * 160 + 5) * 4], 200);
  // Saturation around the luma 130 of (200, 100, 100).
  const auto flat = make_card_backdrop(rgba(320, 120, {200, 100, 100, 255}));
  ASSERT_TRUE(flat);
  EXPECT_EQ((*flat->rgba)[0], 225);
  EXPECT_EQ((*flat->rgba)[1], 90);
  EXPECT_EQ((*flat->rgba)[2], 90);
}

TEST_F(BackdropCardTest, AStorePastTheLimitEmptiesTheCacheFirst) {
  std::vector<ui::Image> pictures;
  for (std::size_t i = 0; i <= kCardBackdropLimit; ++i) pictures.push_back(rgba(1, 2, {1, 2, 3, 255}));
  for (const auto& p : pictures) backdrops_drawn(p);
  EXPECT_EQ(card_backdrops_cached(), kCardBackdropLimit + 1);
  EXPECT_EQ(backdrops_drawn(rgba(1, 2, {1, 2, 3, 255})), 1u);
}

TEST_F(BackdropCardTest, TilesWithAndWithoutAPicture) {
  h.view(picture_tile(std::nullopt, 44));
  const auto globe = h.draw().all<ui::draw::DrawSvg>();
  ASSERT_EQ(globe.size(), 1u);
  EXPECT_FLOAT_EQ(globe[0].bounds.width, 0.45f * 44);
  EXPECT_FLOAT_EQ(globe[0].bounds.x + globe[0].bounds.width / 2, 22.f);
  EXPECT_FLOAT_EQ(globe[0].bounds.y + globe[0].bounds.height / 2, 22.f);

  h.view(picture_tile(rgba(8, 8, {9, 9, 9, 255}), 48));
  const auto& tile = h.layout();
  EXPECT_EQ(tile.bounds().width, 48.f);
  ASSERT_FALSE(tile.children.empty());
  EXPECT_EQ(tile.children[0].bounds(), (ui::Rectangle{1, 1, 46, 46}));
}

}  // namespace
}  // namespace tarvik::app
