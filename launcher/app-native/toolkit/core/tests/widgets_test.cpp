#include <gtest/gtest.h>

#include "test_messages.h"
#include "tarvik/ui/testing/harness.h"
#include "tarvik/ui/widgets/controls.h"
#include "tarvik/ui/widgets/layout_widgets.h"
#include "tarvik/ui/widgets/scrollable.h"
#include "tarvik/ui/widgets/text.h"

namespace tarvik::ui {
namespace {

using test::AppMsg;
using testing::Harness;

Element press_button(bool enabled) {
  auto b = button(Space(px(80), px(30))).padding(0);
  if (enabled) return std::move(b).on_press(AppMsg::Pressed);
  return b;
}

TEST(Button, PublishesOnceOnReleaseInsideAndNeverWhenDisabled) {
  Harness h(Size{300, 100});
  h.view(press_button(true));
  h.move_to({10, 10});
  h.press();
  EXPECT_TRUE(h.messages().empty());  // nothing on the press
  h.release();
  ASSERT_EQ(h.messages().size(), 1u);
  EXPECT_TRUE(h.messages()[0].is(AppMsg::Pressed));
  h.take_messages();

  // Pressed inside, released outside: nothing.
  h.move_to({10, 10});
  h.press();
  h.move_to({200, 10});
  h.release();
  EXPECT_TRUE(h.messages().empty());

  // Pressed outside, released inside: nothing either.
  h.move_to({200, 10});
  h.press();
  h.move_to({10, 10});
  h.release();
  EXPECT_TRUE(h.messages().empty());

  h.view(press_button(false));
  h.click({10, 10});
  EXPECT_TRUE(h.messages().empty());
  EXPECT_EQ(h.interaction(), mouse::Interaction::None);
}

TEST(Button, StyleSeesTheStatus) {
  std::vector<ButtonStatus> seen;
  auto view = [&](bool enabled) {
    auto b = button(Space(px(80), px(30))).style([&](const Theme& t, ButtonStatus s) {
      seen.push_back(s);
      return default_button_style(t, s);
    });
    return enabled ? Element(std::move(b).on_press(AppMsg::Pressed)) : Element(std::move(b));
  };
  Harness h(Size{300, 100});
  h.view(view(true));
  h.draw();
  h.move_to({5, 5});
  h.draw();
  h.press();
  h.draw();
  h.view(view(false));
  h.draw();
  EXPECT_EQ(seen, (std::vector<ButtonStatus>{ButtonStatus::Active, ButtonStatus::Hovered, ButtonStatus::Pressed,
                                             ButtonStatus::Disabled}));
}

TEST(MouseArea, EnterAndExitFireOncePerCrossing) {
  Harness h(Size{300, 100});
  h.view(row(Space(px(50), px(50)), mouse_area(Space(px(50), px(50)))
                                        .on_enter(AppMsg::Entered)
                                        .on_exit(AppMsg::Exited)
                                        .interaction(mouse::Interaction::Pointer)));
  auto names = [&] {
    std::vector<std::string> out;
    for (auto& m : h.take_messages()) out.push_back(m.name());
    return out;
  };
  h.move_to({10, 10});
  h.move_to({60, 10});
  h.move_to({70, 20});  // still inside: nothing more
  EXPECT_EQ(h.interaction(), mouse::Interaction::Pointer);
  h.move_to({20, 20});
  h.move_to({60, 10});
  h.leave();  // leaving the window counts as an exit
  EXPECT_EQ(names(), (std::vector<std::string>{"AppMsg::Entered", "AppMsg::Exited", "AppMsg::Entered",
                                               "AppMsg::Exited"}));
}

// 20 rows of 30 px in a 100 px high scrollable.
Element list_view() {
  std::vector<Element> rows;
  for (int i = 0; i < 20; ++i) rows.emplace_back(container(Space(Length::fill(), px(30))).id(Id("row" + std::to_string(i))));
  return scrollable(Column(std::move(rows)).width(Length::fill())).id(Id("list")).height(px(100));
}

float scroll_y(Harness& h) {
  Rectangle b{0, 0, 200, 100};
  auto& state = h.ui().tree().state_as<ScrollableState>();
  return state.translation(b, Size{200, 600}).y;
}

TEST(Scrollable, SnapShowsTheEndOrTheTopAndWheelScrolls) {
  Harness h(Size{200, 300});
  h.view(list_view());
  h.operate(operation::snap_to(Id("list"), {0, 1}));
  EXPECT_FLOAT_EQ(scroll_y(h), 500);
  // The last row is drawn inside the visible area.
  h.draw();
  h.operate(operation::snap_to(Id("list"), {0, 0}));
  EXPECT_FLOAT_EQ(scroll_y(h), 0);

  h.move_to({50, 50});
  h.wheel_lines(0, -1);  // one line down
  EXPECT_FLOAT_EQ(scroll_y(h), kScrollLinePixels);
  EXPECT_EQ(h.last_status(), EventStatus::Captured);
  h.wheel_pixels(0, 15);
  EXPECT_FLOAT_EQ(scroll_y(h), kScrollLinePixels - 15);
  h.wheel_pixels(0, 1000);  // never past the top
  EXPECT_FLOAT_EQ(scroll_y(h), 0);
  h.move_to({50, 200});  // outside: the wheel is not for it
  h.wheel_lines(0, -1);
  EXPECT_FLOAT_EQ(scroll_y(h), 0);
}

TEST(Scrollable, ScrollerDragAndRevealById) {
  Harness h(Size{200, 300});
  h.view(list_view());
  // The scroller is 100 * 100 / 600 high at the right edge; drag it to the bottom.
  h.move_to({195, 5});
  h.press();
  h.move_to({195, 200});
  h.release();
  EXPECT_FLOAT_EQ(scroll_y(h), 500);

  h.operate(operation::snap_to(Id("list"), {0, 0}));
  h.operate(operation::reveal(Id("row10")));  // rows 10 spans 300..330
  EXPECT_FLOAT_EQ(scroll_y(h), 230);
  h.operate(operation::reveal(Id("row2")));  // above the view: its top comes to the top
  EXPECT_FLOAT_EQ(scroll_y(h), 60);
}

TEST(Scrollable, ContentGetsThePointerInItsOwnCoordinates) {
  Harness h(Size{200, 300});
  std::vector<Element> rows;
  for (int i = 0; i < 10; ++i) {
    rows.emplace_back(button(Space(Length::fill(), px(30))).padding(0).on_press(Message(AppMsg::Loaded, i)));
  }
  h.view(scrollable(Column(std::move(rows)).width(Length::fill())).id(Id("list")).height(px(100)));
  h.operate(operation::scroll_to(Id("list"), {0, 90}));
  h.click({50, 5});  // shows content y 95: the fourth button
  ASSERT_EQ(h.messages().size(), 1u);
  EXPECT_EQ(*h.messages()[0].get<int>(), 3);
}

TEST(Responsive, BuildsItsContentForTheSizeItGets) {
  Harness h(Size{320, 200});
  std::vector<Size> sizes;
  h.view(responsive([&](Size s) {
    sizes.push_back(s);
    return Element(Space(px(s.width / 2), px(10)));
  }));
  h.resize(Size{500, 100});
  EXPECT_EQ(sizes, (std::vector<Size>{{320, 200}, {500, 100}}));
  EXPECT_EQ(h.layout().children.at(0).size, (Size{250, 10}));
}

// A focusable test widget.
struct FocusFlag final : Focusable {
  bool focused = false;
  bool is_focused() const override { return focused; }
  void focus() override { focused = true; }
  void unfocus() override { focused = false; }
};

class FocusBox final : public Widget {
 public:
  explicit FocusBox(std::optional<Id> id = {}) : id_(std::move(id)) {}
  Lengths size() const override { return {px(10), px(10)}; }
  Node layout(Tree&, Renderer&, const Limits& l) override { return Node(l.resolve(px(10), px(10), {})); }
  Tag tag() const override { return Tag::of<FocusFlag>(); }
  State state() const override { return State::make(FocusFlag{}); }
  void operate(Tree& tree, Layout layout, Renderer&, Operation& op) override {
    op.focusable(id_ ? &*id_ : nullptr, layout.bounds(), tree.state_as<FocusFlag>());
  }
  void draw(const Tree&, Renderer&, const Theme&, const Style&, Layout, mouse::Cursor,
            const Rectangle&) const override {}

 private:
  std::optional<Id> id_;
};

std::vector<bool> focus_flags(Harness& h) {
  std::vector<bool> out;
  std::function<void(Tree&)> walk = [&](Tree& t) {
    if (auto* f = t.state.get<FocusFlag>()) out.push_back(f->focused);
    for (auto& c : t.children) walk(c);
  };
  walk(h.ui().tree());
  return out;
}

TEST(FocusOperations, NextAndPreviousWrapAround) {
  Harness h;
  h.view(column(FocusBox(), container(row(FocusBox(Id("b")), FocusBox())).id(Id("inner"))));
  using V = std::vector<bool>;
  h.operate(operation::focus_next());
  EXPECT_EQ(focus_flags(h), (V{true, false, false}));
  h.operate(operation::focus_next());
  h.operate(operation::focus_next());
  EXPECT_EQ(focus_flags(h), (V{false, false, true}));
  h.operate(operation::focus_next());  // Tab past the last one: back to the first
  EXPECT_EQ(focus_flags(h), (V{true, false, false}));
  h.operate(operation::focus_previous());  // Shift+Tab from the first: the last
  EXPECT_EQ(focus_flags(h), (V{false, false, true}));

  h.operate(operation::focus(Id("b")));
  EXPECT_EQ(focus_flags(h), (V{false, true, false}));
  auto found = h.operate(operation::find_focused());
  ASSERT_TRUE(found.has_value());
  EXPECT_EQ(std::any_cast<std::optional<Id>>(*found), Id("b"));

  h.operate(operation::unfocus_all());
  h.operate(operation::focus_within(Id("inner")));
  EXPECT_EQ(focus_flags(h), (V{false, true, false}));
  h.operate(operation::unfocus_all());
  h.operate(operation::focus_previous());  // nothing focused: the last one
  EXPECT_EQ(focus_flags(h), (V{false, false, true}));
}

TEST(TextWidget, ReportsItsTextToOperations) {
  struct Texts final : Operation {
    std::vector<std::string> seen;
    void text(const Id*, const Rectangle&, std::string_view t) override { seen.emplace_back(t); }
  };
  Harness h;
  h.view(column(text("one"), button(text("two")).on_press(AppMsg::Pressed)));
  Texts op;
  h.operate_with(op);
  EXPECT_EQ(op.seen, (std::vector<std::string>{"one", "two"}));
}

}  // namespace
}  // namespace tarvik::ui
