#include "pictures/picture_cache.h"

#include <gtest/gtest.h>

#include "pictures/background.h"
#include "pictures/picture_downloads.h"
#include "picture_test_support.h"
#include "tarvik/clock.h"
#include "tarvik/testing/temp_dir.h"
#include "tarvik/ui/testing/harness.h"
#include "tarvik/ui/widgets/layout_widgets.h"
#include "widgets/fitted_picture.h"

namespace tarvik::app {
namespace {

using namespace std::chrono_literals;
using State = FittedPicture::State;

TEST(FileExistsCached, KeepsAnAnswerFiveSecondsAndEmptiesPastFiveHundredTwelvePaths) {
  FakeClock clock;
  ScopedDefaultClock use(clock);
  reset_file_exists_cache();
  testing::TempDir dir;
  const auto file = dir.path() / "late.jpg";
  EXPECT_FALSE(file_exists_cached(file));
  clock.advance(2s);
  test::write_file(file, "x");
  EXPECT_FALSE(file_exists_cached(file));
  clock.advance(2999ms);
  EXPECT_FALSE(file_exists_cached(file));
  clock.advance(1ms);
  EXPECT_TRUE(file_exists_cached(file));
  // Repeated separators name the same path.
  EXPECT_TRUE(file_exists_cached(dir.path().string() + "//late.jpg"));

  reset_file_exists_cache();
  for (int i = 0; i < 513; ++i) file_exists_cached(dir.path() / std::to_string(i));
  EXPECT_EQ(file_exists_cache_size(), 513u);
  file_exists_cached(dir.path() / "514th");
  EXPECT_EQ(file_exists_cache_size(), 1u);
}

TEST(FittedPictureKey, RadiiInWholeHundredthsSaturated) {
  const auto img = ui::Image::from_rgba(1, 1, {0, 0, 0, 255});
  const struct {
    float radius;
    std::uint32_t key;
  } cases[] = {{4.004f, 400}, {4.009f, 400}, {-3.f, 0}, {std::nanf(""), 0}, {1e30f, 4294967295u}};
  for (const auto& c : cases)
    EXPECT_EQ(fitted_picture_key(img, 1, 1, {c.radius, 0, 0, 0}, false).radii[0], c.key) << c.radius;
}

TEST(FittedPictureCacheBudget, LeastRecentlyUsedGoFirstButTheLastEntryStays) {
  FittedPictureCache cache;
  const auto key = [](std::uint64_t id) {
    FittedPictureKey k;
    k.source = id;
    k.width = k.height = 1;
    return k;
  };
  cache.store(key(1), std::nullopt, 64ull << 20);
  cache.store(key(2), std::nullopt, 32ull << 20);  // exactly the budget: both stay
  EXPECT_EQ(cache.size(), 2u);
  ASSERT_NE(cache.find(key(1)), nullptr);  // 1 is now the more recent
  cache.store(key(3), std::nullopt, 1);
  EXPECT_TRUE(cache.contains(key(1)));
  EXPECT_FALSE(cache.contains(key(2)));
  EXPECT_TRUE(cache.contains(key(3)));

  FittedPictureCache single;
  single.store(key(9), std::nullopt, 200ull << 20);
  EXPECT_TRUE(single.contains(key(9)));
  single.store(key(10), std::nullopt, 1);
  EXPECT_FALSE(single.contains(key(9)));
  EXPECT_TRUE(single.contains(key(10)));
}

std::uint8_t alpha_at(const ui::Image& img, int x, int y) {
  return (*img.rgba)[(static_cast<std::size_t>(y) * img.width + x) * 4 + 3];
}

TEST(RenderFittedPicture, CoversCutsTheCentreAndRoundsTheCorners) {
  // A 40 x 20 picture, left half red and right half blue, into 20 x 20: the centre cut
  // shows both halves.
  QImage src(40, 20, QImage::Format_RGBA8888);
  src.fill(Qt::red);
  for (int y = 0; y < 20; ++y)
    for (int x = 20; x < 40; ++x) src.setPixelColor(x, y, Qt::blue);
  auto out = render_fitted_picture(ui::Image::from_bytes(test::encode(src)), 20, 20, {50, 50, 50, 50}, false);
  ASSERT_TRUE(out);
  ASSERT_EQ(out->width, 20);
  ASSERT_EQ(out->height, 20);
  const auto& px = *out->rgba;
  EXPECT_GT(px[(10 * 20 + 2) * 4 + 0], 200);   // left: red
  EXPECT_GT(px[(10 * 20 + 17) * 4 + 2], 200);  // right: blue
  // A radius over half the side gives a circle: corners clear, centre whole.
  EXPECT_EQ(alpha_at(*out, 0, 0), 0);
  EXPECT_EQ(alpha_at(*out, 19, 19), 0);
  EXPECT_EQ(alpha_at(*out, 19, 0), 0);
  EXPECT_EQ(alpha_at(*out, 0, 19), 0);
  EXPECT_EQ(alpha_at(*out, 10, 10), 255);
  EXPECT_GT(alpha_at(*out, 0, 10), 200);  // the edge midpoint is on the circle
}

// A sliver of a source covering a large square would need a scaled copy billions of pixels
// long; the centre part is cut first, so the work stays at the target's size.
TEST(RenderFittedPicture, ExtremeProportionsStayAtTheTargetSize) {
  const auto sliver = ui::Image::from_bytes(test::solid_picture(1, 60000, Qt::blue));
  const auto out = render_fitted_picture(sliver, 4096, 4096, {}, false);
  ASSERT_TRUE(out);
  EXPECT_EQ(out->width, 4096);
  EXPECT_EQ((*out->rgba)[(2048u * 4096 + 2048) * 4 + 2], 255);
  testing::TempDir dir;
  test::write_file(dir.path() / "sliver.png", test::solid_picture(60000, 1, Qt::blue));
  const float colour[3] = {0, 0, 0};
  const auto composed = compose_background_picture({dir.path() / "sliver.png", 1920, 1080, 1000}, {}, colour);
  ASSERT_TRUE(composed);
  EXPECT_EQ(composed->tiles.size(), 5u);
}

TEST(RenderFittedPicture, SharpKeepsHardPixelEdgesSmoothBlends) {
  const auto head = ui::Image::from_bytes(test::encode(test::checkers(64, 64, 8)));
  const auto count_grey = [](const ui::Image& img) {
    int grey = 0;
    for (std::size_t i = 0; i < img.rgba->size(); i += 4) grey += (*img.rgba)[i] > 10 && (*img.rgba)[i] < 245;
    return grey;
  };
  auto sharp = render_fitted_picture(head, 32, 32, {0, 0, 0, 0}, true);
  auto smooth = render_fitted_picture(head, 20, 20, {0, 0, 0, 0}, false);
  ASSERT_TRUE(sharp && smooth);
  EXPECT_EQ(count_grey(*sharp), 0);
  EXPECT_GT(count_grey(*smooth), 0);
}

// The decoder's cap is behind every picture path: a small file announcing 100,000 x
// 100,000 pixels is refused without decoding.
TEST(PictureDecoderCap, HugeHeaderRefusedByEveryPath) {
  testing::TempDir dir;
  const auto path = dir.path() / "huge.png";
  test::write_file(path, test::huge_png_header());
  EXPECT_FALSE(render_fitted_picture(ui::Image::from_path(path.string()), 10, 10, {}, false));
  EXPECT_FALSE(decode_picture_within(test::huge_png_header(), 1280));
  const float colour[3] = {0, 0, 0};
  EXPECT_FALSE(compose_background_picture(BackgroundRequest{path, 64, 64, 1000}, {}, colour));
}

class FittedPictures : public ::testing::Test {
 protected:
  void SetUp() override { reset_fitted_pictures(); }
  void TearDown() override {
    hold_picture_workers(false);
    reset_fitted_pictures();
  }
};

TEST_F(FittedPictures, OneJobPerKeyThenReadyAndFailuresStayUnavailable) {
  const auto good = ui::Image::from_bytes(test::solid_picture(8, 8, Qt::green));
  const auto bad = ui::Image::from_bytes("not a picture");
  EXPECT_EQ(request_fitted_picture(good, 4097, 1, {}, false).state, State::Unavailable);
  EXPECT_EQ(request_fitted_picture(good, 0, 1, {}, false).state, State::Unavailable);
  hold_picture_workers(true);
  EXPECT_EQ(request_fitted_picture(good, 4096, 1, {}, false).state, State::Pending);
  EXPECT_EQ(request_fitted_picture(good, 4096, 1, {}, false).state, State::Pending);
  EXPECT_EQ(request_fitted_picture(bad, 4, 4, {}, false).state, State::Pending);
  EXPECT_EQ(queued_picture_jobs(), 2u);
  EXPECT_LE(picture_worker_count(), kMaxPictureWorkers);
  hold_picture_workers(false);
  wait_for_picture_workers();
  auto ready = request_fitted_picture(good, 4096, 1, {}, false);
  ASSERT_EQ(ready.state, State::Ready);
  EXPECT_EQ(ready.picture->width, 4096);
  EXPECT_EQ(request_fitted_picture(bad, 4, 4, {}, false).state, State::Unavailable);
  EXPECT_EQ(queued_picture_jobs(), 0u);
}

TEST_F(FittedPictures, NoMoreThanThreeWorkers) {
  hold_picture_workers(true);
  for (int i = 0; i < 8; ++i) request_fitted_picture(ui::Image::from_bytes("x"), 2, 2, {}, false);
  EXPECT_EQ(queued_picture_jobs(), 8u);
  EXPECT_LE(picture_worker_count(), kMaxPictureWorkers);
}

TEST_F(FittedPictures, ElementAsksForWholePixelsAndShowsThePictureAfterTheWorker) {
  const struct {
    float w, h;
    std::uint32_t pw, ph;
  } sizes[] = {{99.5f, 40.2f, 100, 40}, {0.3f, 0.3f, 1, 1}, {2.5f, 7.49f, 3, 7}};
  for (const auto& s : sizes) {
    const auto [pw, ph] = fitted_pixel_size(s.w, s.h);
    EXPECT_EQ(pw, s.pw);
    EXPECT_EQ(ph, s.ph);
  }

  const auto picture = ui::Image::from_bytes(test::solid_picture(50, 20, Qt::red));
  ui::testing::Harness h({99.5f, 40.2f});
  hold_picture_workers(true);
  h.view(fitted_picture_d(picture, {4, 4, 4, 4}));
  EXPECT_TRUE(h.draw().all<ui::draw::DrawImage>().empty());  // pending: nothing drawn
  EXPECT_EQ(queued_picture_jobs(), 1u);
  hold_picture_workers(false);
  wait_for_picture_workers();
  EXPECT_TRUE(wait_pictures_changed(0ms));
  h.view(fitted_picture_d(picture, {4, 4, 4, 4}));
  const auto images = h.draw().all<ui::draw::DrawImage>();
  ASSERT_EQ(images.size(), 1u);
  EXPECT_EQ(images[0].image.width, 100);
  EXPECT_EQ(images[0].image.height, 40);
  EXPECT_EQ(images[0].bounds.width, 100);
}

TEST_F(FittedPictures, TooWideAreaQueuesNothingAndShowsTheSourceCovering) {
  const auto picture = ui::Image::from_rgba(2, 1, {255, 0, 0, 255, 0, 0, 255, 255});
  ui::testing::Harness h({5000, 100});
  hold_picture_workers(true);
  h.view(fitted_picture_a(picture, 6, 2.f));
  const auto images = h.draw().all<ui::draw::DrawImage>();
  EXPECT_EQ(queued_picture_jobs(), 0u);
  ASSERT_EQ(images.size(), 1u);
  EXPECT_EQ(images[0].image, picture);
  EXPECT_EQ(images[0].bounds.width, 5000);   // covering: the whole width
  EXPECT_EQ(images[0].style.opacity, 1.f);   // clamped
  EXPECT_EQ(images[0].style.clip.width, 5000);
}

TEST(HomePictureCaption, PanelAtTheBottomUnderATwentyTwoPixelFade) {
  ui::testing::Harness h({300, 200});
  h.view(home_picture_caption(ui::Space(ui::Length::fill(), ui::Length::fixed(30)), 12));
  const ui::Node& column = h.layout();
  ASSERT_EQ(column.children.size(), 3u);
  EXPECT_EQ(column.children[1].bounds(), (ui::Rectangle{0, 148, 300, 22}));
  EXPECT_EQ(column.children[2].bounds(), (ui::Rectangle{0, 170, 300, 30}));
  const auto quads = h.draw().all<ui::draw::FillQuad>();
  ASSERT_EQ(quads.size(), 2u);
  const auto* fade = std::get_if<ui::LinearGradient>(&quads[0].background);
  ASSERT_TRUE(fade);
  EXPECT_EQ(fade->stops.back().color.a, 0);  // transparent at its top edge
  EXPECT_GT(fade->stops.front().color.a, 0.8f);
  EXPECT_EQ(quads[1].quad.border.radius, (ui::Radius{0, 0, 12, 12}));
}

TEST(RecentPictures, FourMostRecentAndAReStoreMovesToTheFront) {
  reset_recent_pictures();
  const auto entry = [](const char* path, std::uint64_t param) { return RecentPicture{path, 0, param, {}}; };
  for (int i = 0; i < 5; ++i)
    picture_cache_get(entry("a.png", static_cast<std::uint64_t>(i)), std::make_shared<const ui::Image>());
  auto list = recent_pictures();
  ASSERT_EQ(list.size(), 4u);
  EXPECT_EQ(list.front().param, 4u);
  EXPECT_EQ(list.back().param, 1u);  // 0 went
  auto again = entry("./a.png", 2);
  again.path = "a.png";
  again.flag = 7;  // not compared
  picture_cache_get(again, std::make_shared<const ui::Image>());
  list = recent_pictures();
  ASSERT_EQ(list.size(), 4u);
  EXPECT_EQ(list.front().param, 2u);
  EXPECT_EQ(list.front().flag, 7);
  EXPECT_NE(recent_picture(entry("a.png", 3)), nullptr);
  EXPECT_EQ(recent_picture(entry("a.png", 0)), nullptr);
}

TEST(PicturesChanged, SignalsWhileNobodyWaitsCollapseIntoOne) {
  while (wait_pictures_changed(0ms)) {
  }
  signal_pictures_changed();
  signal_pictures_changed();
  signal_pictures_changed();
  EXPECT_TRUE(wait_pictures_changed(0ms));
  EXPECT_FALSE(wait_pictures_changed(0ms));
}

}  // namespace
}  // namespace tarvik::app
