#include <gtest/gtest.h>

#include <thread>

#include "i18n/translation.h"
#include "look_test_support.h"
#include "theme/appearance.h"

namespace tarvik::app {
namespace {

using test::LookTest;
using test::rgb;
using ui::Color;
using ui::OpacityScope;
using ui::ThemeMode;
using ui::ThemeModeScope;

void expect_color(const Color& got, const Color& want) {
  EXPECT_FLOAT_EQ(got.r, want.r);
  EXPECT_FLOAT_EQ(got.g, want.g);
  EXPECT_FLOAT_EQ(got.b, want.b);
  EXPECT_FLOAT_EQ(got.a, want.a);
}

using ThemeColors = LookTest;

TEST_F(ThemeColors, SurfacesTakeTheDrawOpacityAndMoveTowardTheAccentByTheTint) {
  OpacityScope half(0.5f);
  EXPECT_EQ(theme_color(kCardColor), (Color{22 / 255.f, 22 / 255.f, 28 / 255.f, 0.5f}));

  store_appearance(Appearance{.tint = 0.12f});
  const Color c = theme_color(kCardColor);
  const Color accent = rgb(0x4caf7a);
  EXPECT_FLOAT_EQ(c.r, 22 / 255.f + (accent.r - 22 / 255.f) * 0.12f);
  EXPECT_FLOAT_EQ(c.g, 22 / 255.f + (accent.g - 22 / 255.f) * 0.12f);
  EXPECT_FLOAT_EQ(c.b, 28 / 255.f + (accent.b - 28 / 255.f) * 0.12f);
  EXPECT_FLOAT_EQ(c.a, 0.5f);
  // Fixed roles never follow the tint.
  EXPECT_EQ(resolve_pair(kPrimaryTextColor), rgb(0xececf1, 0.5f));
}

TEST_F(ThemeColors, RaiseContrastStopsAtTheFirstReadableStep) {
  // Already readable: unchanged.
  const Color white_on_page = raise_contrast(Color::white(), rgb(0x0e0e12));
  EXPECT_EQ(white_on_page, Color::white());

  // A background just above luminance 0.18 pushes toward black, at or below it toward white.
  const Color light_bg{0.47f, 0.47f, 0.47f, 1};
  const Color dark_bg{0.46f, 0.46f, 0.46f, 1};
  ASSERT_GT(relative_luminance(light_bg), 0.18f);
  ASSERT_LE(relative_luminance(dark_bg), 0.18f);
  const Color down = raise_contrast(Color{0.5f, 0.5f, 0.5f, 0.7f}, light_bg);
  EXPECT_LT(down.r, 0.5f);
  EXPECT_FLOAT_EQ(down.a, 0.7f);
  EXPECT_GE(contrast_ratio(relative_luminance(down), relative_luminance(light_bg)), 4.5f);
  // One step less would not have read.
  const Color before{down.r + 0.05f * 0.5f, down.g + 0.05f * 0.5f, down.b + 0.05f * 0.5f, 0.7f};
  EXPECT_LT(contrast_ratio(relative_luminance(before), relative_luminance(light_bg)), 4.5f);

  // A foreground on a background that only the extreme reads on ends at pure white
  // with its own alpha.
  EXPECT_EQ(raise_contrast(Color{0.46f, 0.46f, 0.46f, 0.3f}, dark_bg), (Color{1, 1, 1, 0.3f}));
}

TEST_F(ThemeColors, TextOnAColourPicksWhiteUnlessTheDarkPageReadsBetter) {
  OpacityScope half(0.5f);
  EXPECT_EQ(text_color_on(rgb(0x101010)), Color::white().with_alpha(0.5f));
  // Below 4.5:1 with white, but white still beats the dark page colour.
  const Color mid = rgb(0x777777);
  const float lw = contrast_ratio(relative_luminance(mid), 1.f);
  ASSERT_LT(lw, 4.5f);
  ASSERT_GE(lw, contrast_ratio(relative_luminance(mid), relative_luminance(rgb(0x0e0e12))));
  EXPECT_EQ(text_color_on(mid), Color::white().with_alpha(0.5f));
  EXPECT_EQ(text_color_on(rgb(0xa0a0a0)), rgb(0x0e0e12, 0.5f));
  EXPECT_EQ(text_color_on(Color::white()), rgb(0x0e0e12, 0.5f));
}

TEST_F(ThemeColors, HexColoursAreSixDigitsAfterSpacesAndHashSigns) {
  const std::pair<const char*, std::optional<std::uint32_t>> cases[] = {
      {"  ##a1B2c3 ", 0xa1b2c3}, {"a1b2c3", 0xa1b2c3}, {"#a1b2c", std::nullopt}, {"#a1b2c3d", std::nullopt},
      {"#zz0000", std::nullopt}, {"", std::nullopt},     {"# a1b2c3", std::nullopt}, {"#a1b2c3#", std::nullopt},
  };
  for (const auto& [text, want] : cases) EXPECT_EQ(parse_hex_color(text), want) << '"' << text << '"';
}

TEST_F(ThemeColors, AccentPalettesComeFromTheTableOrAreDerivedFromAColour) {
  const AccentPalette grey = accent_palette("#808080");
  EXPECT_EQ(grey.accent, (ColorPair{0x808080, 0x737373}));          // 115.2 rounds to 115
  EXPECT_EQ(grey.accent_strong, (ColorPair{0x939393, 0x808080}));   // 128 + 127 x 0.15 = 147.05
  EXPECT_EQ(grey.accent_soft, (ColorPair{0x333333, 0xdfdfdf}));     // 51.2, 223.25
  EXPECT_EQ(grey.accent_text, (ColorPair{0xdbdbdb, 0x464646}));     // 219.44, 70.4
  const AccentPalette drake = accent_presets()[0].palette;
  EXPECT_EQ(accent_palette("teal").accent, (ColorPair{0x228188, 0x1d8189}));
  for (const char* other : {"", "Teal", "violet", "#zz0000", "#12345"}) EXPECT_EQ(accent_palette(other), drake) << other;
}

TEST_F(ThemeColors, TintSafeTextAndHighContrastLines) {
  // Without a tint the text is returned as it is, even when it would not read.
  EXPECT_EQ(tint_safe_text_color(rgb(0x303030, 0.4f)), rgb(0x303030, 0.4f));
  store_appearance(Appearance{.tint = 0.12f});
  const Color safe = tint_safe_text_color(rgb(0x303030, 0.4f));
  EXPECT_FLOAT_EQ(safe.a, 0.4f);
  for (const ColorPair& s : kReadableSurfaces) {
    EXPECT_GE(contrast_ratio(relative_luminance(safe), relative_luminance(theme_color(s))), 4.5f);
  }
  store_appearance(Appearance{});
  // High contrast moves the divider 60 % toward the raised muted text colour.
  set_high_contrast(true);
  const Color m = rgb(0xaaaab7).mix(rgb(0xececf1), 0.55f);
  const Color base = rgb(0x2a2a34);
  const Color d = divider_color();
  EXPECT_FLOAT_EQ(d.r, base.r + (m.r - base.r) * 0.6f);
  EXPECT_FLOAT_EQ(d.a, 1.f);
}

TEST_F(ThemeColors, GlassPanelsClampTheirAlphaAndFadeWithTheDrawOpacity) {
  store_appearance(Appearance{.glass = 0.14f});
  set_high_contrast(true);
  EXPECT_FLOAT_EQ(glass_panel_color().a, 0.97f);  // 0.78 + 0.16 + 0.14 clamped
  OpacityScope half(0.5f);
  ThemeModeScope light(ThemeMode::Light);
  store_appearance(Appearance{.glass = -0.16f});
  set_high_contrast(false);
  expect_color(glass_panel_color(), Color{1, 1, 1, 0.70f * 0.5f});
}

TEST_F(ThemeColors, ClassifyingTakesTheFirstEqualRole) {
  Appearance white;
  white.set_palette(accent_palette("#ffffff"));
  store_appearance(white);
  EXPECT_EQ(classify_theme_color(Color::white()).role, ColorRole::Accent);
  EXPECT_EQ(classify_theme_color(rgb(0xe3b341)).role, ColorRole::Warning);
  EXPECT_EQ(classify_theme_color(rgb(0xe3b341, 0.5f)).role, ColorRole::None);
}

TEST_F(ThemeColors, TheWindowThemeCarriesTheWarningColourAndThePage) {
  store_light_mode(true);
  ThemeModeScope system(ThemeMode::System);
  const ui::Theme t = app_theme();
  EXPECT_FALSE(t.dark);
  EXPECT_EQ(t.palette.background, rgb(0xf7f8f5));
  EXPECT_EQ(t.palette.warning, accent_text_color());
  EXPECT_EQ(t.palette.danger, rgb(0xb43339));
}

TEST_F(ThemeColors, TitlesTakeThePixelFaceOnlyWhereTheLanguageAllowsIt) {
  EXPECT_EQ(heading_font().family, "Golos Text");
  store_appearance(Appearance{.headings = 1});
  for (std::size_t i = 0; i < kLanguageCount; ++i) {
    set_current_language(i);
    EXPECT_EQ(heading_font().family, languages()[i].pixel_headings ? "Pixelify Sans" : "Golos Text") << i;
    EXPECT_EQ(heading_font().weight, 600);
  }
  set_current_language(kEnglish);
}

using ThemeState = LookTest;

TEST_F(ThemeState, AnimatedChangesWaitAndImmediateOnesRespectThePendingLook) {
  set_motion_mode("on");
  Appearance blue;
  blue.set_palette(accent_palette("blue"));
  set_appearance(blue, true);
  EXPECT_TRUE(appearance_change_pending());
  EXPECT_EQ(appearance(), Appearance{});
  // Back to the live look: the pending look is dropped.
  set_appearance(Appearance{}, true);
  EXPECT_FALSE(appearance_change_pending());

  // An immediate change equal to the pending look changes nothing.
  set_appearance(blue, true);
  set_appearance(blue, false);
  EXPECT_TRUE(appearance_change_pending());
  EXPECT_EQ(appearance(), Appearance{});
  // Any other immediate look replaces the live one and drops the pending one.
  set_appearance(Appearance{.corners = 0.6f}, false);
  EXPECT_FALSE(appearance_change_pending());
  EXPECT_EQ(appearance().corners, 0.6f);

  // Without motion a change is immediate.
  set_motion_mode("off");
  set_appearance(blue, true);
  EXPECT_FALSE(appearance_change_pending());
  EXPECT_EQ(appearance(), blue);
}

TEST_F(ThemeState, TakingTheChangeAppliesTheLightFlagThenTheLook) {
  set_motion_mode("on");
  set_theme_mode(true);
  Appearance soft{.corners = 0.6f};
  set_appearance(soft, true);
  EXPECT_FALSE(light_mode());
  // A direct switch to the value already pending leaves it pending.
  apply_system_light_now(true);
  EXPECT_FALSE(light_mode());
  take_theme_change();
  EXPECT_TRUE(light_mode());
  EXPECT_EQ(appearance(), soft);
  EXPECT_FALSE(appearance_change_pending());
  // Asking for the flag in use clears a pending request.
  set_theme_mode(false);
  set_theme_mode(true);
  EXPECT_FALSE(appearance_change_pending());
  apply_system_light_now(false);
  EXPECT_FALSE(light_mode());
}

TEST_F(ThemeState, AccentChangesKeepTheRestOfTheLook) {
  store_appearance(Appearance{.tint = 0.05f, .corners = 0.25f, .glass = 0.14f, .headings = 1});
  apply_accent("pink");
  const Appearance look = appearance();
  EXPECT_EQ(look.accent, (ColorPair{0xc04a84, 0xbd3f7e}));
  EXPECT_EQ(look.tint, 0.05f);
  EXPECT_EQ(look.corners, 0.25f);
  EXPECT_EQ(look.headings, 1);
}

TEST_F(ThemeState, SettingsWordsMapToTheLookAndAnythingElseToTheDefault) {
  const Appearance look = apply_appearance(
      Json{{"accent", "#808080"}, {"tint", "strong"}, {"corners", "square"}, {"glass", "clear"}, {"headings", "pixel"}});
  EXPECT_EQ(look.accent, (ColorPair{0x808080, 0x737373}));
  EXPECT_EQ(look.tint, 0.12f);
  EXPECT_EQ(look.corners, 0.25f);
  EXPECT_EQ(look.glass, -0.16f);
  EXPECT_EQ(look.headings, 1);
  EXPECT_EQ(apply_appearance(Json{{"tint", "Soft"}, {"corners", 3}, {"glass", "solid "}, {"headings", "Pixel"}}),
            Appearance{});
  EXPECT_EQ(apply_appearance(Json()), Appearance{});
  EXPECT_EQ(apply_appearance(Json{{"tint", "soft"}, {"corners", "soft"}, {"glass", "solid"}}),
            (Appearance{.tint = 0.05f, .corners = 0.6f, .glass = 0.14f}));
}

TEST_F(ThemeState, AFreshThreadDrawsInTheSystemModeByTheLightFlag) {
  ThemeMode seen = ThemeMode::Dark;
  bool light = false;
  store_light_mode(true);
  std::thread([&] {
    seen = ui::DrawContext::current().theme_mode;
    light = light_palette_in_use();
  }).join();
  EXPECT_EQ(seen, ThemeMode::System);
  EXPECT_TRUE(light);
}

TEST_F(ThemeState, ThemeSettingValuesOtherThanLightAndSystemAskForDark) {
  EXPECT_TRUE(system_prefers_light("light"));
  for (const char* v : {"System", "dark", "", "Light"}) EXPECT_FALSE(system_prefers_light(v)) << v;
}

}  // namespace
}  // namespace tarvik::app
