// Overlay widgets (tooltip, pick list), toggles and the canvas.
#include <gtest/gtest.h>

#include "test_messages.h"
#include "tarvik/ui/testing/harness.h"
#include "tarvik/ui/widgets/canvas.h"
#include "tarvik/ui/widgets/layout_widgets.h"
#include "tarvik/ui/widgets/overlays.h"
#include "tarvik/ui/widgets/text.h"
#include "tarvik/ui/widgets/toggles.h"

namespace tarvik::ui {
namespace {

using test::AppMsg;
using testing::Harness;

// Records the cursor it was drawn with.
struct CursorProbe final : Widget {
  explicit CursorProbe(mouse::Cursor::Kind* seen) : seen_(seen) {}
  Lengths size() const override { return {Length::fill(), Length::fill()}; }
  Node layout(Tree&, Renderer&, const Limits& limits) override {
    return Node(limits.resolve(Length::fill(), Length::fill(), {0, 0}));
  }
  void draw(const Tree&, Renderer&, const Theme&, const Style&, Layout, mouse::Cursor cursor,
            const Rectangle&) const override {
    *seen_ = cursor.kind();
  }
  mouse::Cursor::Kind* seen_;
};

TEST(Tooltip, BelowItsAnchorAtTheRightWindowEdgeStaysInsideTheWindow) {
  Harness h(Size{200, 100});
  auto build = [] {
    return container(tooltip(Space(px(30), px(20)), text("a rather long tip"), TooltipPosition::Bottom)
                         .gap(4)
                         .padding(3))
        .width(Length::fill())
        .align_x(Alignment::End);
  };
  h.view(build());
  h.draw();
  EXPECT_TRUE(h.display_list().all<draw::FillText>().empty());  // no pointer, no tip

  h.move_to({185, 10});  // over the anchor at x 170..200, y 0..20
  h.view(build());
  h.draw();
  auto texts = h.display_list().all<draw::FillText>();
  ASSERT_EQ(texts.size(), 1u);
  const Size m = texts[0].paragraph->min_bounds();
  EXPECT_GT(m.width, 30.f);
  EXPECT_LE(texts[0].position.x + m.width + 3, 200.f);  // right edge inside, padding included
  EXPECT_GE(texts[0].position.x - 3, 0.f);
  EXPECT_FLOAT_EQ(texts[0].position.y, 20 + 4 + 3);  // below the anchor: gap, then padding

  // The pointer passes through the tip: nothing beneath becomes levitating.
  EXPECT_EQ(h.cursor().kind(), mouse::Cursor::Kind::Available);
}

TEST(Tooltip, PlacementTable) {
  const Rectangle anchor{50, 50, 20, 10};
  const Size window{100, 100};
  struct Case {
    TooltipPosition position;
    Size tip;
    Rectangle expected;
  } cases[] = {
      {TooltipPosition::Top, {10, 5}, {55, 40, 10, 5}},
      {TooltipPosition::Bottom, {10, 5}, {55, 65, 10, 5}},
      {TooltipPosition::Left, {10, 6}, {35, 52, 10, 6}},
      {TooltipPosition::Right, {10, 6}, {75, 52, 10, 6}},
      {TooltipPosition::Right, {40, 6}, {60, 52, 40, 6}},    // pushed back from the right edge
      {TooltipPosition::Top, {10, 60}, {55, 0, 10, 60}},     // kept below the top edge
      {TooltipPosition::Bottom, {150, 5}, {0, 65, 150, 5}},  // wider than the window: left edge shows
  };
  for (const auto& c : cases) {
    EXPECT_EQ(place_tooltip(c.position, anchor, {}, c.tip, 5, window, true), c.expected)
        << static_cast<int>(c.position) << " " << c.tip.width;
  }
}

Element pick_view(mouse::Cursor::Kind* seen) {
  return column(pick_list({"Alpha", "Beta", "Gamma"}, std::string("Alpha"),
                          [](std::string s) { return Message(AppMsg::Loaded, std::move(s)); })
                    .width(px(120))
                    .text_size(10)
                    .padding(Padding::all(2)),
                CursorProbe(seen))
      .height(Length::fill());
}

TEST(PickList, ChoosingAnOptionPublishesOnceAndTheBaseSeesALevitatingCursor) {
  Harness h(Size{300, 200});
  mouse::Cursor::Kind seen = mouse::Cursor::Kind::Unavailable;
  h.view(pick_view(&seen));
  // Field 120 x 17 (10 x 1.3 + 4); rows of 17 below it once open.
  h.move_to({50, 100});
  h.draw();
  EXPECT_EQ(seen, mouse::Cursor::Kind::Available);

  h.click({20, 8});
  EXPECT_TRUE(h.take_messages().empty());
  h.move_to({50, 17 + 17 + 8});  // over "Beta", above the probe
  h.draw();
  EXPECT_EQ(seen, mouse::Cursor::Kind::Levitating);
  std::vector<std::string> drawn;
  for (const auto& t : h.display_list().all<draw::FillText>()) drawn.push_back(t.paragraph->spec().content);
  EXPECT_EQ(drawn, (std::vector<std::string>{"Alpha", "\u25BE", "Alpha", "Beta", "Gamma"}));

  h.press();
  h.release();
  auto msgs = h.take_messages();
  ASSERT_EQ(msgs.size(), 1u);
  ASSERT_TRUE(msgs[0].is(AppMsg::Loaded));
  EXPECT_EQ(*msgs[0].get<std::string>(), "Beta");

  // The menu is closed: the same place is the probe again, and available.
  h.draw();
  EXPECT_EQ(seen, mouse::Cursor::Kind::Available);
  h.click({50, 17 + 17 + 8});
  EXPECT_TRUE(h.take_messages().empty());
}

TEST(PickList, PressOutsideOrEscapeClosesAndTheFieldTogglesIt) {
  Harness h(Size{300, 200});
  mouse::Cursor::Kind seen{};
  h.view(pick_view(&seen));
  auto menu_open = [&] {
    h.draw();
    return h.display_list().all<draw::FillText>().size() > 2;
  };
  h.click({20, 8});
  EXPECT_TRUE(menu_open());
  h.click({250, 150});
  EXPECT_FALSE(menu_open());
  h.click({20, 8});
  EXPECT_TRUE(menu_open());
  h.click({20, 8});  // the field again closes it, and does not reopen it
  EXPECT_FALSE(menu_open());
  h.click({20, 8});
  h.key(keyboard::Named::ArrowDown);
  h.key(keyboard::Named::Enter);  // from the selected "Alpha" down to "Beta"
  auto msgs = h.take_messages();
  ASSERT_EQ(msgs.size(), 1u);
  EXPECT_EQ(*msgs[0].get<std::string>(), "Beta");
  EXPECT_FALSE(menu_open());
  h.click({20, 8});
  h.key(keyboard::Named::Escape);
  EXPECT_FALSE(menu_open());
  EXPECT_TRUE(h.take_messages().empty());
}

TEST(Toggler, TheTrackIsTheOnlyChildOfItsLayoutNodeAndAClickToggles) {
  Harness h(Size{200, 100});
  auto view = [] { return toggler(false).size(16).on_toggle([](bool on) { return Message(AppMsg::Loaded, on); }); };
  h.view(view());
  const Node& node = h.layout();
  ASSERT_EQ(node.children.size(), 1u);
  EXPECT_EQ(node.children[0].size, (Size{32, 16}));
  h.click({5, 5});
  auto msgs = h.take_messages();
  ASSERT_EQ(msgs.size(), 1u);
  EXPECT_TRUE(*msgs[0].get<bool>());

  h.view(toggler(true).label("Sound"));  // no action: a click does nothing
  EXPECT_EQ(h.layout().children.size(), 2u);
  EXPECT_EQ(h.layout().children[0].size, (Size{32, 16}));
  h.click({5, 5});
  EXPECT_TRUE(h.take_messages().empty());
}

TEST(Checkbox, WithoutAnActionItShowsItsValueAndIgnoresClicks) {
  Harness h(Size{200, 100});
  h.view(checkbox("", true).size(14));
  h.click({5, 5});
  EXPECT_TRUE(h.take_messages().empty());
  h.draw();
  auto texts = h.display_list().all<draw::FillText>();
  ASSERT_EQ(texts.size(), 1u);
  EXPECT_EQ(texts[0].paragraph->spec().content, "\u2713");

  h.view(checkbox("Done", false).on_toggle([](bool v) { return Message(AppMsg::Loaded, v); }));
  h.click({5, 5});
  auto msgs = h.take_messages();
  ASSERT_EQ(msgs.size(), 1u);
  EXPECT_TRUE(*msgs[0].get<bool>());
}

TEST(Slider, ValuesSnapToStepsAndStayInRange) {
  Slider s(0, 10, 0, [](float v) { return Message(AppMsg::Loaded, v); });
  Slider stepped = Slider(0, 10, 0, [](float v) { return Message(AppMsg::Loaded, v); }).step(2.5f);
  const Rectangle b{100, 0, 100, 10};
  struct Case {
    const Slider* slider;
    float x;
    float expected;
  } cases[] = {{&s, 100, 0},         {&s, 146, 5},         {&s, 500, 10},       {&s, -5, 0},
               {&stepped, 111, 0},   {&stepped, 114, 2.5f}, {&stepped, 190, 10}, {&stepped, 162, 5}};
  for (const auto& c : cases) EXPECT_FLOAT_EQ(c.slider->value_at(b, c.x), c.expected) << c.x;
  Slider empty(3, 3, 3, [](float v) { return Message(AppMsg::Loaded, v); });
  EXPECT_FLOAT_EQ(empty.value_at(b, 150), 3);
}

TEST(Slider, DraggingPublishesChangedValuesAndReleaseOnce) {
  Harness h(Size{110, 40});
  h.view(container(slider(0, 100, 0, [](float v) { return Message(AppMsg::Loaded, v); })
                       .step(10)
                       .on_release(AppMsg::Tick))
             .padding(Padding::xy(5, 0)));
  h.move_to({5, 8});
  h.press();  // at the start: value 0, unchanged, so nothing
  EXPECT_TRUE(h.messages().empty());
  h.move_to({56, 30});  // off the rail vertically, still dragging
  h.move_to({300, 30});  // past the end: the maximum
  h.release();
  auto msgs = h.take_messages();
  ASSERT_EQ(msgs.size(), 3u);
  EXPECT_FLOAT_EQ(*msgs[0].get<float>(), 50);
  EXPECT_FLOAT_EQ(*msgs[1].get<float>(), 100);
  EXPECT_TRUE(msgs[2].is(AppMsg::Tick));
}

TEST(ProgressBar, FractionOfOddRanges) {
  EXPECT_FLOAT_EQ(ProgressBar(0, 200, 50).fraction(), 0.25f);
  EXPECT_FLOAT_EQ(ProgressBar(0, 1, 3).fraction(), 1);
  EXPECT_FLOAT_EQ(ProgressBar(5, 5, 5).fraction(), 0);
  EXPECT_FLOAT_EQ(ProgressBar(0, 1, std::nanf("")).fraction(), 0);
}

// A canvas program that keeps a cache and a key in its state, as charts do.
struct CachedState {
  canvas::Cache cache;
  std::uint64_t key = 0;
};

struct CachedProgram final : canvas::ProgramOf<CachedState> {
  std::uint64_t key;
  explicit CachedProgram(std::uint64_t k) : key(k) {}
  std::vector<canvas::Geometry> draw_with(const CachedState& cstate, Renderer&, const Theme&, const Rectangle& bounds,
                                     mouse::Cursor) const override {
    auto& state = const_cast<CachedState&>(cstate);  // the cache is the state's drawing cell
    if (state.key != key) {
      state.cache.clear();
      state.key = key;
    }
    const auto& g = state.cache.draw(bounds.size(), [&](canvas::Frame& f) {
      Stroke dashed;
      dashed.paint = Color::hex(0xff0000);
      dashed.width = 1;
      dashed.cap = LineCap::Butt;
      dashed.dash = LineDash{{3, 4}, 0};
      f.stroke(Path::line({0, 10}, {f.size().width, 10}), dashed);
      f.fill_text(canvas::Text{"1 h", {f.size().width, 10}, Color::white(), 11, {}, 1.2f, Alignment::End,
                               Alignment::Center});
    });
    return {g};
  }
};

TEST(Canvas, DrawsADashedButtLineAndReusesItsCacheUntilKeyOrSizeChanges) {
  Harness h(Size{200, 100});
  auto view = [](std::uint64_t key, float w) { return canvas_of(std::make_shared<CachedProgram>(key)).width(px(w)).height(px(40)); };
  h.view(view(1, 100));
  h.draw();
  auto strokes = h.display_list().all<draw::StrokePath>();
  ASSERT_EQ(strokes.size(), 1u);
  EXPECT_EQ(strokes[0].stroke.cap, LineCap::Butt);
  EXPECT_EQ(strokes[0].stroke.dash.segments, (std::vector<float>{3, 4}));
  EXPECT_EQ(strokes[0].path, Path::line({0, 10}, {100, 10}));
  auto texts = h.display_list().all<draw::FillText>();
  ASSERT_EQ(texts.size(), 1u);
  EXPECT_FLOAT_EQ(texts[0].position.x + texts[0].paragraph->min_bounds().width, 100);  // right-aligned

  auto recordings = [&] { return h.ui().tree().state_as<CachedState>().cache.recordings(); };
  EXPECT_EQ(recordings(), 1u);
  h.view(view(1, 100));
  h.draw();
  h.draw();
  EXPECT_EQ(recordings(), 1u);  // same key, same size: reused
  h.view(view(1, 120));
  h.draw();
  EXPECT_EQ(recordings(), 2u);  // new size
  h.view(view(2, 120));
  h.draw();
  EXPECT_EQ(recordings(), 3u);  // new key
  // The recorded geometry sits at the canvas's place.
  EXPECT_EQ(h.display_list().transforms().back(), Transformation::translate(0, 0));
}

}  // namespace
}  // namespace tarvik::ui

namespace tarvik::ui {
namespace {

// A box at a fixed place that records the events it saw and may carry a box above it.
struct BoxOverlay final : Overlay {
  Rectangle at;
  std::string name;
  std::vector<std::string>* log;
  std::optional<Rectangle> nested;
  BoxOverlay(Rectangle r, std::string n, std::vector<std::string>* l, std::optional<Rectangle> sub = std::nullopt)
      : at(r), name(std::move(n)), log(l), nested(sub) {}
  Node layout(Renderer&, Size) override { return Node(at.size()).move_to(at.position()); }
  void draw(Renderer& r, const Theme&, const Style&, Layout l, mouse::Cursor) override {
    r.fill_quad(Quad{l.bounds(), {}, {}}, Color::white());
    log->push_back("draw " + name);
  }
  void update(const Event& e, Layout l, mouse::Cursor c, Renderer&, Clipboard&, Shell& shell) override {
    if (!e.is<mouse::ButtonPressed>()) return;
    log->push_back("press " + name);
    if (c.is_over(l.bounds())) shell.capture_event();
  }
  std::unique_ptr<Overlay> overlay(Layout, Renderer&) override {
    if (!nested) return nullptr;
    return std::make_unique<BoxOverlay>(*nested, name + "/sub", log);
  }
};

struct MenuOwner final : Widget {
  std::vector<std::string>* log;
  mouse::Cursor::Kind* seen;
  MenuOwner(std::vector<std::string>* l, mouse::Cursor::Kind* s) : log(l), seen(s) {}
  Lengths size() const override { return {Length::fill(), Length::fill()}; }
  Node layout(Tree&, Renderer&, const Limits& limits) override {
    return Node(limits.resolve(Length::fill(), Length::fill(), {0, 0}));
  }
  std::unique_ptr<Overlay> overlay(Tree&, Layout, Renderer&, Vector) override {
    return std::make_unique<BoxOverlay>(Rectangle{0, 0, 50, 50}, "menu", log, Rectangle{50, 0, 50, 50});
  }
  void update(Tree&, const Event& e, Layout, mouse::Cursor, Renderer&, Clipboard&, Shell&, const Rectangle&) override {
    if (e.is<mouse::ButtonPressed>()) log->push_back("press base");
  }
  void draw(const Tree&, Renderer&, const Theme&, const Style&, Layout, mouse::Cursor cursor,
            const Rectangle&) const override {
    *seen = cursor.kind();
    log->push_back("draw base");
  }
};

TEST(Overlays, ANestedOverlayLiesAboveItsParentAndSeesEventsFirst) {
  Harness h(Size{200, 100});
  std::vector<std::string> log;
  mouse::Cursor::Kind seen{};
  h.view(MenuOwner(&log, &seen));
  h.move_to({75, 10});  // over the submenu only
  h.draw();
  EXPECT_EQ(log, (std::vector<std::string>{"draw base", "draw menu", "draw menu/sub"}));
  EXPECT_EQ(seen, mouse::Cursor::Kind::Levitating);
  log.clear();
  h.press();  // the submenu takes it: neither the menu nor the base see it
  EXPECT_EQ(log, (std::vector<std::string>{"press menu/sub"}));
  log.clear();
  h.move_to({150, 80});
  h.press();  // outside both: every layer sees it, uppermost first, then the base
  EXPECT_EQ(log, (std::vector<std::string>{"press menu/sub", "press menu", "press base"}));
  h.draw();
  EXPECT_EQ(seen, mouse::Cursor::Kind::Available);
}

}  // namespace
}  // namespace tarvik::ui
