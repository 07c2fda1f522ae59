#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <vector>

#include "look_test_support.h"
#include "styles/shared_styles.h"
#include "tarvik/ui/draw_context.h"
#include "widgets/list_filters.h"
#include "widgets/shared_builders.h"

namespace tarvik::app {
namespace {

using test::rgb;
using ui::Color;

Color bg(const ContainerStyle& s) { return std::get<Color>(*s.background); }
Color bg(const ButtonStyle& s) { return std::get<Color>(*s.background); }

class BorrowedStyles : public test::LookTest {};

TEST_F(BorrowedStyles, FixedAlphasStayWhileThemeColoursFade) {
  ui::OpacityScope half(0.5f);
  for (const auto mode : {ThemeMode::Dark, ThemeMode::Light}) {
    ui::ThemeModeScope forced(mode);
    const bool light = mode == ThemeMode::Light;
    const ContainerStyle buttons = window_buttons_style();
    EXPECT_FLOAT_EQ(bg(buttons).a, light ? 0.62f : 0.48f);
    EXPECT_FLOAT_EQ(buttons.border.color.a, 0.05f);
    EXPECT_EQ(buttons.border.color.r, light ? 0.f : 1.f);
    EXPECT_EQ(buttons.border.radius, ui::Radius::all(10));

    // The console panel ignores palette and fade.
    EXPECT_EQ(bg(log_panel_style()), rgb(0x0c0b11));
    EXPECT_FLOAT_EQ(bg(activity_cell_style(false)).a, 0.08f);
    EXPECT_FLOAT_EQ(bg(progress_track_style()).a, 0.04f);
  }
  const ContainerStyle tour = tour_highlight_style();
  EXPECT_FLOAT_EQ(tour.border.color.a, 0.5f);
  EXPECT_FLOAT_EQ(tour.shadow.color.a, 0.275f);
  EXPECT_FLOAT_EQ(tour.shadow.blur_radius, 16);
  EXPECT_FALSE(tour.background);

  const ContainerStyle chip = tinted_chip_style(rgb(0x336699));
  EXPECT_FLOAT_EQ(bg(chip).a, 0.09f);
  EXPECT_FLOAT_EQ(chip.border.color.a, 0.16f);

  const auto fade = std::get<ui::LinearGradient>(*banner_fade_style().background);
  ASSERT_EQ(fade.stops.size(), 2u);
  EXPECT_FLOAT_EQ(fade.stops[0].color.a, 0.5f);
  EXPECT_FLOAT_EQ(fade.stops[1].offset, 0.7f);
  EXPECT_FLOAT_EQ(fade.stops[1].color.a, 0.f);

  EXPECT_EQ(bg(pet_swatch_style(false, 10, 20, 30)), Color::rgb8(10, 20, 30));
  EXPECT_FLOAT_EQ(bg(wardrobe_badge_style()).a, 0.08f);
  EXPECT_FLOAT_EQ(wardrobe_badge_style().border.color.a, 0.15f);
  EXPECT_FLOAT_EQ(bg(chip_toggle_style(true, ButtonStatus::Active)).a, 0.1f);
}

TEST_F(BorrowedStyles, TogglesReactToHoverOnlyWhenUnpicked) {
  EXPECT_EQ(bg(chip_toggle_style(true, ButtonStatus::Active)), bg(chip_toggle_style(true, ButtonStatus::Hovered)));
  EXPECT_EQ(bg(pill_toggle_style(true, ButtonStatus::Active)), bg(pill_toggle_style(true, ButtonStatus::Pressed)));
  EXPECT_EQ(bg(chip_toggle_style(false, ButtonStatus::Active)), rgb(0x1a1a21));
  EXPECT_EQ(bg(chip_toggle_style(false, ButtonStatus::Hovered)), rgb(0x262630));
  EXPECT_EQ(bg(chip_toggle_style(false, ButtonStatus::Pressed)), rgb(0x262630));
  EXPECT_EQ(bg(chip_toggle_style(false, ButtonStatus::Disabled)), rgb(0x1a1a21));
  EXPECT_EQ(pill_toggle_style(true, ButtonStatus::Active).border.width, 2);
  store_light_mode(true);
  ui::ThemeModeScope system(ThemeMode::System);
  EXPECT_EQ(chip_toggle_style(false, ButtonStatus::Active).text_color, rgb(0x0e0e12));
}

TEST_F(BorrowedStyles, TilesCardsAndOptionalFills) {
  const ContainerStyle plain = wardrobe_tile_style(false, false);
  const ContainerStyle worn = skin_tile_style(true, false);
  const ContainerStyle picked = skin_tile_style(true, true);
  EXPECT_EQ(worn.border.width, 1);
  EXPECT_EQ(worn.border.color, accent_soft_color());
  EXPECT_EQ(picked.border.width, 2);
  EXPECT_EQ(picked.border.color, accent_strong_color());
  EXPECT_NE(bg(worn), bg(plain));  // tinted toward the accent
  EXPECT_EQ(highlight_tile_style(true).border.width, 1);

  EXPECT_FALSE(content_row_highlight_style(false).background);
  EXPECT_TRUE(content_row_highlight_style(true).background);
  EXPECT_FALSE(content_row_off_wash_style(true).background);
  EXPECT_FLOAT_EQ(bg(content_row_off_wash_style(false)).a, 0.55f);
  const ContainerStyle none = optional_fill_style(std::nullopt);
  EXPECT_FALSE(none.background);
  EXPECT_EQ(none.border.width, 0);

  EXPECT_EQ(outlined_card_style(0).border.color.a, 0);
  EXPECT_FLOAT_EQ(outlined_card_style(1).border.color.a, 0.55f);

  // A typed colour that does not parse: transparent, with the wide primary border.
  const ContainerStyle swatch = own_accent_swatch_style(Color::transparent(), true);
  EXPECT_EQ(bg(swatch), Color::transparent());
  EXPECT_FLOAT_EQ(swatch.border.width, 2.5f);
  EXPECT_EQ(swatch.border.color, rgb(0xececf1));
  EXPECT_EQ(own_accent_swatch_style(rgb(0x123456), false).border.color, divider_color());
}

TEST_F(BorrowedStyles, ToneTable) {
  const std::pair<std::uint8_t, std::pair<Color, Color>> tones[] = {
      {2, {rgb(0x4fbf6a), rgb(0x217037)}}, {3, {rgb(0xdf676b), rgb(0xb43339)}}, {4, {rgb(0xe3b341), rgb(0x815c00)}}};
  for (const auto& [tone, colours] : tones) {
    EXPECT_EQ(tone_color(tone), colours.first);
    ui::ThemeModeScope light(ThemeMode::Light);
    EXPECT_EQ(tone_color(tone), colours.second);
  }
  EXPECT_EQ(tone_color(0), accent_color());
  EXPECT_EQ(tone_color(1), accent_strong_color());

  // Log lines: error and warning take the danger and warning tones, info is slightly dimmed.
  ui::OpacityScope half(0.5f);
  EXPECT_EQ(log_view_style(0), rgb(0xdf676b, 0.5f));
  EXPECT_EQ(log_view_style(1), rgb(0xe3b341, 0.5f));
  EXPECT_FLOAT_EQ(log_view_style(2).a, 0.46f);
  EXPECT_EQ(log_view_style(3), rgb(0x8e8e9c, 0.5f));
}

TEST(SharedReaders, PresetsLowerTheValuesAndKeepTheName) {
  const ThemePreset p = make_theme_preset("Night Sky", {"#A1B2C3", "Soft", "ROUND", "Clear", "Pixel"});
  EXPECT_EQ(p.name, "Night Sky");
  EXPECT_EQ(p.look, (AppearanceChoice{"#a1b2c3", "soft", "round", "clear", "pixel"}));
}

TEST(SharedReaders, WardrobeReplySkipsRefusedEntriesAndOddShapes) {
  const auto read = [](const Json& e, std::uint8_t source) -> std::optional<std::pair<std::string, int>> {
    if (!e.is_string()) return std::nullopt;
    return std::make_pair(e.get<std::string>(), int{source});
  };
  const Json reply = Json::parse(R"({"data":{"launcher":["a",7,"b"],"defaults":{"x":1}}})");
  const auto skins = read_wardrobe_reply(reply, "launcher", 2, read);
  ASSERT_EQ(skins.size(), 2u);
  EXPECT_EQ(skins[1], std::make_pair(std::string("b"), 2));
  EXPECT_TRUE(read_wardrobe_reply(reply, "defaults", 3, read).empty());
  EXPECT_TRUE(read_wardrobe_reply(reply, "missing", 3, read).empty());
  EXPECT_TRUE(read_wardrobe_reply(Json::parse(R"({"data":[1]})"), "launcher", 2, read).empty());
}

// A picture whose red channel is its column and green its row.
ui::Image gradient_picture(int w, int h) {
  std::vector<std::uint8_t> px(static_cast<std::size_t>(w) * h * 4);
  for (int y = 0; y < h; ++y) {
    for (int x = 0; x < w; ++x) {
      auto* p = &px[(static_cast<std::size_t>(y) * w + x) * 4];
      p[0] = static_cast<std::uint8_t>(x);
      p[1] = static_cast<std::uint8_t>(y);
      p[3] = 255;
    }
  }
  return ui::Image::from_rgba(w, h, std::move(px));
}

TEST(SharedReaders, ResizedPicturesCoverTheBoxFromTheMiddle) {
  const ui::Image wide = resize_picture(50, 50, gradient_picture(200, 100));
  ASSERT_EQ(wide.width, 50);
  ASSERT_EQ(wide.height, 50);
  const auto& w = *wide.rgba;
  // Scaled to 100 x 50, columns 25 to 74 kept: source columns about 50 to 149.
  EXPECT_NEAR(w[0], 50.5, 1.1);
  EXPECT_NEAR(w[49 * 4], 148.5, 1.1);
  EXPECT_EQ(w[3], 255);

  const ui::Image tall = resize_picture(50, 50, gradient_picture(100, 200));
  const auto& t = *tall.rgba;
  EXPECT_NEAR(t[1], 50.5, 1.1);                 // row 0 is scaled row 25
  EXPECT_NEAR(t[(49 * 50) * 4 + 1], 148.5, 1.1);  // row 49 is scaled row 74
}

struct Version {
  std::vector<std::string> game_versions;
  std::vector<std::string> loaders;
};

TEST(ListFilters, PickedVersionFirstThenMatchesInReplyOrder) {
  const std::vector<Version> versions = {
      {{"1.20.1"}, {"fabric"}}, {{"1.20.1"}, {"forge"}}, {{"1.20.1", "1.20.2"}, {"fabric"}}, {{"1.19"}, {"fabric"}}};
  using V = std::vector<std::size_t>;
  EXPECT_EQ(filter_project_versions(versions, "1.20.1", "fabric", false, 2), (V{2, 0}));
  EXPECT_EQ(filter_project_versions(versions, "1.20.1", "fabric", false, 3), (V{0, 2}));  // picked does not match
  EXPECT_EQ(filter_project_versions(versions, "1.20.1", "fabric", true, 3), (V{3, 0, 1, 2}));
  EXPECT_EQ(filter_project_versions(versions, "1.20", "fabric", false, std::nullopt), V{});
}

TEST(ListFilters, ThumbnailsAndEventsSelections) {
  const std::vector<std::string> media = {"a/1", "b/2", "c/3", "d/4"};
  const auto key = [](const std::string& s) { return s; };
  EXPECT_EQ(thumbnails_to_load(media, 3, key, [](const std::string& k) { return k == "b/2"; }),
            (std::vector<std::string>{"a/1", "c/3"}));
  EXPECT_EQ(thumbnails_to_load(media, 10, key, [](const std::string&) { return false; }), media);

  // Shown entries are the even ones; 7 never passes.
  std::vector<int> events;
  for (int i = 0; i < 40; ++i) events.push_back(i);
  const auto shown = [](int e) { return e % 2 == 0; };
  const auto passes = [](int e) { return e != 7; };
  const auto picked = select_events(events, 0, shown, passes);
  std::vector<int> want = {0, 2, 4, 6, 8, 10, 12, 14, 16, 18, 20, 22, 0, 1, 2};
  EXPECT_EQ(picked, want);
  EXPECT_EQ(select_events(events, 14, shown, passes).size(), 14u + 3u);
}

}  // namespace
}  // namespace tarvik::app
