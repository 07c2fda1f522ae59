// The sliding switch, the hover veil, the unrolling overlay, the pop-in, and the fade
// and collapse wrappers, driven through the harness with its fake clock.
#include "widgets/animated_wrappers.h"

#include "app_test_support.h"
#include "tarvik/ui/widgets/layout_widgets.h"

namespace tarvik::app {
namespace {

using namespace ui;
using test::Probe;
using test::ProbeLog;
using test::TestMsg;

std::vector<draw::FillQuad> quads(const DisplayList& list) { return list.all<draw::FillQuad>(); }

// Records the draw context it is drawn under and fills its bounds in white at that opacity.
struct ContextProbe final : Widget {
  Lengths size() const override { return {Length::fixed(100), Length::fixed(60)}; }
  Node layout(Tree&, Renderer&, const Limits&) override { return Node(Size{100, 60}); }
  void draw(const Tree&, Renderer& renderer, const Theme&, const Style&, Layout layout, mouse::Cursor,
            const Rectangle&) const override {
    seen.emplace_back(DrawContext::current().opacity, DrawContext::current().backdrop);
    renderer.fill_quad(Quad{layout.bounds(), {}, {}}, Color::white().with_alpha(DrawContext::current().opacity));
  }
  static inline std::vector<std::pair<float, bool>> seen;
};

// ---- Switch: a 40 x 20 track at (20, 20); the knob is 16 x 16 and travels from 22 to 42.

class SwitchTest : public test::WidgetTest {
 protected:
  void show(bool on) {
    h.view(container(animated_switch(toggler(on).size(20).on_toggle([](bool v) {
                       return Message(TestMsg::Clicked, v);
                     }),
                                     on))
               .padding(20));
  }
  // The knob the wrapper draws on top of the toggler, when it draws one: one command
  // more than the toggler draws alone, and the last.
  std::optional<Rectangle> knob() {
    const auto& list = h.draw();
    if (list.size() != alone + 1) return std::nullopt;
    const auto* q = std::get_if<draw::FillQuad>(&list.commands().back());
    if (q == nullptr) return std::nullopt;
    return q->quad.bounds;
  }
  std::size_t alone = 0;
  std::size_t drawn() { return h.draw().size(); }
};

TEST_F(SwitchTest, OnAtItsFirstFrameStaysStillAndAsksForNothing) {
  show(true);
  alone = drawn();
  h.redraw_event();
  EXPECT_EQ(h.take_redraw(), RedrawRequest::wait());
  advance_ms(50);
  h.redraw_event();
  EXPECT_EQ(h.take_redraw(), RedrawRequest::wait());
  EXPECT_EQ(drawn(), alone) << "the toggler draws itself, nothing is added";
}

TEST_F(SwitchTest, TurningOnSlidesTheKnobAndTurningBackReversesFromWhereItStands) {
  show(false);
  h.redraw_event();
  alone = drawn();
  show(true);
  EXPECT_EQ(drawn(), alone) << "before the next redraw request the toggler draws alone";
  h.redraw_event();
  EXPECT_EQ(h.take_redraw(), RedrawRequest::next_frame());
  advance_ms(100);  // t = 0.5: 0.875 of the way
  ASSERT_TRUE(knob());
  EXPECT_EQ(knob()->x, round_half_away(20 * 0.875f + 22));
  EXPECT_EQ(knob()->y, 22);
  {
    // Its colour turns from the neutral knob colour toward the colour that reads on the accent.
    const Color n = Color::rgb8(236, 236, 241);
    const Color c = text_color_on(accent_color());
    const auto* q = std::get_if<draw::FillQuad>(&h.draw().commands().back());
    ASSERT_NE(q, nullptr);
    const Color got = std::get<Color>(q->background);
    EXPECT_NEAR(got.r, n.r + 0.875f * (c.r - n.r), 1e-4f);
    EXPECT_NEAR(got.b, n.b + 0.875f * (c.b - n.b), 1e-4f);
    EXPECT_EQ(q->quad.border.radius, Radius::all(8));
  }

  show(false);
  h.redraw_event();
  h.take_redraw();
  auto& s = h.ui().tree().children.at(0).state_as<AnimatedSwitchState>();
  EXPECT_FLOAT_EQ(s.from, 0.875f);
  advance_ms(100);
  EXPECT_EQ(knob()->x, round_half_away(20 * 0.875f * 0.125f + 22));
  advance_ms(100);
  h.redraw_event();
  EXPECT_EQ(h.take_redraw(), RedrawRequest::wait());
  EXPECT_FALSE(s.start);
  EXPECT_FALSE(knob());

  h.click({30, 30});
  ASSERT_EQ(h.messages().size(), 1u) << "clicks reach the toggler";
}

TEST_F(SwitchTest, WithMotionOffTheChangeShowsAtOnceAndNoFrameIsAsked) {
  set_motion_mode("off");
  show(false);
  h.redraw_event();
  alone = drawn();
  show(true);
  h.redraw_event();
  EXPECT_EQ(h.take_redraw(), RedrawRequest::wait());
  EXPECT_FALSE(knob());
}

// ---- Hover glow over a 100 x 60 probe at (20, 20)

class GlowTest : public test::WidgetTest {
 protected:
  void show() { h.view(container(Element(HoverGlow(Probe({100, 60}, log), 0))).padding(20)); }
  std::optional<Color> veil() {
    for (const auto& q : quads(h.draw())) {
      if (q.background != Background(Color::white())) return std::get<Color>(q.background);
    }
    return std::nullopt;
  }
  std::shared_ptr<ProbeLog> log = std::make_shared<ProbeLog>();
};

TEST_F(GlowTest, FadesInUnderARestingPointerAndOutFromWhereItStood) {
  h.move_to({50, 50});
  show();
  h.redraw_event();
  EXPECT_EQ(h.take_redraw(), RedrawRequest::next_frame());
  advance_ms(60);
  ASSERT_TRUE(veil());
  EXPECT_FLOAT_EQ(veil()->a, 0.875f * 0.045f);
  EXPECT_EQ(veil()->r, 1.f) << "white on the dark palette";
  h.move_to({300, 300});
  EXPECT_FLOAT_EQ(h.ui().tree().children.at(0).state_as<HoverGlowState>().from, 0.875f);
  ASSERT_FALSE(log->events.empty());
  EXPECT_TRUE(log->events.back().is<mouse::CursorMoved>()) << "every event reaches the content";
  EXPECT_EQ(h.last_status(), EventStatus::Ignored);

  store_light_mode(true);
  OpacityScope half(0.5f);
  h.move_to({50, 50});
  advance_ms(200);
  ASSERT_TRUE(veil());
  EXPECT_EQ(veil()->r, 0.f);
  EXPECT_FLOAT_EQ(veil()->a, 0.045f * 0.5f);
}

TEST_F(GlowTest, EdgesAndLevitatingPointersAndMotionOff) {
  set_motion_mode("off");
  show();
  struct Case {
    Point at;
    bool over;
  };
  const Case cases[] = {{{20, 20}, true}, {{120, 50}, false}, {{50, 80}, false}, {{119.5f, 79.5f}, true}};
  for (const Case& c : cases) {
    h.move_to({300, 300});
    h.take_redraw();
    h.move_to(c.at);
    EXPECT_EQ(veil().has_value(), c.over) << c.at.x << "," << c.at.y;
    EXPECT_EQ(h.take_redraw(), c.over ? RedrawRequest::next_frame() : RedrawRequest::wait());
    h.redraw_event();
    EXPECT_EQ(h.take_redraw(), RedrawRequest::wait()) << "one redraw per crossing";
  }
  auto& tree = h.ui().tree();
  std::vector<Message> out;
  Shell shell(out);
  h.move_to({300, 300});
  Element glow(HoverGlow(Probe({100, 60}, log), 0));
  const Node node = Node(Size{100, 60});
  DisplayList renderer(h.text());
  glow.widget().update(tree.children.at(0), make_event(mouse::CursorMoved{{50, 50}}), Layout(node),
                       mouse::Cursor::levitating({50, 50}), renderer, h.clipboard(), shell, {});
  EXPECT_FALSE(tree.children.at(0).state_as<HoverGlowState>().hovered);
}


// ---- Overlay host around a widget whose overlay, when open, is a 100 x `height` box at (10, 10).

struct OpenFlag {
  bool open = false;
  float height = 200;
};

class BoxOverlay final : public Overlay {
 public:
  explicit BoxOverlay(float height) : height_(height) {}
  Node layout(Renderer&, Size) override { return Node(Size{100, height_}).move_to({10, 10}); }
  void draw(Renderer& renderer, const Theme&, const Style&, Layout layout, mouse::Cursor) override {
    renderer.fill_quad(Quad{layout.bounds(), {}, {}}, Color::white().with_alpha(DrawContext::current().opacity));
  }

 private:
  float height_;
};

class Opener final : public Widget {
 public:
  explicit Opener(std::shared_ptr<OpenFlag> flag) : flag_(std::move(flag)) {}
  Lengths size() const override { return {Length::fixed(10), Length::fixed(10)}; }
  Node layout(Tree&, Renderer&, const Limits&) override { return Node(Size{10, 10}); }
  std::unique_ptr<Overlay> overlay(Tree&, Layout, Renderer&, Vector) override {
    if (!flag_->open) return nullptr;
    return std::make_unique<BoxOverlay>(flag_->height);
  }
  void draw(const Tree&, Renderer&, const Theme&, const Style&, Layout, mouse::Cursor,
            const Rectangle&) const override {}

 private:
  std::shared_ptr<OpenFlag> flag_;
};

class OverlayHostTest : public test::WidgetTest {
 protected:
  OverlayHostTest() { h.view(Element(AnimatedOverlayHost(Element(Opener(flag))))); }
  struct Seen {
    std::optional<Rectangle> clip;
    float alpha = 0;
  };
  Seen seen() {
    Seen out;
    const auto& list = h.draw();
    for (const auto& c : list.commands()) {
      if (const auto* p = std::get_if<draw::PushClip>(&c)) out.clip = p->clip;
      if (const auto* q = std::get_if<draw::FillQuad>(&c)) out.alpha = std::get<Color>(q->background).a;
    }
    return out;
  }
  std::shared_ptr<OpenFlag> flag = std::make_shared<OpenFlag>();
};

TEST_F(OverlayHostTest, TheOverlayUnrollsOverAFifthOfASecondEachTimeItOpens) {
  for (int opening = 0; opening < 2; ++opening) {
    flag->open = true;
    Seen s = seen();
    ASSERT_TRUE(s.clip) << opening;
    EXPECT_EQ(*s.clip, (Rectangle{8, 8, 104, round_half_away(0.35f * 200) + 4}));
    EXPECT_LT(s.alpha, 0.01f);
    h.redraw_event();
    EXPECT_EQ(h.take_redraw(), RedrawRequest::next_frame());
    advance_ms(100);
    s = seen();
    EXPECT_EQ(s.clip->height, round_half_away((0.35f + 0.65f * 0.875f) * 200) + 4);  // about 92 %
    EXPECT_FLOAT_EQ(s.alpha, 0.875f);
    advance_ms(100);
    s = seen();
    EXPECT_FALSE(s.clip) << "from 0.2 s the overlay is the content's own";
    EXPECT_FLOAT_EQ(s.alpha, 1.f);
    flag->open = false;
    seen();
  }
}

TEST_F(OverlayHostTest, MotionOffShowsItWholeAndATinyOverlayKeepsOnePixel) {
  flag->open = true;
  flag->height = 1;
  EXPECT_EQ(seen().clip->height, 1 + 4);  // round(0.35) = 0, raised to 1
  flag->open = false;
  seen();
  set_motion_mode("off");
  flag->open = true;
  EXPECT_FALSE(seen().clip);
  h.redraw_event();
  EXPECT_EQ(h.take_redraw(), RedrawRequest::wait());
}

// ---- Pop-in of a 100 x 60 probe at (20, 20)

class PopInTest : public test::WidgetTest {
 protected:
  const DisplayList& show(float progress, float backdrop, std::shared_ptr<ProbeLog> log = nullptr) {
    h.view(container(Element(PopIn(Probe({100, 60}, std::move(log)), {0, 12}, progress, backdrop))).padding(20));
    return h.draw();
  }
};

TEST_F(PopInTest, ShiftScaleFadeAndBackdropFollowTheProgress) {
  struct Case {
    float progress, backdrop;
    bool contrast;
    float shift, scale, backdrop_alpha, content_alpha;
  };
  const Case cases[] = {
      {0, 0, false, 12, 0.96f, 0, 0},
      {0.5f, 0.5f, false, 6, 0.98f, 0.5f * 0.78f, 0.5f},
      {1, 1, false, 0, 1, 0.78f, 1},
      {1, 1, true, 0, 1, 0.88f, 1},
  };
  for (const Case& c : cases) {
    set_high_contrast(c.contrast);
    const auto& list = show(c.progress, c.backdrop);
    const auto q = list.all<draw::FillQuad>();
    ASSERT_EQ(q.size(), 2u);
    EXPECT_EQ(q[0].quad.bounds, (Rectangle{20, 20, 100, 60})) << "the backdrop covers the unshifted bounds";
    EXPECT_FLOAT_EQ(std::get<Color>(q[0].background).a, c.backdrop_alpha) << c.progress;
    const Transformation want =
        Transformation::translate(0, c.shift) * Transformation::scale_about({70, 50}, c.scale);
    std::size_t content = 0;  // the probe's quad, drawn after the backdrop
    for (std::size_t i = 0; i < list.size(); ++i) {
      if (std::holds_alternative<draw::FillQuad>(list.commands()[i])) content = i;
    }
    EXPECT_EQ(list.transforms()[content], want) << c.progress;
  }
  set_high_contrast(false);
}

TEST_F(PopInTest, TheContentDrawsFadedWithTheBackdropFlagAndEventsPassUnchanged) {
  ContextProbe::seen.clear();
  h.view(Element(PopIn(Element(ContextProbe{}), {0, 12}, 0.5f, 1)));
  h.draw();
  ASSERT_EQ(ContextProbe::seen.size(), 1u);
  EXPECT_FLOAT_EQ(ContextProbe::seen[0].first, 0.5f);
  EXPECT_TRUE(ContextProbe::seen[0].second);
  EXPECT_FALSE(DrawContext::current().backdrop);
  EXPECT_FLOAT_EQ(DrawContext::current().opacity, 1.f);

  auto log = std::make_shared<ProbeLog>();
  show(0, 1, log);
  h.click({30, 30});
  EXPECT_EQ(log->events.size(), 3u) << "move, press and release reach the content where it lies";
}

// ---- Fade and collapse

TEST_F(PopInTest, FadeAndCollapseWrappers) {
  h.view(column(CollapseWrapper(Element(FadeWrapper(Element(ContextProbe{}), 0.5f)), 0.5f),
                Probe({10, 10}, nullptr)));
  const auto& list = h.draw();
  const auto q = list.all<draw::FillQuad>();
  ASSERT_EQ(q.size(), 2u);
  EXPECT_FLOAT_EQ(std::get<Color>(q[0].background).a, 0.5f);
  EXPECT_EQ(q[1].quad.bounds.y, 30) << "the collapsed card takes round(60 x 0.5)";
  const auto clips = list.all<draw::PushClip>();
  ASSERT_EQ(clips.size(), 1u);
  EXPECT_EQ(clips[0].clip, (Rectangle{-48, 0, 196, 30}));

  h.view(Element(CollapseWrapper(Probe({100, 60}, nullptr), 0.004f)));
  EXPECT_TRUE(h.draw().all<draw::FillQuad>().empty()) << "below half a pixel nothing is drawn";
  h.view(Element(CollapseWrapper(Probe({100, 60}, nullptr), 1.f)));
  EXPECT_TRUE(h.draw().all<draw::PushClip>().empty());
}

}  // namespace
}  // namespace tarvik::app
