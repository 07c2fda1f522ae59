#include <gtest/gtest.h>

#include <stdexcept>

#include "app/messages.h"
#include "app_test_support.h"
#include "look_test_support.h"
#include "tarvik/ui/display_list.h"
#include "theme/styles.h"
#include "theme_editor/settings_links.h"
#include "widgets/buttons.h"

namespace tarvik::app {
namespace {

using test::rgb;
using ui::Color;

// The launcher widget fixture with the look put back around each test.
class LookBuilders : public test::WidgetTest {
 protected:
  LookBuilders() { test::reset_look(); }
  ~LookBuilders() override { test::reset_look(); }

  std::vector<ui::draw::FillText> texts() {
    std::vector<ui::draw::FillText> out;
    for (const auto& c : h.draw().commands()) {
      if (const auto* t = std::get_if<ui::draw::FillText>(&c)) out.push_back(*t);
    }
    return out;
  }
  std::vector<ui::draw::FillQuad> quads() {
    std::vector<ui::draw::FillQuad> out;
    for (const auto& c : h.draw().commands()) {
      if (const auto* q = std::get_if<ui::draw::FillQuad>(&c)) out.push_back(*q);
    }
    return out;
  }
};

TEST_F(LookBuilders, StatusLinesUnderHighContrastInBothPalettes) {
  set_high_contrast(true);
  const std::pair<ThemeMode, std::uint32_t> cases[] = {{ThemeMode::Dark, 0xceced7}, {ThemeMode::Light, 0x2d3037}};
  for (const auto& [mode, want] : cases) {
    ui::ThemeModeScope forced(mode);
    ui::OpacityScope half(0.5f);
    h.view(secondary_text("Reading your worlds…"));
    const auto drawn = texts();
    ASSERT_EQ(drawn.size(), 1u);
    const Color c = drawn[0].color;
    // The stated bytes are the channels rounded (45.5 and 206.3 among them).
    EXPECT_NEAR(c.r * 255, rgb(want).r * 255, 0.51f) << static_cast<int>(mode);
    EXPECT_NEAR(c.g * 255, rgb(want).g * 255, 0.51f);
    EXPECT_NEAR(c.b * 255, rgb(want).b * 255, 0.51f);
    EXPECT_FLOAT_EQ(c.a, 0.5f);
  }
}

TEST_F(LookBuilders, AButtonWithoutAMessageIsDisabledAndSendsNothing) {
  h.view(ui::column(primary_button("Save as a theme"),
                    primary_button<test::TestMsg>("Play", test::TestMsg::Activate)));
  const auto q = quads();
  ASSERT_EQ(q.size(), 2u);
  EXPECT_EQ(q[0].background, ui::Background{theme_color(kSurfaceColor)});  // the disabled look
  const ui::Layout root(h.layout());
  h.click(root.child(0).bounds().center());
  EXPECT_TRUE(h.take_messages().empty());
  h.click(root.child(1).bounds().center());
  const auto sent = h.take_messages();
  ASSERT_EQ(sent.size(), 1u);
  EXPECT_TRUE(sent[0].is(test::TestMsg::Activate));

  // The danger variant: a white label in the light palette, the quiet one the primary text.
  ui::ThemeModeScope light(ThemeMode::Light);
  h.view(ui::column(secondary_or_danger_button("Leave the party", true, test::TestMsg::Clicked),
                    secondary_or_danger_button("Leave", false, test::TestMsg::Clicked)));
  const auto t = texts();
  ASSERT_EQ(t.size(), 2u);
  EXPECT_EQ(t[0].color, Color::white());
  EXPECT_EQ(t[1].color, rgb(0x0e0e12));
}

TEST_F(LookBuilders, ChipLabelsBakeTheirTextColourAndLetTheBackgroundFollowTheDraw) {
  {
    ui::OpacityScope half(0.5f);
    h.view(chip_label("Installed", false));
  }
  const auto t = texts();
  ASSERT_EQ(t.size(), 1u);
  EXPECT_FLOAT_EQ(t[0].color.a, 0.5f);
  const auto q = quads();
  ASSERT_EQ(q.size(), 1u);
  EXPECT_EQ(q[0].background, ui::Background{theme_color(kSurfaceColor)});
  EXPECT_FLOAT_EQ(q[0].quad.border.width, 1.f);
}

TEST_F(LookBuilders, LinkGroupsShowUpperCaseCaptionsAndShareTheRowEqually) {
  h.view(ui::row(settings_link_group("@ctx:About", ui::elements(settings_link_row("Website", {OpenTarget::Kind::WebAddress,
                                                                                    "https://example.invalid/"}))),
                 settings_link_group("Straße and a much longer caption", {}))
             .width(ui::Length::fill()));
  std::vector<std::string> shown;
  for (const auto& t : texts()) shown.push_back(t.paragraph->spec().content);
  EXPECT_EQ(shown, (std::vector<std::string>{"ABOUT", "Website", "STRASSE AND A MUCH LONGER CAPTION"}));
  const ui::Layout root(h.layout());
  ASSERT_EQ(root.child_count(), 2u);
  EXPECT_FLOAT_EQ(root.child(0).bounds().width, root.child(1).bounds().width);

  // Pressing the row twice sends the same target twice.
  const ui::Point row = root.child(0).child(1).bounds().center();
  h.click(row);
  h.click(row);
  const auto sent = h.take_messages();
  ASSERT_EQ(sent.size(), 2u);
  for (const auto& m : sent) {
    ASSERT_TRUE(m.is(AppMsg::OpenSharedFolder));
    EXPECT_EQ(*m.get<OpenTarget>(), (OpenTarget{OpenTarget::Kind::WebAddress, "https://example.invalid/"}));
  }
}

TEST_F(LookBuilders, NewsWidthLimitLeavesTheRestOnTheRight) {
  for (const auto& [window, want] : {std::pair{600.f, 600.f}, std::pair{1400.f, 980.f}}) {
    h.resize({window, 400});
    h.view(max_width_news(ScrollArea{ui::Scrollable(ui::Element(ui::Space(ui::Length::fill(), ui::px(900))))}, 980));
    const ui::Rectangle content = ui::Layout(h.layout()).child(0).bounds();
    EXPECT_FLOAT_EQ(content.x, 0.f) << window;
    EXPECT_FLOAT_EQ(content.width, want) << window;
  }
}

TEST_F(LookBuilders, ThemeEditorChipsAndSwatches) {
  h.view(ui::row(theme_label_from_key("@nav:Home", true), theme_label_from_key("Library", false),
                 theme_picker_swatch(accent_palette("blue"), 0.25f, true)));
  std::vector<std::string> shown;
  std::vector<Color> colours;
  for (const auto& t : texts()) {
    shown.push_back(t.paragraph->spec().content);
    colours.push_back(t.color);
  }
  EXPECT_EQ(shown, (std::vector<std::string>{"Home", "Library"}));
  EXPECT_EQ(colours[0], rgb(0xececf1));
  EXPECT_EQ(colours[1], muted_text_color());
  // The swatch shows the palette's own light colours whatever the window's palette.
  const auto q = quads();
  ASSERT_GE(q.size(), 3u);
  EXPECT_EQ(q[q.size() - 2].background, ui::Background{rgb(0xf7f8f5)});
  EXPECT_EQ(q.back().background, ui::Background{rgb(0x2f6fc9)});
  EXPECT_EQ(q.back().quad.border.radius, ui::Radius::all(1.25f));
}

// A box filled with the page colour, resolved when it draws.
ui::Element page_box(float w) {
  return ui::container(ui::Space(ui::px(w), ui::px(20))).style(container_style_fn(page_card_style));
}

class Throws final : public ui::Widget {
 public:
  ui::Lengths size() const override { return {ui::px(10), ui::px(10)}; }
  ui::Node layout(ui::Tree&, ui::Renderer&, const ui::Limits& limits) override {
    return ui::Node(limits.resolve(size().width, size().height, {10, 10}));
  }
  void draw(const ui::Tree&, ui::Renderer&, const ui::Theme&, const ui::Style&, ui::Layout, ui::mouse::Cursor,
            const ui::Rectangle&) const override {
    EXPECT_TRUE(light_palette_in_use());
    throw std::runtime_error("draw failed");
  }
};

TEST_F(LookBuilders, AForcedPaletteHoldsForTheContentOnly) {
  ui::ThemeModeScope dark(ThemeMode::Dark);
  h.view(ui::column(page_box(40), ThemeModeScope(page_box(30), ThemeMode::Light), page_box(20)));
  const auto q = quads();
  ASSERT_EQ(q.size(), 3u);
  EXPECT_EQ(q[0].background, ui::Background{rgb(0x0e0e12)});
  EXPECT_EQ(q[1].background, ui::Background{rgb(0xf7f8f5)});
  EXPECT_EQ(q[2].background, ui::Background{rgb(0x0e0e12)});
  EXPECT_EQ(ui::DrawContext::current().theme_mode, ThemeMode::Dark);

  h.view(ThemeModeScope(Throws(), ThemeMode::Light));
  EXPECT_THROW(h.draw(), std::runtime_error);
  EXPECT_EQ(ui::DrawContext::current().theme_mode, ThemeMode::Dark);
}

}  // namespace
}  // namespace tarvik::app
