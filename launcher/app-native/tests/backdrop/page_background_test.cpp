// The layer behind the pages: which picture each page shows, at what height, with the sky
// on Home, and the cross-fade between two Home banners.
#include "backdrop/page_background.h"

#include <chrono>
#include <fstream>

#include <gtest/gtest.h>

#include "app/app.h"
#include "app_test_support.h"
#include "icons/pictures_cache.h"
#include "motion/motion.h"
#include "pictures/picture_cache.h"
#include "pictures/qimage_pixels.h"
#include "tarvik/testing/temp_dir.h"

#include <QImage>

namespace tarvik::app {
namespace {

namespace fs = std::filesystem;
using namespace std::chrono_literals;

void touch(const fs::path& p) {
  fs::create_directories(p.parent_path());
  std::ofstream(p) << "picture";
}

// A real picture of one colour, stored as JPEG.
void paint(const fs::path& p, QColor colour) {
  fs::create_directories(p.parent_path());
  QImage image(64, 40, QImage::Format_ARGB32);
  image.fill(colour);
  std::ofstream(p, std::ios::binary) << encode_picture(image, "JPEG");
}

// Tiles of a decoded picture are named by their colour, plain pictures by their file.
std::string name_of(const ui::Image& image) {
  if (image.source == ui::Image::Source::Path) return fs::path(*image.path).filename().string();
  std::uint64_t red = 0, blue = 0;
  for (std::size_t i = 0; i + 3 < image.rgba->size(); i += 4) red += (*image.rgba)[i], blue += (*image.rgba)[i + 2];
  if (2 * red > 3 * blue) return "red";
  if (2 * blue > 3 * red) return "blue";
  return "";  // covered by the page colour
}

class PageBackgroundTest : public test::WidgetTest {
 protected:
  PageBackgroundTest() {
    reset_file_exists_cache();
    reset_recent_pictures();
    hold_picture_thread(true);
    touch(tmp / "assets" / "art" / "java.jpg");
    touch(tmp / "assets" / "art" / "trails-tales.jpg");  // 1.20
    touch(tmp / "data" / "banners" / "p2.jpg");
    assets.assets = tmp / "assets";
    cells.assets = &assets;
    cells.user_data = tmp / "data";
    cells.shown_page = kHomePageNumber;
    cells.sky_hour_override = 12.f;
    app.settings = Json{{"ui", Json::object()}};
  }
  ~PageBackgroundTest() override {
    while (run_pending_picture_job()) {
    }
    hold_picture_thread(false);
    reset_recent_pictures();
    reset_file_exists_cache();
  }
  void add(std::string id, std::string version) {
    app.profiles.push_back(ProfileEntry{id, id, version, "", Json(), 0, 0});
    app.profiles_loaded = true;
  }
  // The pictures drawn (file name, top, height, opacity), under the sky's dots.
  struct Drawn {
    std::string file;
    float height;
    float opacity;
  };
  std::vector<Drawn> pictures(std::optional<std::uint8_t> page) {
    h.view(page_background(app, cells, page, 1.f, h.clock()));
    std::vector<Drawn> out;
    for (const auto& d : h.draw().all<ui::draw::DrawImage>()) {
      if (d.image.source == ui::Image::Source::Rgba && d.image.width < 64) continue;  // the sky's dots
      const std::string name = name_of(d.image);
      if (name.empty()) continue;
      if (!out.empty() && out.back().file == name && out.back().opacity == d.style.opacity) continue;
      out.push_back({name, d.bounds.height, d.style.opacity});
    }
    return out;
  }
  std::size_t tints() {
    std::size_t n = 0;
    for (const auto& q : h.display_list().all<ui::draw::FillQuad>()) {
      if (const auto* g = std::get_if<ui::LinearGradient>(&q.background); g && g->stops.size() == 3 && g->stops[1].offset == 0.6f)
        ++n;
    }
    return n;
  }
  std::size_t dots() {
    std::size_t n = 0;
    for (const auto& d : h.display_list().all<ui::draw::DrawImage>()) n += d.image.source == ui::Image::Source::Rgba;
    return n;
  }

  testing::TempDir tmp;
  AssetPictures assets;
  PageBackdrop cells;
  App app;
};

TEST_F(PageBackgroundTest, WithoutProfilesTheDefaultArtOnceLoaded) {
  cells.sky_hour_override = 23.f;
  EXPECT_TRUE(pictures(std::nullopt).empty()) << "before the list has loaded";
  app.profiles_loaded = true;
  const auto shown = pictures(std::nullopt);
  ASSERT_EQ(shown.size(), 1u);
  EXPECT_EQ(shown[0].file, "java.jpg");
  EXPECT_EQ(shown[0].height, 600.f);
  EXPECT_EQ(dots(), 0u) << "no sky";
  EXPECT_TRUE(pictures(std::uint8_t{2}).empty()) << "another page without a profile";
}

TEST_F(PageBackgroundTest, BannersOfTheProfilePageAndArtOfOtherPages) {
  add("p1", "1.20.1");
  app.profile_page = ProfilePage{};
  app.profile_page->profile_id = "p2";
  app.profile_page->game_version = "1.8";  // no art for it
  app.settings["ui"]["banner.p2"] = "u:p2";
  struct Case {
    std::uint8_t page;
    std::string file;
    float height;
  } cases[] = {{kProfilePageNumber, "p2.jpg", 300}, {2, "trails-tales.jpg", 380}};
  for (const auto& c : cases) {
    const auto shown = pictures(c.page);
    ASSERT_EQ(shown.size(), 1u) << int(c.page);
    EXPECT_EQ(shown[0].file, c.file);
    EXPECT_EQ(shown[0].height, c.height);
  }
  app.settings["ui"].erase("banner.p2");
  reset_file_exists_cache();
  const auto art = pictures(kProfilePageNumber);
  ASSERT_EQ(art.size(), 1u) << "a profile without a banner: its version's art, 380 high";
  EXPECT_EQ(art[0].file, "trails-tales.jpg");
  EXPECT_EQ(art[0].height, 380.f);

  app.profiles[0].game_version = "1.9";  // its art file is missing
  EXPECT_TRUE(pictures(std::uint8_t{2}).empty());
}

TEST_F(PageBackgroundTest, HomeShowsTheOwnPictureOrTheBannerUnderTheSky) {
  set_motion_mode("off");
  add("p1", "1.20.1");
  touch(tmp / "own.jpg");
  app.settings["ui"]["background"] = "own";
  app.settings["ui"]["backgroundFile"] = (tmp / "own.jpg").string();
  cells.sky_hour_override = 5.25f;
  auto shown = pictures(kHomePageNumber);
  ASSERT_EQ(shown.size(), 1u);
  EXPECT_EQ(shown[0].file, "own.jpg");
  EXPECT_EQ(shown[0].height, 600.f);
  EXPECT_EQ(tints(), 1u);

  app.settings["ui"]["backgroundFile"] = (tmp / "gone.jpg").string();
  shown = pictures(std::nullopt);
  ASSERT_EQ(shown.size(), 1u);
  EXPECT_EQ(shown[0].file, "trails-tales.jpg");
  EXPECT_EQ(tints(), 1u);
  cells.sky_hour_override = 12.f;
  pictures(std::nullopt);
  EXPECT_EQ(tints(), 0u) << "by day only the canvas";
  EXPECT_EQ(dots(), 0u);
  cells.sky_hour_override = 23.f;
  pictures(std::nullopt);
  EXPECT_GT(dots(), 20u) << "stars at night";
  app.settings["ui"]["sky"] = "false";
  cells.sky_hour_override = 23.f;
  pictures(std::nullopt);
  EXPECT_EQ(tints(), 0u);
  EXPECT_EQ(dots(), 0u) << "no stars with the sky off";
}

TEST_F(PageBackgroundTest, TwoSwitchesFadeFromTheBannerShownLast) {
  set_motion_mode("on");
  cells.shown_page = std::nullopt;
  paint(tmp / "data" / "banners" / "p2.jpg", QColor(220, 30, 30));
  paint(tmp / "data" / "banners" / "p3.jpg", QColor(30, 30, 220));
  add("p1", "1.20.1");
  add("p2", "1.8");
  add("p3", "1.8");
  app.settings["ui"]["banner.p2"] = "u:p2";
  app.settings["ui"]["banner.p3"] = "u:p3";
  ASSERT_EQ(pictures(std::nullopt).size(), 1u);
  app.selected_profile = 1;
  advance_ms(100);
  auto shown = pictures(std::nullopt);
  ASSERT_EQ(shown.size(), 2u);
  EXPECT_EQ(shown[0].file, "trails-tales.jpg");
  EXPECT_EQ(shown[1].file, "red");
  EXPECT_FLOAT_EQ(shown[1].opacity, 0.f);
  advance_ms(160);
  shown = pictures(std::nullopt);
  EXPECT_NEAR(shown[1].opacity, ease_out_cubic(0.5f), 1e-4);
  app.selected_profile = 2;
  shown = pictures(std::nullopt);
  ASSERT_EQ(shown.size(), 2u) << "the fade starts again from the banner shown last";
  EXPECT_EQ(shown[0].file, "red");
  EXPECT_EQ(shown[1].file, "blue");
  EXPECT_FLOAT_EQ(shown[1].opacity, 0.f);
  advance_ms(320);
  shown = pictures(std::nullopt);
  ASSERT_EQ(shown.size(), 1u);
  EXPECT_EQ(shown[0].file, "blue");
  ASSERT_TRUE(cells.shown_background) << "the picture drawn whole is published";
  EXPECT_EQ(fs::path(*cells.shown_background->source.path).filename(), "p3.jpg");
  page_background(app, cells, std::uint8_t{2}, 1.f, h.clock());
  EXPECT_TRUE(cells.shown_background) << "another page's background leaves it";
  page_background(app, cells, std::nullopt, 1.f, h.clock());
  EXPECT_FALSE(cells.shown_background) << "building the shown page's background empties it";

  set_motion_mode("off");
  app.selected_profile = 0;
  shown = pictures(std::nullopt);
  ASSERT_EQ(shown.size(), 1u) << "without motion the banner is replaced at once";
  EXPECT_EQ(shown[0].file, "trails-tales.jpg");
}

}  // namespace
}  // namespace tarvik::app
