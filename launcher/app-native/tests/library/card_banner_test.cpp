// The picture across a profile card's top: the plain block until a worker has rendered the
// profile's own banner at the banner's pixels, then the picture under the fade into the card.
#include "library/card_banner.h"

#include "app_test_support.h"
#include "pictures/banners.h"
#include "pictures/picture_cache.h"
#include "pictures/picture_test_support.h"
#include "tarvik/testing/temp_dir.h"

namespace tarvik::app::test {
namespace {

constexpr const char* kId = "0f8fad5b-d9cb-469f-a165-70867728950e";

class CardBannerTest : public WidgetTest {
 protected:
  CardBannerTest() {
    reset_fitted_pictures();
    h.resize(ui::Size{300, 168});
    entry.id = kId;
    entry.game_version = "1.21.1";
  }
  ~CardBannerTest() override {
    hold_picture_workers(false);
    reset_fitted_pictures();
  }
  void own_banner() {
    std::filesystem::create_directories(dir.path() / "banners");
    write_file(dir.path() / "banners" / (std::string(kId) + ".jpg"), solid_picture(64, 32, Qt::red, "JPEG"));
    app.settings["ui"]["banner." + std::string(kId)] = "u:own";
  }
  const ui::DisplayList& draw() {
    h.view(card_banner(app, entry, dir.path(), 1.f));
    return h.draw();
  }

  testing::TempDir dir;
  App app;
  ProfileEntry entry;
};

ui::Color background_colour(const ui::draw::FillQuad& q) { return std::get<ui::Color>(q.background); }

TEST_F(CardBannerTest, PlainBlockUntilThePictureIsRenderedThenThePictureUnderTheFade) {
  struct Case {
    const char* what;
    bool workers_done;
    std::size_t images;
  } cases[] = {
      {"worker held", false, 0},
      {"rendered", true, 1},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    reset_fitted_pictures();
    app.settings = Json::object();
    own_banner();
    hold_picture_workers(!c.workers_done);
    draw();
    if (c.workers_done) {
      wait_for_picture_workers();
      draw();
    }
    const auto& list = h.display_list();
    const auto quads = list.all<ui::draw::FillQuad>();
    ASSERT_EQ(quads.size(), 2u);
    EXPECT_EQ(background_colour(quads[0]), ui::Color::hex(0x262630)) << "the plain block underneath";
    EXPECT_EQ(quads[0].quad.bounds, (ui::Rectangle{0, 0, 300, 168}));
    const auto images = list.all<ui::draw::DrawImage>();
    ASSERT_EQ(images.size(), c.images);
    if (!images.empty()) {
      EXPECT_EQ(images[0].bounds, (ui::Rectangle{0, 0, 300, 168}));
      EXPECT_EQ(std::pair(images[0].image.width, images[0].image.height), std::pair(300, 168))
          << "rendered at the banner's pixels";
      // Drawn over the block and under the fade.
      std::vector<std::size_t> kinds;
      for (const auto& command : list.commands())
        if (std::holds_alternative<ui::draw::FillQuad>(command) || std::holds_alternative<ui::draw::DrawImage>(command))
          kinds.push_back(command.index());
      const std::size_t quad = ui::draw::Command(ui::draw::FillQuad{}).index();
      const std::size_t image = ui::draw::Command(ui::draw::DrawImage{}).index();
      EXPECT_EQ(kinds, (std::vector<std::size_t>{quad, image, quad}));
    }
  }
}

TEST_F(CardBannerTest, FadeRunsFromTheCardColourAtTheBottomToClearPastHalfWay) {
  for (const bool light : {false, true}) {
    store_light_mode(light);
    const auto quads = draw().all<ui::draw::FillQuad>();
    ASSERT_EQ(quads.size(), 2u);
    const auto* fade = std::get_if<ui::LinearGradient>(&quads[1].background);
    ASSERT_TRUE(fade);
    EXPECT_EQ(fade->angle, 0.f);
    ASSERT_EQ(fade->stops.size(), 2u);
    EXPECT_EQ(fade->stops[0].offset, 0.f);
    EXPECT_EQ(fade->stops[0].color, ui::Color::hex(light ? 0xFFFFFF : 0x16161C));
    EXPECT_EQ(fade->stops[1].offset, 0.55f);
    EXPECT_EQ(fade->stops[1].color.a, 0.f);
    EXPECT_EQ(background_colour(quads[0]), ui::Color::hex(light ? 0xE6EAE3 : 0x262630));
  }
}

TEST_F(CardBannerTest, OnlyTheTopCornersAreRoundedByTheCornersFactor) {
  own_banner();
  const auto source = picture_for_path(dir.path() / "banners" / (std::string(kId) + ".jpg"));
  for (const float corners : {1.f, 0.5f}) {
    SCOPED_TRACE(corners);
    hold_picture_workers(true);
    h.view(card_banner(app, entry, dir.path(), corners));
    h.draw();
    const float r = 16 * corners;
    EXPECT_EQ(queued_picture_jobs(), 1u) << "rendered off the window thread";
    hold_picture_workers(false);
    wait_for_picture_workers();
    EXPECT_TRUE(fitted_picture_cached(fitted_picture_key(source, 300, 168, {r, r, 0.f, 0.f}, false)));
  }
}

}  // namespace
}  // namespace tarvik::app::test
