#include <gtest/gtest.h>

#include <numbers>

#include "look_test_support.h"
#include "styles/page_styles.h"
#include "theme/styles.h"

namespace tarvik::app {
namespace {

using test::LookTest;
using test::rgb;
using ui::Background;
using ui::Border;
using ui::Color;
using ui::LinearGradient;
using ui::OpacityScope;
using ui::Radius;

ButtonStyle solid(Color c, float radius = 4) {
  ButtonStyle s;
  s.background = Background{c};
  s.text_color = Color::white();
  s.border = Border{Color::white(), 1, Radius::all(radius)};
  return s;
}

const Color* solid_of(const std::optional<Background>& bg) { return bg ? std::get_if<Color>(&*bg) : nullptr; }
const LinearGradient* gradient_of(const std::optional<Background>& bg) {
  return bg ? std::get_if<LinearGradient>(&*bg) : nullptr;
}

TEST(BlendStyle, EndsAreExactAndTheMiddleMixesEachPart) {
  const ButtonStyle from = solid(Color{0, 0, 0, 1}, 4);
  ButtonStyle to = solid(Color{1, 1, 1, 1}, 12);
  to.shadow = ui::Shadow{Color::black(), {0, 8}, 16};
  to.border.width = 3;
  EXPECT_EQ(blend_style(from, to, 0.f).border.radius, Radius::all(4));
  EXPECT_EQ(blend_style(from, to, -1.f).background, from.background);
  EXPECT_EQ(blend_style(from, to, 1.f).border, to.border);

  const ButtonStyle mid = blend_style(from, to, 0.25f);
  EXPECT_EQ(*solid_of(mid.background), (Color{0.25f, 0.25f, 0.25f, 1}));
  EXPECT_EQ(mid.border.radius, Radius::all(12));  // not animated
  EXPECT_FLOAT_EQ(mid.border.width, 1.5f);
  EXPECT_FLOAT_EQ(mid.shadow.offset.y, 2.f);
  EXPECT_FLOAT_EQ(mid.shadow.blur_radius, 4.f);

  // No background fades in toward a colour, and a colour fades out toward none.
  ButtonStyle bare = from;
  bare.background.reset();
  const Color accent{0.2f, 0.6f, 0.4f, 0.8f};
  EXPECT_EQ(*solid_of(blend_style(bare, solid(accent), 0.25f).background), (Color{0.2f, 0.6f, 0.4f, 0.2f}));
  EXPECT_EQ(*solid_of(blend_style(solid(accent), bare, 0.25f).background), (Color{0.2f, 0.6f, 0.4f, 0.6f}));
  EXPECT_FALSE(blend_style(bare, bare, 0.5f).background.has_value());
}

TEST(BlendStyle, GradientsMixStopByStopAndSwitchAgainstOtherKindsAtHalfWay) {
  ButtonStyle g1 = solid(Color::black());
  g1.background = Background{LinearGradient{0, {{0, Color{0, 0, 0, 1}}}}};
  ButtonStyle g2 = solid(Color::black());
  g2.background = Background{LinearGradient{1.5f, {{0.2f, Color{1, 1, 1, 1}}, {1, Color{1, 0, 0, 1}}}}};
  const auto g_style = blend_style(g1, g2, 0.5f);
  const auto* g = gradient_of(g_style.background);
  ASSERT_NE(g, nullptr);
  EXPECT_FLOAT_EQ(g->angle, 1.5f);
  ASSERT_EQ(g->stops.size(), 2u);
  EXPECT_EQ(g->stops[0], (ui::ColorStop{0.2f, Color{0.5f, 0.5f, 0.5f, 1}}));
  EXPECT_EQ(g->stops[1], (ui::ColorStop{1, Color{1, 0, 0, 1}}));  // no stop of its own in `from`

  const ButtonStyle plain = solid(Color{0, 0, 1, 1});
  EXPECT_EQ(blend_style(g2, plain, 0.49f).background, g2.background);
  EXPECT_EQ(blend_style(g2, plain, 0.5f).background, plain.background);
}

using SharedStyles = LookTest;

TEST_F(SharedStyles, SquareCornersScaleTheScaledRadiiOnly) {
  store_appearance(Appearance{.corners = 0.25f});
  EXPECT_EQ(card_style_raised().border.radius, Radius::all(4));
  EXPECT_EQ(glass_panel_style().border.radius, Radius::all(6));
  EXPECT_EQ(accent_block_style().border.radius, Radius::all(8));
  EXPECT_EQ(accent_knob_style().border.radius, Radius::all(5));
  EXPECT_EQ(quiet_button_style(ButtonStatus::Active).border.radius, Radius::all(2.5f));
  EXPECT_EQ(outline_frame_style(0.6f).border.radius, Radius::all(9 * 0.6f));
  EXPECT_EQ(avatar_frame_style(Color::white(), 40, 0.3f, 8).border.radius, Radius::all(20));
}

TEST_F(SharedStyles, FadingHalvesTheDrawnAlphasButNotTheFixedOnes) {
  OpacityScope half(0.5f);
  const ButtonStyle tile = tile_button_style(true, ButtonStatus::Active);
  EXPECT_FLOAT_EQ(tile.border.color.a, 0.22f);
  EXPECT_FLOAT_EQ(tile_button_style(false, ButtonStatus::Hovered).border.color.a, 0.1f);
  EXPECT_FLOAT_EQ(solid_of(tile.background)->a, 0.68f * 0.5f);
  EXPECT_FLOAT_EQ(solid_of(icon_tile_style(rgb(0x4fbf6a)).background)->a, 0.075f);
  EXPECT_FLOAT_EQ(solid_of(glass_card_style().background)->a, 0.5f);
  EXPECT_FLOAT_EQ(solid_of(card_style_raised().background)->a, 0.5f);
  EXPECT_FLOAT_EQ(solid_of(skeleton_style(0.1f, 6).background)->a, 0.1f);
  EXPECT_FLOAT_EQ(solid_of(stat_track_style(4).background)->a, 0.06f);
  const auto group = group_header_button_fn()(ui::Theme{}, ButtonStatus::Hovered);
  EXPECT_FLOAT_EQ(solid_of(group.background)->a, 0.05f);

  const ui::Theme theme = app_theme();
  const ui::PickListStyle drop = field_style_c(theme, ui::PickListStatus::Active);
  const ui::PickListStyle plain = ui::default_pick_list_style(theme, ui::PickListStatus::Active);
  EXPECT_EQ(drop.text_color, plain.text_color);
  EXPECT_EQ(drop.border.color, plain.border.color);
  EXPECT_EQ(drop.border.radius, Radius::all(10));

  // Text fields fade; a focused one takes the strong accent border, an invalid value a red one.
  const auto plain_field = ui::qt::default_text_input_style(theme, ui::qt::TextInputStatus::Focused);
  const auto field = field_style_a(theme, ui::qt::TextInputStatus::Focused);
  EXPECT_FLOAT_EQ(field.value.a, plain_field.value.a * 0.5f);
  EXPECT_EQ(field.border.color, accent_strong_color());
  EXPECT_FLOAT_EQ(field.border.width, 2.f);
  EXPECT_EQ(field_style_b(theme, ui::qt::TextInputStatus::Focused).border.color, plain_field.border.color.scale_alpha(0.5f));
  EXPECT_EQ(setting_field_style(false, theme, ui::qt::TextInputStatus::Active).border.color, rgb(0xdf676b, 0.5f));
  EXPECT_FLOAT_EQ(thin_scrollbar_style().scroller.a, 0.16f);
}

TEST_F(SharedStyles, ButtonTonesAndStates) {
  Appearance white;
  white.set_palette(accent_palette("#ffffff"));
  store_appearance(white);
  const auto hovered_style = button_style(ButtonTone::Primary, ButtonStatus::Hovered);
  const auto* hovered = gradient_of(hovered_style.background);
  ASSERT_NE(hovered, nullptr);
  EXPECT_FLOAT_EQ(hovered->angle, std::numbers::pi_v<float>);
  EXPECT_EQ(hovered->stops[0].color, Color::white());
  EXPECT_EQ(hovered->stops[1].color, Color::white());
  EXPECT_EQ(button_style(ButtonTone::Primary, ButtonStatus::Active).text_color, rgb(0x0e0e12));

  store_appearance(Appearance{});
  const ButtonStyle secondary = button_style(ButtonTone::Secondary, ButtonStatus::Active);
  for (auto st : {ButtonStatus::Hovered, ButtonStatus::Pressed, ButtonStatus::Disabled}) {
    const ButtonStyle s = button_style(ButtonTone::Secondary, st);
    EXPECT_EQ(s.background, secondary.background);
    EXPECT_EQ(s.text_color, secondary.text_color);
    EXPECT_EQ(s.border, secondary.border);
  }
  for (auto tone : {ButtonTone::Danger, ButtonTone::Plain}) {
    EXPECT_EQ(button_style(tone, ButtonStatus::Disabled).background, button_style(tone, ButtonStatus::Active).background);
  }
  const auto pressed_style = button_style(ButtonTone::Danger, ButtonStatus::Pressed);
  const auto* pressed = gradient_of(pressed_style.background);
  EXPECT_FLOAT_EQ(pressed->stops[1].color.r, rgb(0xc8393f).r * 0.9f);
  // A disabled primary button loses its accent.
  const ButtonStyle off = button_style(ButtonTone::Primary, ButtonStatus::Disabled);
  EXPECT_EQ(off.background, Background{theme_color(kSurfaceColor)});
  EXPECT_EQ(off.text_color, dim_text_color());
}

TEST_F(SharedStyles, ButtonCallbacksFollowTheWrappersHoverAmount) {
  const auto fn = main_button_fn(ButtonTone::Primary);
  const ButtonStyle active = button_style(ButtonTone::Primary, ButtonStatus::Active);
  const ButtonStyle hovered = button_style(ButtonTone::Primary, ButtonStatus::Hovered);
  const ButtonStyle pressed = button_style(ButtonTone::Primary, ButtonStatus::Pressed);
  const ui::Theme theme;
  {
    ui::HoverScope h(true, 0.f);
    EXPECT_EQ(fn(theme, ButtonStatus::Hovered).background, active.background);
  }
  {
    ui::HoverScope h(true, 0.5f);
    EXPECT_EQ(fn(theme, ButtonStatus::Hovered).background, blend_style(active, hovered, 0.5f).background);
    EXPECT_EQ(fn(theme, ButtonStatus::Active).background, blend_style(active, hovered, 0.5f).background);
    EXPECT_EQ(fn(theme, ButtonStatus::Pressed).background, pressed.background);
    EXPECT_EQ(fn(theme, ButtonStatus::Disabled).background,
              button_style(ButtonTone::Primary, ButtonStatus::Disabled).background);
  }
  {
    ui::HoverScope h(true, 1.f);
    EXPECT_EQ(fn(theme, ButtonStatus::Active).background, hovered.background);
  }
  // Outside a wrapper: the status's own look.
  EXPECT_EQ(fn(theme, ButtonStatus::Hovered).background, hovered.background);
  EXPECT_EQ(fn(theme, ButtonStatus::Active).background, active.background);
}

TEST_F(SharedStyles, PageCallbacksWithRulesOfTheirOwn) {
  const ui::Theme theme;
  EXPECT_EQ(rounded_offset_fn(2.5f, -0.5f)(), (ui::Vector{3, -1}));
  EXPECT_EQ(rounded_offset_fn(-2.5f, 0.49f)(), (ui::Vector{-3, 0}));
  {
    ui::BackdropScope popin(true);
    const ContainerStyle s = doctor_page_style();
    EXPECT_FALSE(s.background.has_value());
    EXPECT_FLOAT_EQ(s.border.width, 0.f);
  }
  set_high_contrast(true);
  EXPECT_EQ(doctor_page_style().background, Background{rgb(0x040505, 0.88f)});

  const ButtonStyle nav = settings_nav_button_fn(true)(theme, ButtonStatus::Active);
  EXPECT_FALSE(nav.background.has_value());
  EXPECT_EQ(nav.text_color, accent_text_color());
  EXPECT_EQ(color_swatch_button_fn(rgb(0xff0000), false)(theme, ButtonStatus::Hovered).background,
            Background{theme_color(kSurfaceColor)});
  {
    ui::SwitchProgressScope animating(0.3f);
    EXPECT_EQ(toggle_switch_style(ui::TogglerStatus::Active, true).foreground, Color::transparent());
  }
  const ui::TogglerStyle on = toggle_switch_style(ui::TogglerStatus::Active, true);
  EXPECT_EQ(on.foreground, text_color_on(accent_color()));
  EXPECT_EQ(on.background, accent_color());

  // The stripe keeps its own alpha; the tinted stop always has the draw opacity.
  const auto g_style = notification_card_style_fn(rgb(0xdf676b, 0.5f));
  const auto* g = gradient_of(g_style.background);
  ASSERT_NE(g, nullptr);
  EXPECT_FLOAT_EQ(g->stops[0].color.a, 0.5f);
  EXPECT_FLOAT_EQ(g->stops[2].color.a, 1.f);
  EXPECT_FLOAT_EQ(g->stops[3].color.a, 1.f);
}

}  // namespace
}  // namespace tarvik::app
