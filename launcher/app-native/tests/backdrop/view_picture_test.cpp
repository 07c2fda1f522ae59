// Backdrop pictures: the decoded size, the first decode on the drawing thread, interim
// pictures while the art thread decodes, the four-entry list and the publication.
#include "backdrop/view_picture.h"

#include <fstream>

#include <QImage>

#include <gtest/gtest.h>

#include "app_test_support.h"
#include "pictures/picture_cache.h"
#include "pictures/qimage_pixels.h"
#include "tarvik/testing/temp_dir.h"

namespace tarvik::app {
namespace {

namespace fs = std::filesystem;

const std::vector<Fade> kScrims{{0, {{0, 1.f}, {1, 0.f}}}};
const std::vector<Fade> kOtherScrims{{0, {{0, 1.f}, {1, 0.f}}}};

class ViewPictureTest : public test::WidgetTest {
 protected:
  ViewPictureTest() {
    hold_picture_thread(true);
    while (run_pending_picture_job()) {
    }
    reset_recent_pictures();
    QImage image(64, 40, QImage::Format_ARGB32);
    image.fill(QColor(40, 160, 90));
    std::ofstream(tmp / "sky.png", std::ios::binary) << encode_picture(image);
    request.source = ui::Image::from_path((tmp / "sky.png").string());
    request.scrims = &kScrims;
    request.page = request.current_page = 0;
    request.shown = &shown;
  }
  ~ViewPictureTest() override {
    while (run_pending_picture_job()) {
    }
    reset_recent_pictures();
    hold_picture_thread(false);
  }
  // The tiles drawn: their filter, or a plain picture drawn from the file.
  struct Drawn {
    std::size_t tiles = 0;
    bool plain = false;
    ui::FilterMethod filter = ui::FilterMethod::Linear;
  };
  Drawn draw(float w, float hgt) {
    h.view(view_picture(request, w, hgt));
    Drawn d;
    for (const auto& i : h.draw().all<ui::draw::DrawImage>()) {
      if (i.image.source == ui::Image::Source::Path) d.plain = true;
      else ++d.tiles, d.filter = i.style.filter;
    }
    return d;
  }
  std::uint64_t decodes() { return backdrop_compositions() - start; }

  testing::TempDir tmp;
  BackdropRequest request;
  std::optional<ShownBackground> shown;
  std::uint64_t start = backdrop_compositions();
};

TEST_F(ViewPictureTest, SizesAskedForAnArea) {
  struct Case {
    float w, h;
    bool parallax;
    std::optional<float> fixed;
    std::uint32_t out_w, out_h;
    float inset;
  } cases[] = {{0, 0, false, {}, 32, 32, 0},           {1000.4f, 600.6f, false, {}, 1024, 608, 0},
               {1000.4f, 600.6f, true, {}, 1056, 640, 16}, {1000, 600, true, 300.f, 1024, 320, 0},
               {-5, 8192, false, {}, 32, 8192, 0},      {8193, 10, false, {}, 8224, 32, 0}};
  for (const auto& c : cases) {
    request.parallax = c.parallax;
    request.fixed_height = c.fixed;
    const auto s = backdrop_size(request, c.w, c.h);
    EXPECT_EQ(s.width, c.out_w) << c.w;
    EXPECT_EQ(s.height, c.out_h) << c.h;
    EXPECT_EQ(s.inset, c.inset);
  }
}

TEST_F(ViewPictureTest, LargestSideDecodedAndBeyondItThePlainPicture) {
  request.fixed_height = 20.f;
  EXPECT_GT(draw(8192, 20).tiles, 0u);
  EXPECT_EQ(decodes(), 1u);
  const auto big = draw(8193, 20);
  EXPECT_TRUE(big.plain);
  EXPECT_EQ(big.tiles, 0u);
  EXPECT_EQ(decodes(), 1u);
  request.source = ui::Image::from_rgba(2, 2, std::vector<std::uint8_t>(16, 255));
  draw(100, 100);
  const auto drawn = h.display_list().all<ui::draw::DrawImage>();
  ASSERT_EQ(drawn.size(), 1u) << "only files are tiled";
  EXPECT_EQ(drawn[0].image, request.source);
}

TEST_F(ViewPictureTest, ResizeShowsTheHeldPictureWhileTheArtThreadDecodes) {
  const auto first = draw(300, 200);
  EXPECT_EQ(decodes(), 1u) << "a first sight is decoded at once";
  EXPECT_EQ(first.filter, ui::FilterMethod::Nearest);
  EXPECT_FALSE(picture_job_pending());

  const auto interim = draw(500, 300);
  EXPECT_EQ(decodes(), 1u);
  EXPECT_EQ(interim.filter, ui::FilterMethod::Linear) << "stretched";
  EXPECT_TRUE(picture_job_pending());
  draw(500, 300);
  ASSERT_TRUE(run_pending_picture_job());
  EXPECT_FALSE(run_pending_picture_job()) << "the same request posted one job";
  EXPECT_EQ(decodes(), 2u);
  EXPECT_EQ(draw(500, 300).filter, ui::FilterMethod::Nearest);
  EXPECT_EQ(draw(300, 200).filter, ui::FilterMethod::Nearest);
  EXPECT_EQ(decodes(), 2u) << "back to the first size decodes nothing";

  // Three sizes while the thread is busy: only the last waits.
  draw(600, 300);
  draw(700, 300);
  draw(800, 300);
  ASSERT_TRUE(run_pending_picture_job());
  EXPECT_FALSE(picture_job_pending());
  EXPECT_EQ(decodes(), 3u);
  EXPECT_EQ(draw(800, 300).filter, ui::FilterMethod::Nearest);
}

TEST_F(ViewPictureTest, AFifthStoreDropsTheOldest) {
  draw(100, 100);
  for (float w : {200.f, 300.f, 400.f, 500.f}) {
    draw(w, 100);
    ASSERT_TRUE(run_pending_picture_job());
  }
  EXPECT_EQ(recent_pictures().size(), 4u);
  EXPECT_EQ(draw(100, 100).filter, ui::FilterMethod::Linear) << "the first one left the list";
}

TEST_F(ViewPictureTest, OnlyTheSameLookServesAsInterim) {
  draw(300, 200);
  const auto before = decodes();
  std::vector<std::function<void()>> changes = {
      [&] { request.strength = 0.5f; },
      [&] { request.scrims = &kOtherScrims; },
      [&] { store_light_mode(true); },
  };
  for (auto& change : changes) {
    change();
    const auto d = draw(500, 300);
    EXPECT_EQ(d.filter, ui::FilterMethod::Nearest);
    EXPECT_FALSE(picture_job_pending());
  }
  EXPECT_EQ(decodes(), before + 3);
  store_light_mode(false);
}

TEST_F(ViewPictureTest, PublishedOnlyForTheShownPageAtFullOpacity) {
  request.parallax = true;
  request.lean_x = 4;
  request.lean_y = -2;
  draw(1000.4f, 600.6f);
  ASSERT_TRUE(shown);
  EXPECT_EQ(shown->source, request.source);
  EXPECT_EQ(shown->width, 1056.f);
  EXPECT_EQ(shown->height, 640.f);
  EXPECT_EQ(shown->x, -12.f);
  EXPECT_EQ(shown->y, -18.f);
  const auto tiles = h.display_list().all<ui::draw::DrawImage>();
  ASSERT_FALSE(tiles.empty());
  // The first tile, drawn leaning (16 to spare on every side), ends 256 - 12 and 256 - 18
  // pixels into the window.
  const auto& commands = h.display_list().commands();
  const auto at = std::find_if(commands.begin(), commands.end(),
                               [](const auto& c) { return std::holds_alternative<ui::draw::DrawImage>(c); });
  ASSERT_NE(at, commands.end());
  const auto e = h.display_list().extents()[static_cast<std::size_t>(at - commands.begin())];
  EXPECT_NEAR(e.x + e.width, 244.f, 1.f);
  EXPECT_NEAR(e.y + e.height, 238.f, 1.f);

  const ui::Image first = request.source;
  request.source = ui::Image::from_path((tmp / "sky.png").string());
  std::vector<std::function<void()>> changes = {
      [&] { request.fixed_height = 300.f; },
      [&] { request.opacity = 0.99f; },
      [&] { request.page = 3; },
  };
  for (auto& change : changes) {
    BackdropRequest saved = request;
    change();
    draw(400, 300);
    EXPECT_EQ(shown->source, first);
    request = saved;
  }
}

}  // namespace
}  // namespace tarvik::app
