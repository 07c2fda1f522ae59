#include <gtest/gtest.h>

#include "test_messages.h"
#include "tarvik/ui/draw_context.h"
#include "tarvik/ui/shell.h"
#include "tarvik/ui/testing/harness.h"
#include "tarvik/ui/widgets/layout_widgets.h"
#include "tarvik/ui/wrapper.h"

namespace tarvik::ui {
namespace test {
TARVIK_DEFINE_MESSAGES(PageMsg, TEST_PAGE_MESSAGES)
TARVIK_DEFINE_MESSAGES(AppMsg, TEST_APP_MESSAGES)
}  // namespace test

namespace {

using namespace std::chrono_literals;
using test::AppMsg;
using test::PageMsg;
using testing::Harness;

// A widget that counts clicks in its state.
struct Counter {
  int clicks = 0;
};

class Counting final : public Widget {
 public:
  Lengths size() const override { return {px(50), px(20)}; }
  Node layout(Tree&, Renderer&, const Limits& l) override { return Node(l.resolve(px(50), px(20), {})); }
  Tag tag() const override { return Tag::of<Counter>(); }
  State state() const override { return State::make(Counter{}); }
  void update(Tree& tree, const Event& e, Layout layout, mouse::Cursor cursor, Renderer&, Clipboard&, Shell&,
              const Rectangle&) override {
    if (e.is<mouse::ButtonPressed>() && cursor.is_over(layout.bounds())) ++tree.state_as<Counter>().clicks;
  }
  void draw(const Tree&, Renderer&, const Theme&, const Style&, Layout, mouse::Cursor,
            const Rectangle&) const override {}
};

// Another state type: a widget of this kind at the same place gets a fresh state.
struct Other {};
class OtherWidget final : public Widget {
 public:
  Lengths size() const override { return {px(50), px(20)}; }
  Node layout(Tree&, Renderer&, const Limits& l) override { return Node(l.resolve(px(50), px(20), {})); }
  Tag tag() const override { return Tag::of<Other>(); }
  State state() const override { return State::make(Other{}); }
  void draw(const Tree&, Renderer&, const Theme&, const Style&, Layout, mouse::Cursor,
            const Rectangle&) const override {}
};

TEST(StateTree, StateSurvivesRebuildsAtTheSamePlaceAndNotATagChange) {
  Harness h(Size{200, 100});
  auto view = [] { return Element(row(Space(px(10), px(10)), Counting())); };
  h.view(view());
  h.click({20, 5});
  h.click({20, 5});
  h.view(view());  // rebuilt: the kept tree still has the count
  Tree& counter = h.ui().tree().children.at(1);
  EXPECT_EQ(counter.state_as<Counter>().clicks, 2);

  h.view(row(Space(px(10), px(10)), OtherWidget()));  // another tag at that place
  h.view(view());
  EXPECT_EQ(h.ui().tree().children.at(1).state_as<Counter>().clicks, 0);
}

TEST(StateTree, ChildrenAreMatchedByPosition) {
  Harness h(Size{300, 100});
  h.view(row(Counting(), Counting()));
  h.click({60, 5});  // second counter
  h.view(row(Counting()));  // the second one goes away
  h.view(row(Counting(), Counting()));
  EXPECT_EQ(h.ui().tree().children.at(0).state_as<Counter>().clicks, 0);
  EXPECT_EQ(h.ui().tree().children.at(1).state_as<Counter>().clicks, 0);
}

TEST(RedrawRequest, MergeTable) {
  const Instant t0{};
  const auto at1 = RedrawRequest::at(t0 + 1s), at2 = RedrawRequest::at(t0 + 2s);
  const auto next = RedrawRequest::next_frame(), wait = RedrawRequest::wait();
  struct Case {
    RedrawRequest pending, incoming, expected;
  };
  const Case cases[] = {
      {wait, next, next},  {wait, at1, at1},   {wait, wait, wait}, {next, at1, next}, {at1, next, next},
      {at1, at2, at1},     {at2, at1, at1},    {at1, wait, at1},   {next, wait, next},
  };
  for (const auto& c : cases) {
    RedrawRequest r = c.pending;
    r.merge(c.incoming);
    EXPECT_EQ(r, c.expected);
  }
}

TEST(Messages, TagsPayloadsAndWrappedPageMessages) {
  Message plain = AppMsg::Tick;
  EXPECT_TRUE(plain.is(AppMsg::Tick));
  EXPECT_FALSE(plain.is(PageMsg::Renamed));  // same number, other family
  EXPECT_EQ(plain.tag(), 1u);
  EXPECT_FALSE(plain.has_payload());

  Message renamed(PageMsg::Renamed, std::string("new name"));
  ASSERT_NE(renamed.get<std::string>(), nullptr);
  EXPECT_EQ(*renamed.get<std::string>(), "new name");
  EXPECT_EQ(renamed.get<int>(), nullptr);  // wrong type: nothing, never a bad cast

  Message copy = renamed;  // payloads are shared, not copied
  EXPECT_EQ(copy.get<std::string>(), renamed.get<std::string>());

  Message wrapped = Message::into(AppMsg::Library)(renamed);
  EXPECT_TRUE(wrapped.is(AppMsg::Library));
  ASSERT_NE(wrapped.inner(), nullptr);
  EXPECT_EQ(wrapped.inner()->tag_as<PageMsg>(), PageMsg::Renamed);
  EXPECT_EQ(wrapped.name(), "AppMsg::Library(PageMsg::Renamed)");
}

TEST(Messages, ElementMapTurnsPageMessagesIntoApplicationMessages) {
  class Publisher final : public Widget {
   public:
    Lengths size() const override { return {px(10), px(10)}; }
    Node layout(Tree&, Renderer&, const Limits& l) override { return Node(l.resolve(px(10), px(10), {})); }
    void update(Tree&, const Event& e, Layout, mouse::Cursor, Renderer&, Clipboard&, Shell& shell,
                const Rectangle&) override {
      if (e.is<mouse::ButtonPressed>()) {
        shell.publish(PageMsg::Closed);
        shell.capture_event();
      }
    }
    void draw(const Tree&, Renderer&, const Theme&, const Style&, Layout, mouse::Cursor,
              const Rectangle&) const override {}
  };
  Harness h;
  h.view(Element(Publisher()).map(Message::into(AppMsg::Library)));
  h.click({1, 1});
  auto messages = h.take_messages();
  ASSERT_EQ(messages.size(), 1u);
  EXPECT_TRUE(messages[0].is(AppMsg::Library));
  EXPECT_TRUE(messages[0].inner()->is(PageMsg::Closed));
  EXPECT_EQ(h.last_status(), EventStatus::Ignored);  // the press was captured, the release was not
}

TEST(DrawContext, ScopesRestoreAlsoWhenDrawingThrows) {
  DrawContext::current() = DrawContext{};
  {
    OpacityScope outer(0.5f);
    EXPECT_FLOAT_EQ(DrawContext::current().opacity, 0.5f);
    try {
      OpacityScope inner(0.5f);
      HoverScope hover(true, 0.25f);
      SwitchProgressScope progress(0.4f);
      BackdropScope backdrop(true);
      EXPECT_FLOAT_EQ(DrawContext::current().opacity, 0.25f);
      throw std::runtime_error("drawing failed half-way");
    } catch (const std::runtime_error&) {
    }
    EXPECT_FLOAT_EQ(DrawContext::current().opacity, 0.5f);
    EXPECT_EQ(DrawContext::current().hover_flag, 0u);
    EXPECT_FALSE(DrawContext::current().switch_progress.has_value());
    EXPECT_FALSE(DrawContext::current().backdrop);
  }
  EXPECT_FLOAT_EQ(DrawContext::current().opacity, 1.f);
  OpacityScope clamped(7.f);  // factors are clamped to 0..1
  EXPECT_FLOAT_EQ(DrawContext::current().opacity, 1.f);
}

TEST(Wrapper, ForwardsEveryOperationToItsContent) {
  class Plain final : public Wrapper {
   public:
    using Wrapper::Wrapper;
  };
  Harness h(Size{200, 100});
  auto view = [] { return Element(row(Space(px(10), px(10)), Plain(Counting()))); };
  h.view(view());
  h.click({15, 5});
  h.view(view());
  EXPECT_EQ(h.ui().tree().children.at(1).state_as<Counter>().clicks, 1);
  EXPECT_EQ(h.layout().children.at(1).size, (Size{50, 20}));
}

}  // namespace
}  // namespace tarvik::ui

namespace tarvik::ui {
namespace {

using test::AppMsg;
using testing::Harness;

// A wrapper with a state of its own around content that has its own state.
struct Outer {
  int seen = 0;
};
class CountingWrapper final : public StatefulWrapper {
 public:
  using StatefulWrapper::StatefulWrapper;
  Tag tag() const override { return Tag::of<Outer>(); }
  State state() const override { return State::make(Outer{}); }
  void update(Tree& tree, const Event& e, Layout layout, mouse::Cursor cursor, Renderer& r, Clipboard& cb,
              Shell& shell, const Rectangle& viewport) override {
    if (e.is<mouse::ButtonPressed>()) ++tree.state_as<Outer>().seen;
    StatefulWrapper::update(tree, e, layout, cursor, r, cb, shell, viewport);
  }
};

TEST(StatefulWrapper, KeepsItsOwnStateAndItsContentsAcrossRebuilds) {
  Harness h(Size{200, 100});
  auto view = [] { return Element(CountingWrapper(Counting())); };
  h.view(view());
  h.click({5, 5});
  h.view(view());
  EXPECT_EQ(h.ui().tree().state_as<Outer>().seen, 1);
  EXPECT_EQ(h.ui().tree().children.at(0).state_as<Counter>().clicks, 1);
}

// A widget whose overlay covers the top half of the window and swallows presses.
class WithMenu final : public Widget {
 public:
  Lengths size() const override { return {Length::fill(), Length::fill()}; }
  Node layout(Tree&, Renderer&, const Limits& l) override { return Node(l.max); }
  void update(Tree&, const Event& e, Layout, mouse::Cursor cursor, Renderer&, Clipboard&, Shell& shell,
              const Rectangle&) override {
    if (e.is<mouse::ButtonPressed>()) shell.publish(Message(AppMsg::Entered, cursor.kind() == mouse::Cursor::Kind::Levitating));
  }
  std::unique_ptr<Overlay> overlay(Tree&, Layout, Renderer&, Vector) override {
    class Menu final : public Overlay {
     public:
      Node layout(Renderer&, Size window) override { return Node(Size{window.width, window.height / 2}); }
      void draw(Renderer&, const Theme&, const Style&, Layout, mouse::Cursor) override {}
      void update(const Event& e, Layout l, mouse::Cursor c, Renderer&, Clipboard&, Shell& shell) override {
        if (e.is<mouse::ButtonPressed>() && c.is_over(l.bounds())) {
          shell.publish(AppMsg::Pressed);
          shell.capture_event();
        }
      }
    };
    return std::make_unique<Menu>();
  }
  void draw(const Tree&, Renderer&, const Theme&, const Style&, Layout, mouse::Cursor,
            const Rectangle&) const override {}
};

TEST(Overlays, SeeEventsFirstAndMakeTheCursorLevitateBeneath) {
  Harness h(Size{200, 100});
  h.view(WithMenu());
  h.move_to({10, 10});
  h.press();  // over the menu: it takes the press
  ASSERT_EQ(h.messages().size(), 1u);
  EXPECT_TRUE(h.messages()[0].is(AppMsg::Pressed));
  h.take_messages();
  h.move_to({10, 80});
  h.press();  // below the menu: the content gets it, with an available cursor
  ASSERT_EQ(h.messages().size(), 1u);
  EXPECT_FALSE(*h.messages()[0].get<bool>());
}

TEST(Harness, ItsFakeClockIsTheDefaultClockWhileItLives) {
  Instant before;
  {
    Harness h;
    before = default_clock().monotonic_now();
    h.clock().advance(std::chrono::seconds(5));
    EXPECT_EQ(default_clock().monotonic_now() - before, std::chrono::seconds(5));
  }
  EXPECT_NE(dynamic_cast<SystemClock*>(&default_clock()), nullptr);  // restored
}

}  // namespace
}  // namespace tarvik::ui
