#include "replies/root_pieces.h"

#include <gtest/gtest.h>

#include <QImage>

#include "replies/pictures.h"
#include "replies_test_support.h"
#include "tarvik/base64.h"
#include "tarvik/testing/temp_dir.h"
#include "tarvik/ui/draw_context.h"
#include "theme/appearance.h"

namespace tarvik::app {
namespace {

using testing::ReplyReaderTest;

using testing::parse;

class RootPieces : public ReplyReaderTest {};

TEST_F(RootPieces, download_progress_reads_any_number_and_defaults_the_state) {
  DownloadProgress p = read_download_progress(parse(R"({"fraction": 1, "state": 3})"), "1.21");
  EXPECT_EQ(p.fraction, 1.0);
  EXPECT_EQ(p.state, "fetching");
  EXPECT_EQ(p.version, "1.21");
  p = read_download_progress(parse(R"({"fraction": 0.25, "state": ""})"), "v");
  EXPECT_EQ(p.fraction, 0.25);
  EXPECT_EQ(p.state, "");
  EXPECT_EQ(read_download_progress(parse(R"({"fraction": "1"})"), "v").fraction, 0.0);
}

// Decodes a data address made by `art_icon_data_url`.
RgbaPixels decode_data_url(const std::string& url) {
  const std::string prefix = "data:image/png;base64,";
  EXPECT_TRUE(url.starts_with(prefix));
  auto pixels = decode_rgba(*base64_decode(url.substr(prefix.size())));
  EXPECT_TRUE(pixels);
  return pixels.value_or(RgbaPixels{});
}

TEST_F(RootPieces, art_icons_cover_a_64_pixel_square) {
  tarvik::testing::TempDir assets;
  std::filesystem::create_directories(assets / "art" / "t");
  // 128 x 64: red left quarter, green middle half, blue right quarter.
  QImage wide(128, 64, QImage::Format_RGBA8888);
  for (int x = 0; x < 128; ++x)
    for (int y = 0; y < 64; ++y) wide.setPixelColor(x, y, x < 32 ? Qt::red : x < 96 ? Qt::green : Qt::blue);
  ASSERT_TRUE(wide.save(QString::fromStdString((assets / "art" / "t" / "wide.png").string())));
  QImage small(10, 10, QImage::Format_RGBA8888);
  small.fill(Qt::white);
  ASSERT_TRUE(small.save(QString::fromStdString((assets / "art" / "t" / "small.png").string())));
  tarvik::testing::write_file(assets / "art" / "t" / "broken.jpg", "not a picture");

  RgbaPixels square = decode_data_url(art_icon_data_url(assets.path(), "wide.png").value_or(""));
  ASSERT_EQ(square.width, 64);
  ASSERT_EQ(square.height, 64);
  for (int x : {1, 32, 62}) {
    const std::uint8_t* px = &square.rgba[static_cast<std::size_t>(32 * 64 + x) * 4];
    EXPECT_EQ((std::vector<int>{px[0], px[1], px[2]}), (std::vector<int>{0, 255, 0})) << x;
  }
  RgbaPixels enlarged = decode_data_url(art_icon_data_url(assets.path(), "small.png").value_or(""));
  EXPECT_EQ(enlarged.width, 64);
  EXPECT_EQ(enlarged.height, 64);
  EXPECT_FALSE(art_icon_data_url(assets.path(), "broken.jpg"));
  EXPECT_FALSE(art_icon_data_url(assets.path(), "missing.jpg"));
}

TEST_F(RootPieces, tour_settings_step_and_lookups) {
  TourSettingsPage page{{"a", "b", "c"}, "c", std::nullopt, std::nullopt};
  EXPECT_EQ(tour_profile_settings_step(false, page), kSettingsPickedStep);
  EXPECT_EQ(page.picked, "b");
  TourSettingsPage same{{"c", "c"}, "c", std::string("old"), std::nullopt};
  EXPECT_EQ(tour_profile_settings_step(false, same), std::nullopt);
  EXPECT_EQ(same.picked, "old");
  EXPECT_EQ(tour_profile_settings_step(true, same), std::nullopt);
  same.pending = 1;
  EXPECT_EQ(tour_profile_settings_step(true, same), kSettingsOpenedStep);

  EXPECT_FALSE(contains_profile_id({}, "a"));
  EXPECT_TRUE(contains_profile_id({ProfileEntry{"a", "", "", "", {}}}, "a"));
  EXPECT_EQ(json_object_id(parse(R"({"id": "x"})")), "x");
  EXPECT_EQ(json_object_id(parse(R"({"id": 3})")), std::nullopt);
  EXPECT_EQ(json_object_id(parse(R"(["id"])")), std::nullopt);
  auto items = markdown_items_from_text("# News\n\nBody text");
  ASSERT_EQ(items.size(), 2u);
  EXPECT_TRUE(std::holds_alternative<ui::markdown::Heading>(items[0].value));
}

TEST_F(RootPieces, log_pane_width) {
  EXPECT_EQ(logs_pane_width(1280, 1, true, false, 200), 1280 - 320 - 80 - 200);
  EXPECT_EQ(logs_pane_width(1280, 1, true, true, 200), 1280 - 80 - 200);
  EXPECT_EQ(logs_pane_width(0, 2, false, false, 0), 1280 - 80);
  EXPECT_EQ(logs_pane_width(2560, 2, false, false, 0), 1280 - 80);
}

TEST_F(RootPieces, page_fade_starts_by_palette_not_by_opacity) {
  ui::DrawContextScope scope;
  for (float opacity : {1.f, 0.3f}) {
    ui::DrawContext::current().opacity = opacity;
    for (auto [light, alpha] : {std::pair{true, 0.5f}, std::pair{false, 0.7f}}) {
      ui::DrawContext::current().theme_mode = light ? ui::ThemeMode::Light : ui::ThemeMode::Dark;
      ui::ContainerStyle style = page_fade_gradient();
      const auto& gradient = std::get<ui::LinearGradient>(*style.background);
      ASSERT_EQ(gradient.stops.size(), 2u);
      EXPECT_FLOAT_EQ(gradient.stops[0].color.a, alpha) << light << " " << opacity;
      EXPECT_FLOAT_EQ(gradient.stops[1].color.a, 0.f);
    }
  }
  ui::DrawContext::current().opacity = 0.5f;
  ui::DrawContext::current().theme_mode = ui::ThemeMode::Dark;
  EXPECT_FLOAT_EQ(std::get<ui::Color>(*page_scrim_style(0.5f).background).a, 0.5f * 0.8f * 0.5f);
  EXPECT_FLOAT_EQ(std::get<ui::Color>(*warning_card_style().background).a, 0.5f);
  EXPECT_EQ(sunken_panel_style().border.width, 1.f);
}

}  // namespace
}  // namespace tarvik::app
