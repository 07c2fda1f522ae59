#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "app_test_support.h"
#include "look_test_support.h"
#include "motion/motion.h"
#include "tarvik/ui/accessibility.h"
#include "tarvik/ui/display_list.h"
#include "tarvik/ui/widgets/text.h"
#include "widgets/icon_element.h"
#include "widgets/page_wrappers.h"
#include "widgets/placeholders.h"
#include "widgets/shared_builders.h"
#include "widgets/social_controls.h"

namespace tarvik::app {
namespace {

using test::rgb;
using ui::Color;

// Collects the accessibility hints a tree reports.
class HintRecorder final : public ui::Operation {
 public:
  void custom(const ui::Id*, const ui::Rectangle&, ui::CustomValue value) override {
    if (const auto* hint = value.get<ui::A11yHint>()) hints.push_back(*hint);
  }
  std::vector<ui::A11yHint> hints;
};

class SharedLook : public test::WidgetTest {
 protected:
  SharedLook() { test::reset_look(); }
  ~SharedLook() override { test::reset_look(); }

  template <class T>
  std::vector<T> drawn() {
    std::vector<T> out;
    for (const auto& c : h.draw().commands()) {
      if (const auto* t = std::get_if<T>(&c)) out.push_back(*t);
    }
    return out;
  }
  std::vector<ui::A11yHint> hints() {
    HintRecorder rec;
    h.operate_with(rec);
    return rec.hints;
  }
  std::string text_of(const ui::draw::FillText& t) { return t.paragraph->spec().content; }
};

TEST_F(SharedLook, IconElementsHaveTheirSizeColourAndName) {
  const Color colour = rgb(0x3366cc);
  h.view(ui::row(icon_element(15, 20, colour), icon_element(17, 13, colour), icon_element(40, 16, colour)));
  auto svgs = drawn<ui::draw::DrawSvg>();
  ASSERT_EQ(svgs.size(), 3u);
  EXPECT_EQ(svgs[0].bounds.width, 20);
  EXPECT_EQ(svgs[0].bounds.height, 20);
  EXPECT_EQ(svgs[1].bounds.width, 13);
  EXPECT_EQ(svgs[1].bounds.height, 13);
  EXPECT_EQ(svgs[0].svg.id, icon_svg(15).id);
  const auto named = hints();
  ASSERT_EQ(named.size(), 1u);  // 17 and 40 have no name
  EXPECT_EQ(named[0].kind, ui::A11yHint::Kind::Image);
  EXPECT_EQ(named[0].text, "Back");

  // Hovered and pressed, the colour stays.
  h.move_to(svgs[0].bounds.center());
  h.press();
  for (const auto& s : drawn<ui::draw::DrawSvg>()) EXPECT_EQ(s.color, colour);
  h.release();
}

TEST_F(SharedLook, CheckboxRingFollowsCornersAndCheckLineBadgeIsAFaintCircle) {
  const std::pair<float, float> corners[] = {{0.25f, 2.5f}, {1.f, 10.f}};
  for (const auto& [factor, radius] : corners) {
    Appearance look;
    look.corners = factor;
    store_appearance(look);
    EXPECT_FLOAT_EQ(focusable_checkbox(ui::text("x"), test::TestMsg::Activate).radius(), radius);
  }

  for (const auto mode : {ThemeMode::Dark, ThemeMode::Light}) {
    ui::ThemeModeScope forced(mode);
    ui::OpacityScope half(0.5f);
    h.view(setup_check_line("2 profiles kept"));
    const auto quads = drawn<ui::draw::FillQuad>();
    const auto svgs = drawn<ui::draw::DrawSvg>();
    ASSERT_EQ(quads.size(), 1u);
    ASSERT_EQ(svgs.size(), 1u);
    EXPECT_EQ(quads[0].quad.bounds.width, 22);
    EXPECT_EQ(quads[0].quad.bounds.height, 22);
    EXPECT_EQ(quads[0].quad.border.radius, ui::Radius::all(11));
    const Color check = *svgs[0].color;
    EXPECT_EQ(check, rgb(mode == ThemeMode::Dark ? 0x4fbf6a : 0x217037, 0.5f));
    const Color bg = std::get<Color>(quads[0].background);
    EXPECT_EQ(bg.with_alpha(1), check.with_alpha(1));
    EXPECT_FLOAT_EQ(bg.a, 0.16f * check.a);
  }
}

TEST_F(SharedLook, EmptyStateWrapsItsExplanationCentredWithin420) {
  h.view(empty_state(4, "No screenshots yet",
                     "Screenshots you take in the game show up here, newest first, with the world and the day they "
                     "were taken, so that you can find the one you want again."));
  const auto texts = drawn<ui::draw::FillText>();
  ASSERT_EQ(texts.size(), 2u);
  const auto& body = texts[1];
  EXPECT_EQ(body.paragraph->spec().bounds.width, 420);
  EXPECT_EQ(body.paragraph->spec().align_x, ui::Alignment::Center);
  EXPECT_GT(body.paragraph->line_count(), 1u);
  EXPECT_EQ(hints().at(0).text, "Clips");
}

TEST_F(SharedLook, PlaceholdersPulseInInkIgnoringTheDrawOpacity) {
  ui::ThemeModeScope light(ThemeMode::Light);
  const std::pair<float, float> pulses[] = {{1.f, 0.10f}, {0.f, 0.05f}, {0.5f, 0.075f}};
  for (const auto& [pulse, alpha] : pulses) {
    for (const float opacity : {1.f, 0.5f}) {
      ui::OpacityScope fade(opacity);
      h.view(ui::column(skeleton_block(52, 52, pulse), skeleton_fill_bar(11, pulse, 10),
                        skeleton_sized_block(84, 32, pulse, 12))
                 .width(ui::Length::fill()));
      const auto quads = drawn<ui::draw::FillQuad>();
      ASSERT_EQ(quads.size(), 3u);
      for (const auto& q : quads) EXPECT_EQ(std::get<Color>(q.background), Color(0, 0, 0, alpha)) << pulse;
      EXPECT_EQ(quads[0].quad.border.radius, ui::Radius::all(6));
      EXPECT_EQ(quads[1].quad.bounds.width, 800);
      EXPECT_EQ(quads[1].quad.border.radius, ui::Radius::all(10));
      EXPECT_EQ(quads[2].quad.bounds.width, 84);
      EXPECT_EQ(quads[2].quad.border.width, 0);
    }
  }
}

TEST_F(SharedLook, DangerIconButtonIsRedButItsTooltipIsNot) {
  const std::pair<ThemeMode, std::pair<std::uint32_t, std::uint32_t>> cases[] = {
      {ThemeMode::Dark, {0xdf676b, 0xececf1}}, {ThemeMode::Light, {0xb43339, 0x0e0e12}}};
  for (const auto& [mode, colours] : cases) {
    ui::ThemeModeScope forced(mode);
    h.view(ui::container(tooltip_icon_button(32, "Delete", test::TestMsg::Clicked, true)).padding(100));
    const auto svgs = drawn<ui::draw::DrawSvg>();
    ASSERT_EQ(svgs.size(), 1u);
    EXPECT_EQ(*svgs[0].color, rgb(colours.first));
    EXPECT_EQ(svgs[0].bounds.width, 15);
    h.move_to(svgs[0].bounds.center());
    const auto texts = drawn<ui::draw::FillText>();
    ASSERT_EQ(texts.size(), 1u);
    EXPECT_EQ(text_of(texts[0]), "Delete");
    EXPECT_EQ(texts[0].color, rgb(colours.second));
    EXPECT_LT(texts[0].position.y, svgs[0].bounds.y);  // above the button
    h.click(svgs[0].bounds.center());
    EXPECT_EQ(h.take_messages().size(), 1u);
    h.leave();
  }
}

TEST_F(SharedLook, SlideInShiftsByTheEasedRemainderUntilDone) {
  set_motion_mode("on");
  const auto shift = [&](float t, float dy) -> std::optional<float> {
    h.view(slide_in(ui::text("entering"), t, 0, dy));
    for (const auto& c : h.draw().commands()) {
      if (const auto* p = std::get_if<ui::draw::PushTransform>(&c)) return p->transformation.f;
    }
    return std::nullopt;
  };
  EXPECT_EQ(shift(0.5f, 10), 1.f);     // 10 x 0.125 = 1.25
  EXPECT_EQ(shift(0.f, -10), -10.f);
  EXPECT_EQ(shift(-0.5f, -10), -10.f);
  EXPECT_EQ(shift(0.999f, 10), std::nullopt);
  EXPECT_EQ(shift(1.f, 10), std::nullopt);
  set_motion_mode("off");
  EXPECT_EQ(shift(0.f, 10), std::nullopt);
  // The element keeps its place in the layout while it is drawn shifted.
  set_motion_mode("on");
  h.view(slide_in(ui::text("entering"), 0, 0, 10));
  EXPECT_EQ(ui::Layout(h.layout()).bounds().y, 0);
}

TEST_F(SharedLook, ScrollAreaFillsOnlyAroundFillingContent) {
  EXPECT_TRUE(scroll_area(ui::Space(ui::Length::fill(), ui::Length::fixed(10))).scrollable.size().width.is_fill());
  EXPECT_FALSE(scroll_area(ui::Space(ui::Length::fixed(50), ui::Length::fixed(10))).scrollable.size().width.is_fill());
  EXPECT_FALSE(scroll_area(ui::text("shrinks")).scrollable.size().height.is_fill());
}

TEST_F(SharedLook, SocialBadgesLabelsAndTrends) {
  const std::pair<std::uint32_t, const char*> counts[] = {
      {0, "0"}, {9, "9"}, {10, "10"}, {99, "99"}, {100, "99+"}, {4294967295u, "99+"}};
  for (const auto& [n, shown] : counts) EXPECT_EQ(count_badge_text(n), shown) << n;

  h.view(ui::column(section_label_social("straße"), section_label_social("Online")));
  const auto labels = drawn<ui::draw::FillText>();
  ASSERT_EQ(labels.size(), 2u);
  EXPECT_EQ(text_of(labels[0]), "STRASSE");
  EXPECT_EQ(text_of(labels[1]), "ONLINE");

  h.view(ui::column(trend_chip({"−12%", 0}), trend_chip({"No change", 2}), trend_chip({"+5%", 1})));
  const auto quads = drawn<ui::draw::FillQuad>();
  const auto texts = drawn<ui::draw::FillText>();
  ASSERT_EQ(quads.size(), 3u);
  EXPECT_EQ(quads[0].background, quads[1].background);
  EXPECT_EQ(texts[0].color, texts[1].color);
  EXPECT_EQ(std::get<Color>(quads[0].background), Color(1, 1, 1, 0.07f));
  EXPECT_EQ(std::get<Color>(quads[2].background), rgb(0x4fbf6a, 0.13f));
  EXPECT_EQ(texts[2].color, rgb(0x4fbf6a));
  EXPECT_EQ(quads[0].quad.border.radius, ui::Radius::all(999));
}

TEST_F(SharedLook, SocialButtonsKeepTheirBoxesAndAMessagelessTextButtonIsInert) {
  h.view(ui::row(icon_button_social_small(35, test::TestMsg::Choose0),
                 focusable_button_element(icon_button_social(20, test::TestMsg::Choose1)),
                 ui::Element(text_button_social<test::TestMsg>("Join", std::nullopt))));
  const ui::Layout root(h.layout());
  EXPECT_EQ(root.child(0).bounds().width, 28);
  EXPECT_EQ(root.child(0).bounds().height, 28);
  EXPECT_EQ(root.child(1).bounds().width, 30);
  EXPECT_EQ(root.child(1).bounds().height, 30);
  h.click(root.child(2).bounds().center());
  EXPECT_TRUE(h.take_messages().empty());
  h.click(root.child(0).bounds().center());
  const auto sent = h.take_messages();
  ASSERT_EQ(sent.size(), 1u);
  EXPECT_TRUE(sent[0].is(test::TestMsg::Choose0));
}

TEST_F(SharedLook, ProfileSettingCardIsHighlightedOnlyByItsSourceText) {
  const std::pair<std::optional<std::string>, float> cases[] = {{std::nullopt, 1.f}, {"@settings:Name", 1.5f}, {"Name", 1.f}};
  for (const auto& [key, width] : cases) {
    h.view(profile_setting_card(key, "@settings:Name", ui::text("body")));
    const auto quads = drawn<ui::draw::FillQuad>();
    ASSERT_EQ(quads.size(), 1u);
    EXPECT_FLOAT_EQ(quads[0].quad.border.width, width) << key.value_or("none");
    EXPECT_EQ(text_of(drawn<ui::draw::FillText>().at(0)), "Name");  // the context prefix dropped
  }
  h.view(profile_setting_card(std::nullopt, "@Name", ui::text("body")));
  EXPECT_EQ(text_of(drawn<ui::draw::FillText>().at(0)), "@Name");
}

TEST_F(SharedLook, LogButtonsNameOnlyTheToolbarIconsAndAllPress) {
  h.view(ui::row(log_icon_button(12, "Open folder", test::TestMsg::Choose0),
                 log_icon_button(30, "Reload", test::TestMsg::Choose1)));
  const auto named = hints();
  ASSERT_EQ(named.size(), 1u);
  EXPECT_EQ(named[0].text, "Open folder");
  const ui::Layout root(h.layout());
  h.click(root.child(1).bounds().center());
  const auto sent = h.take_messages();
  ASSERT_EQ(sent.size(), 1u);
  EXPECT_TRUE(sent[0].is(test::TestMsg::Choose1));
}

TEST(MessageClosures, CopyWhatTheyCapturedOnEveryCall) {
  const auto number = group_number_msg(test::TestMsg::Choose0, "room");
  for (int i = 0; i < 2; ++i) {
    const ui::Message m = number(7);
    ASSERT_TRUE(m.is(test::TestMsg::Choose0));
    using NumberPayload = std::pair<std::string, std::int32_t>;
    EXPECT_EQ(*m.get<NumberPayload>(), NumberPayload("room", 7));
  }
  const ui::Message text = group_text_msg(test::TestMsg::Choose1, "room")(std::string("hi"));
  using TextPayload = std::pair<std::string, std::string>;
  EXPECT_EQ(*text.get<TextPayload>(), TextPayload("room", "hi"));
  const ui::Message wrapped = popout_chat_msg(test::TestMsg::Clicked, 3u)(ui::Message(test::TestMsg::Next));
  const auto* pair = wrapped.get<std::pair<unsigned, ui::Message>>();
  ASSERT_NE(pair, nullptr);
  EXPECT_EQ(pair->first, 3u);
  EXPECT_TRUE(pair->second.is(test::TestMsg::Next));
  const auto pick = pick_update_choice("sodium");
  EXPECT_EQ(pick("0.5.8"), std::make_pair(std::string("sodium"), std::string("0.5.8")));
  EXPECT_EQ(pick("0.5.9").first, "sodium");
  EXPECT_EQ(compose_message_fn([](int v) { return v * 2; }, [](int v) { return v + 1; })(4), 10);
}

}  // namespace
}  // namespace tarvik::app
