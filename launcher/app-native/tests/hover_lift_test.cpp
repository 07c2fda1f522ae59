#include "smooth/hover_lift.h"

#include "app_test_support.h"
#include "tarvik/ui/draw_context.h"
#include "tarvik/ui/widgets/layout_widgets.h"

namespace tarvik::app {
namespace {

using namespace ui;
using test::Probe;

// The card sits at (20, 20), 100 x 60; the probe fills it with white.
class HoverLiftTest : public test::WidgetTest {
 protected:
  void show(HoverLiftLook look) { h.view(container(Element(hover_lift(Probe({100, 60}, nullptr), look))).padding(20)); }
  HoverLiftState& state() { return h.ui().tree().children.at(0).state_as<HoverLiftState>(); }
  struct Frame {
    std::vector<draw::FillQuad> extra;  // quads other than the card's own
    Transformation card_transform;
  };
  Frame drawn() {
    Frame f;
    const auto& list = h.draw();
    for (std::size_t i = 0; i < list.size(); ++i) {
      const auto* q = std::get_if<draw::FillQuad>(&list.commands()[i]);
      if (q == nullptr) continue;
      if (q->background == Background(Color::white())) {
        f.card_transform = list.transforms()[i];
      } else {
        f.extra.push_back(*q);
      }
    }
    return f;
  }
};

TEST_F(HoverLiftTest, LiftRisesWithItsShadowAndStaysFlatBelowTheFirstPixel) {
  show(HoverLiftLook::Lift);
  h.move_to({50, 50});
  EXPECT_EQ(h.take_redraw(), RedrawRequest::next_frame());
  advance_ms(5);  // a = 0.12: 4a rounds to 0
  auto f = drawn();
  EXPECT_TRUE(f.extra.empty());
  EXPECT_TRUE(f.card_transform.is_identity());

  advance_ms(55);  // 0.06 s: a = 0.875, lift 4
  f = drawn();
  EXPECT_EQ(f.card_transform, Transformation::translate(0, -4));
  ASSERT_EQ(f.extra.size(), 1u);
  const Quad& s = f.extra[0].quad;
  EXPECT_EQ(s.bounds, (Rectangle{22, 18, 96, 56}));
  EXPECT_EQ(s.border.radius, Radius::all(16));
  EXPECT_FLOAT_EQ(s.shadow.color.a, 0.42f * 0.875f);  // dark palette
  EXPECT_FLOAT_EQ(s.shadow.offset.y, 6.f * 0.875f);
  EXPECT_FLOAT_EQ(s.shadow.blur_radius, 18.f * 0.875f);
  EXPECT_EQ(f.extra[0].background, Background(Color::transparent()));

  // Under a light palette and a half fade the shadow is lighter.
  ThemeModeScope light(ThemeMode::Light);
  OpacityScope half(0.5f);
  advance_ms(100);
  f = drawn();
  ASSERT_EQ(f.extra.size(), 1u);
  EXPECT_FLOAT_EQ(f.extra[0].quad.shadow.color.a, 0.16f * 0.5f);
}

TEST_F(HoverLiftTest, LeavingHalfWayFallsBackFromWhereTheCardStands) {
  show(HoverLiftLook::Slide);
  h.move_to({50, 50});
  advance_ms(60);
  h.redraw_event();
  EXPECT_EQ(h.take_redraw(), RedrawRequest::next_frame());
  h.move_to({300, 300});
  EXPECT_FLOAT_EQ(state().amount_at_change, 0.875f);
  EXPECT_FLOAT_EQ(state().amount(h.clock().monotonic_now()), 0.875f);
  advance_ms(60);
  EXPECT_FLOAT_EQ(state().amount(h.clock().monotonic_now()), 0.875f * 0.125f);
  EXPECT_EQ(drawn().card_transform, Transformation::identity());  // 4 x 0.11 rounds to 0
  advance_ms(60);
  h.take_redraw();
  h.redraw_event();
  EXPECT_EQ(h.take_redraw(), RedrawRequest::wait());
  EXPECT_FALSE(state().changed_at.has_value());

  h.move_to({50, 50});
  advance_ms(200);
  EXPECT_EQ(drawn().card_transform, Transformation::translate(4, 0));
  EXPECT_TRUE(drawn().extra.empty());
}

TEST_F(HoverLiftTest, OutlineAddsShadowAndAccentBorderFadingInWithTheAmount) {
  show(HoverLiftLook::Outline);
  h.move_to({50, 50});
  EXPECT_TRUE(drawn().extra.empty());  // a = 0
  advance_ms(200);
  auto f = drawn();
  EXPECT_TRUE(f.card_transform.is_identity());
  ASSERT_EQ(f.extra.size(), 2u);
  EXPECT_EQ(f.extra[0].quad.bounds, (Rectangle{22, 22, 96, 56}));
  EXPECT_FLOAT_EQ(f.extra[0].quad.shadow.color.a, 0.40f);
  EXPECT_EQ(f.extra[1].quad.bounds, (Rectangle{20, 20, 100, 60}));
  EXPECT_EQ(f.extra[1].quad.border.width, 1.f);
  EXPECT_EQ(f.extra[1].quad.border.color, accent_color().with_alpha(0.55f));
}

TEST_F(HoverLiftTest, WithoutMotionNoLookDrawsButHoverIsStillRecorded) {
  set_motion_mode("off");
  for (auto look : {HoverLiftLook::Lift, HoverLiftLook::Slide, HoverLiftLook::Outline}) {
    show(look);
    h.move_to({300, 300});
    h.take_redraw();
    h.move_to({50, 50});
    EXPECT_EQ(h.take_redraw(), RedrawRequest::next_frame());
    EXPECT_TRUE(state().hovered);
    EXPECT_FALSE(state().changed_at.has_value());
    advance_ms(200);
    auto f = drawn();
    EXPECT_TRUE(f.extra.empty());
    EXPECT_TRUE(f.card_transform.is_identity());
  }
}

}  // namespace
}  // namespace tarvik::app
