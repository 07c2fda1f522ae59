#include "focus/focus_wrapper.h"

#include "app_test_support.h"
#include "tarvik/ui/widgets/controls.h"
#include "tarvik/ui/widgets/layout_widgets.h"

namespace tarvik::app {
namespace {

using namespace ui;
using test::Probe;
using test::ProbeLog;
using test::TestMsg;
namespace kb = ui::keyboard;

// The wrapper sits at (20, 20), 100 x 36.
constexpr Rectangle kBounds{20, 20, 100, 36};

class FocusWrapperTest : public test::WidgetTest {
 protected:
  Element wrapped(FocusWrapper w) { return container(Element(std::move(w))).padding(20); }
  FocusWrapper activating() { return wrap_focusable(Probe({100, 36}, log), Message(TestMsg::Activate)); }
  FocusWrapper stepping() {
    return wrap_focusable(Probe({100, 36}, log), std::nullopt).arrows(TestMsg::Previous, TestMsg::Next);
  }
  void focus() { h.operate(operation::focus_next()); }
  std::vector<draw::FillQuad> rings() {
    std::vector<draw::FillQuad> out;
    for (const auto& q : h.draw().all<draw::FillQuad>()) {
      if (q.quad.border.width == 2.f) out.push_back(q);
    }
    return out;
  }

  std::shared_ptr<ProbeLog> log = std::make_shared<ProbeLog>();
};

TEST_F(FocusWrapperTest, KeysWhileFocusedPublishAndCaptureOrReachTheContent) {
  struct Case {
    const char* name;
    bool arrows;
    kb::Named key;
    kb::Modifiers mods;
    std::optional<TestMsg> published;  // nothing: the content sees the key
  };
  const Case cases[] = {
      {"enter", false, kb::Named::Enter, {}, TestMsg::Activate},
      {"space", false, kb::Named::Space, {}, TestMsg::Activate},
      {"shift+enter", false, kb::Named::Enter, {.shift = true}, TestMsg::Activate},
      {"ctrl+enter", false, kb::Named::Enter, {.control = true}, std::nullopt},
      {"alt+enter", false, kb::Named::Enter, {.alt = true}, std::nullopt},
      {"tab", false, kb::Named::Tab, {}, std::nullopt},
      {"arrow without arrows", false, kb::Named::ArrowDown, {}, std::nullopt},
      {"right", true, kb::Named::ArrowRight, {}, TestMsg::Next},
      {"down", true, kb::Named::ArrowDown, {}, TestMsg::Next},
      {"left", true, kb::Named::ArrowLeft, {}, TestMsg::Previous},
      {"up", true, kb::Named::ArrowUp, {}, TestMsg::Previous},
      {"enter without on_activate", true, kb::Named::Enter, {}, std::nullopt},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    log->events.clear();
    h.view(wrapped(c.arrows ? stepping() : activating()));
    focus();
    h.event(make_event(kb::KeyPressed{kb::Key::named_key(c.key), c.mods, {}, false}));
    auto messages = h.take_messages();
    if (c.published) {
      ASSERT_EQ(messages.size(), 1u);
      EXPECT_TRUE(messages[0].is(*c.published));
      EXPECT_EQ(h.last_status(), EventStatus::Captured);
      EXPECT_EQ(log->key_presses(), 0u);
    } else {
      EXPECT_TRUE(messages.empty());
      EXPECT_EQ(h.last_status(), EventStatus::Ignored);
      EXPECT_EQ(log->key_presses(), 1u);
    }
    h.operate(operation::unfocus_all());
  }
}

TEST_F(FocusWrapperTest, OnlyAFocusedWrapperAnswersKeysAndAnyPressRemovesFocus) {
  h.view(wrapped(activating()));
  h.key(kb::Named::Enter);
  EXPECT_TRUE(h.take_messages().empty());

  for (auto [where, button] : {std::pair{Point{400, 400}, mouse::Button::Left},
                               std::pair{Point{50, 30}, mouse::Button::Right}}) {
    focus();
    EXPECT_EQ(rings().size(), 1u);
    h.move_to(where);
    h.press(button);
    h.release(button);
    h.key(kb::Named::Enter);
    EXPECT_TRUE(h.take_messages().empty());
    EXPECT_TRUE(rings().empty());
  }
}

TEST_F(FocusWrapperTest, RingIsDrawnOnlyWhileFocusedAroundTheUnscaledBounds) {
  h.view(wrapped(activating()));
  EXPECT_TRUE(rings().empty());
  focus();
  auto ring = rings();
  ASSERT_EQ(ring.size(), 1u);
  EXPECT_EQ(ring[0].quad.bounds, (Rectangle{16, 16, 108, 44}));
  EXPECT_EQ(ring[0].quad.border.radius, Radius::all(14));  // corners 1.0 x 10 + 4
  EXPECT_EQ(ring[0].background, Background(Color::transparent()));
  EXPECT_EQ(ring[0].quad.border.color, accent_text_color());

  // A pressed wrapper scales its content, not its ring (the press itself takes the
  // focus away, so focus comes back after it).
  h.move_to({50, 30});
  h.press();
  advance_ms(200);
  focus();
  const auto& list = h.draw();
  const auto transforms = list.all<draw::PushTransform>();
  ASSERT_EQ(transforms.size(), 1u);
  EXPECT_EQ(transforms[0].transformation, Transformation::scale_about(kBounds.center(), 0.97f));
  const auto quads = list.all<draw::FillQuad>();
  ASSERT_EQ(quads.size(), 2u);
  EXPECT_EQ(quads[1].quad.border.width, 2.f);
  EXPECT_EQ(list.transforms().back(), Transformation::identity());
}

TEST_F(FocusWrapperTest, RadiusComesFromTheCornersOrTheButtonRecord) {
  store_appearance(Appearance{.corners = 0.25f});
  EXPECT_FLOAT_EQ(wrap_focusable(Probe({10, 10}, nullptr), std::nullopt).radius(), 2.5f);

  h.view(container(focusable_button_element(
                       {.accessible = {}, .radius = 0.f, .control = Probe({100, 36}, log), .message = TestMsg::Activate}))
             .padding(20));
  focus();
  auto ring = rings();
  ASSERT_EQ(ring.size(), 1u);
  EXPECT_EQ(ring[0].quad.border.radius, Radius::all(4));
  h.key(kb::Named::Space);
  ASSERT_EQ(h.messages().size(), 1u);
  EXPECT_TRUE(h.messages()[0].is(TestMsg::Activate));
}

TEST_F(FocusWrapperTest, NonInteractiveWrapperIsSkippedByFocusAndHidesOuterHover) {
  auto inner = wrap_focusable(Probe({100, 36}, log), std::nullopt);
  h.view(wrapped(wrap_focusable(container(Element(std::move(inner))), Message(TestMsg::Activate))));
  h.move_to({50, 30});
  advance_ms(200);
  h.redraw_event();
  h.operate(operation::focus_next());
  h.operate(operation::focus_next());  // one focusable: stays on the outer wrapper
  auto ring = rings();
  ASSERT_EQ(ring.size(), 1u);
  EXPECT_EQ(ring[0].quad.bounds, (Rectangle{16, 16, 108, 44}));
  ASSERT_FALSE(log->hover_at_draw.empty());
  EXPECT_EQ(log->hover_at_draw.back(), (std::pair<std::uint32_t, float>{0u, 0.f}));
  // It still passes every event on and loses focus on a press.
  EXPECT_FALSE(log->events.empty());
}

TEST(PressScale, RoundsToHundredthsAndCapsAtThreePercentOrEightPixels) {
  struct Case {
    float w, h, p, scale;
  };
  const Case cases[] = {
      {100, 36, 0.1f, 1.f},  {100, 36, 1.f, 0.97f}, {600, 200, 1.f, 0.99f},
      {20, 20, 1.f, 0.97f},  {100, 36, 0.5f, 0.99f}, {0, 0, 1.f, 0.97f},
      {100, 36, 0.f, 1.f},
  };
  for (const auto& c : cases) {
    EXPECT_FLOAT_EQ(press_scale(c.w, c.h, c.p), c.scale) << c.w << "x" << c.h << " p=" << c.p;
  }
}

TEST_F(FocusWrapperTest, HoverEasesIntoTheDrawContextAndAsksForFramesOnlyWhileMoving) {
  h.view(wrapped(activating()));
  h.move_to({50, 30});
  EXPECT_EQ(h.take_redraw(), RedrawRequest::next_frame());
  advance_ms(60);
  h.draw();
  ASSERT_EQ(log->hover_at_draw.size(), 1u);
  EXPECT_EQ(log->hover_at_draw[0].first, 1u);
  EXPECT_FLOAT_EQ(log->hover_at_draw[0].second, 0.875f);
  h.redraw_event();
  EXPECT_EQ(h.take_redraw(), RedrawRequest::next_frame());
  advance_ms(60);
  h.redraw_event();  // 0.12 s: at rest
  EXPECT_EQ(h.take_redraw(), RedrawRequest::wait());
  h.draw();
  EXPECT_FLOAT_EQ(log->hover_at_draw.back().second, 1.f);

  // Leaving half-way back starts from where the hover stands.
  h.move_to({400, 400});
  advance_ms(60);
  h.draw();
  EXPECT_FLOAT_EQ(log->hover_at_draw.back().second, 0.125f);
}

TEST_F(FocusWrapperTest, WithoutMotionPressJumpsAndHoverFlagIsOff) {
  set_motion_mode("off");
  h.view(wrapped(activating()));
  h.move_to({50, 30});
  EXPECT_EQ(h.take_redraw(), RedrawRequest::next_frame());  // the hover change itself
  h.press();
  h.take_redraw();
  h.redraw_event();
  EXPECT_EQ(h.take_redraw(), RedrawRequest::wait());
  const auto& list = h.draw();
  ASSERT_EQ(list.all<draw::PushTransform>().size(), 1u);
  EXPECT_EQ(list.all<draw::PushTransform>()[0].transformation, Transformation::scale_about(kBounds.center(), 0.97f));
  EXPECT_EQ(log->hover_at_draw.back(), (std::pair<std::uint32_t, float>{0u, 0.f}));

  // Dragged out and released outside: the press ends.
  h.move_to({400, 400});
  h.release();
  EXPECT_TRUE(h.draw().all<draw::PushTransform>().empty());
}

// A content that opens a pop-up on a left press at its centre and closes it on the next.
struct ComboState {
  bool open = false;
  int presses = 0;
};
class FakeCombo final : public Widget {
 public:
  Lengths size() const override { return {Length::fixed(100), Length::fixed(36)}; }
  Node layout(Tree&, Renderer&, const Limits&) override { return Node(Size{100, 36}); }
  Tag tag() const override { return Tag::of<ComboState>(); }
  State state() const override { return State::make(ComboState{}); }
  void update(Tree& tree, const Event& event, Layout layout, mouse::Cursor cursor, Renderer&, Clipboard&, Shell&,
              const Rectangle&) override {
    if (event.is<mouse::ButtonPressed>() && cursor.is_over(layout.bounds())) {
      auto& s = tree.state_as<ComboState>();
      s.open = !s.open;
      ++s.presses;
    }
  }
  std::unique_ptr<Overlay> overlay(Tree& tree, Layout, Renderer&, Vector) override {
    struct Menu final : Overlay {
      Node layout(Renderer&, Size) override { return Node(Size{10, 10}).move_to({600, 500}); }
      void draw(Renderer&, const Theme&, const Style&, Layout, mouse::Cursor) override {}
    };
    if (!tree.state_as<ComboState>().open) return nullptr;
    return std::make_unique<Menu>();
  }
  void draw(const Tree&, Renderer&, const Theme&, const Style&, Layout, mouse::Cursor,
            const Rectangle&) const override {}
};

// Stands in for an accessibility client: reads the records and leaves requests.
class RequestOp final : public Operation {
 public:
  std::function<void(A11yInfo&)> request;
  std::vector<std::string> seen;
  std::optional<bool> expanded;
  void custom(const Id* id, const Rectangle&, CustomValue value) override {
    EXPECT_EQ(id, nullptr);
    if (auto* info = value.get<A11yInfo>()) {
      seen.push_back("info");
      expanded = info->expanded;
      if (request) request(*info);
    } else if (value.get<A11yEnd>() != nullptr) {
      seen.push_back("end");
    }
  }
  void focusable(const Id* id, const Rectangle&, Focusable&) override {
    EXPECT_EQ(id, nullptr);
    seen.push_back("focusable");
  }
};

TEST_F(FocusWrapperTest, AccessibilityRequestsArePublishedAtTheNextEvent) {
  struct Case {
    const char* name;
    bool arrows;
    std::function<void(A11yInfo&)> request;
    std::vector<TestMsg> published;
  };
  const Case cases[] = {
      {"activate", false, [](A11yInfo& i) { i.activate = true; }, {TestMsg::Activate}},
      {"activate and step with arrows", true, [](A11yInfo& i) { i.activate = true, i.step = false; },
       {TestMsg::Previous}},
      {"step", true, [](A11yInfo& i) { i.step = true; }, {TestMsg::Next}},
      {"step without arrows", false, [](A11yInfo& i) { i.step = true; }, {}},
      {"choice out of range", false, [](A11yInfo& i) { i.chosen = 7; }, {}},
      {"nothing asked", false, [](A11yInfo&) {}, {}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    h.view(wrapped(c.arrows ? stepping() : activating()));
    RequestOp op;
    op.request = c.request;
    h.operate_with(op);
    EXPECT_EQ(op.seen, (std::vector<std::string>{"info", "focusable", "end"}));
    EXPECT_TRUE(h.messages().empty());
    h.event(make_event(window::Focused{}));
    auto messages = h.take_messages();
    ASSERT_EQ(messages.size(), c.published.size());
    for (std::size_t i = 0; i < messages.size(); ++i) EXPECT_TRUE(messages[i].is(c.published[i]));
    h.event(make_event(window::Focused{}));
    EXPECT_TRUE(h.take_messages().empty());  // requests are used once
  }
}

TEST_F(FocusWrapperTest, ComboBoxTracksItsPopUpAndAChoiceClosesIt) {
  A11yDescription combo_box;
  combo_box.options = {"a", "b", "c"};
  combo_box.role = A11yRole::ComboBox;
  auto view = [&] {
    return container(Element(wrap_focusable(FakeCombo(), std::nullopt)
                                 .accessible(combo_box)
                                 .actions({TestMsg::Choose0, TestMsg::Choose1, TestMsg::Choose2})))
        .padding(20);
  };
  h.view(view());
  auto combo = [&]() -> ComboState& { return h.ui().tree().children.at(0).children.at(0).state_as<ComboState>(); };
  RequestOp op;
  h.operate_with(op);
  EXPECT_EQ(op.expanded, false);  // a combo box reports its live state, not the static one
  EXPECT_EQ(op.seen, (std::vector<std::string>{"info", "end"}));

  h.click({70, 38});
  ASSERT_TRUE(combo().open);
  h.draw();  // the overlay is asked for
  h.operate_with(op);
  EXPECT_EQ(op.expanded, true);

  // An open request while open does nothing; choosing option 2 publishes it and clicks once.
  op.request = [](A11yInfo& i) { i.expand = true; };
  h.operate_with(op);
  h.redraw_event();
  EXPECT_TRUE(combo().open);
  op.request = [](A11yInfo& i) { i.chosen = 2; };
  h.operate_with(op);
  const int presses = combo().presses;
  h.redraw_event();
  ASSERT_EQ(h.messages().size(), 1u);
  EXPECT_TRUE(h.messages()[0].is(TestMsg::Choose2));
  EXPECT_EQ(combo().presses, presses + 1);
  EXPECT_FALSE(combo().open);
  op.request = nullptr;
  h.draw();
  h.operate_with(op);
  EXPECT_EQ(op.expanded, false);
}

}  // namespace
}  // namespace tarvik::app
