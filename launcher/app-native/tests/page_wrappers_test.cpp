#include <gtest/gtest.h>

#include <memory>
#include <optional>
#include <utility>
#include <vector>

#include "app_test_support.h"
#include "motion/motion.h"
#include "tarvik/ui/display_list.h"
#include "tarvik/ui/widgets/controls.h"
#include "tarvik/ui/widgets/layout_widgets.h"
#include "tarvik/ui/wrapper.h"
#include "widgets/page_wrappers.h"

namespace tarvik::app {
namespace {

using test::TestMsg;

class PageWrappers : public test::WidgetTest {
 protected:
  PageWrappers() { set_motion_mode("on"); }

  static ui::Element block(TestMsg msg) {
    return ui::button(ui::Space(ui::Length::fixed(100), ui::Length::fixed(30))).padding(0).on_press(ui::Message(msg));
  }

  // What a click at `p` presses: the message's kind, or none.
  std::optional<TestMsg> pressed_at(ui::Point p) {
    h.take_messages();
    h.click(p);
    h.leave();
    const auto got = h.take_messages();
    if (got.empty()) return std::nullopt;
    EXPECT_EQ(got.size(), 1u);
    for (TestMsg m : {TestMsg::Choose0, TestMsg::Choose1}) {
      if (got[0].is(m)) return m;
    }
    return std::nullopt;
  }
};

TEST_F(PageWrappers, SlideInIsDrawnAboveItsNeighboursAndTakesThePointerWhereItIsDrawn) {
  // The first block, 30 high, is 20 px low: drawn over y 20..50, above the second
  // block's 30..60, while its layout place stays at 0..30.
  std::vector<ui::Element> blocks;
  blocks.push_back(slide_in(block(TestMsg::Choose0), 0, 0, 20));
  blocks.push_back(block(TestMsg::Choose1));
  h.view(ui::Column(std::move(blocks)));
  EXPECT_EQ(h.layout().children.at(0).bounds(), (ui::Rectangle{0, 0, 100, 30}));

  const ui::DisplayList& frame = h.draw();
  ASSERT_FALSE(frame.extents().empty());
  // Drawn last, at its shifted place.
  const auto quads = frame.all<ui::draw::FillQuad>();
  ASSERT_GE(quads.size(), 2u);
  std::optional<ui::Rectangle> last_quad;
  for (std::size_t i = 0; i < frame.size(); ++i) {
    if (std::holds_alternative<ui::draw::FillQuad>(frame.commands()[i])) last_quad = frame.extents()[i];
  }
  ASSERT_TRUE(last_quad);
  EXPECT_FLOAT_EQ(last_quad->y, 20);

  const struct {
    ui::Point at;
    std::optional<TestMsg> pressed;
  } clicks[] = {
      {{50, 45}, TestMsg::Choose0},  // where the two overlap: the raised one
      {{50, 25}, TestMsg::Choose0},  // its own drawn part
      {{50, 5}, std::nullopt},       // its layout place, where nothing is drawn
      {{50, 55}, TestMsg::Choose1},  // the neighbour below it
  };
  for (const auto& c : clicks) {
    SCOPED_TRACE(c.at.y);
    EXPECT_EQ(pressed_at(c.at), c.pressed);
  }
  h.move_to({50, 45});
  EXPECT_EQ(h.interaction(), ui::mouse::Interaction::Pointer);
  h.move_to({50, 5});
  EXPECT_EQ(h.interaction(), ui::mouse::Interaction::None);
}

// A parent that passes no overlays on, as a widget of its own might.
class NoOverlays final : public ui::Wrapper {
 public:
  using Wrapper::Wrapper;
  std::unique_ptr<ui::Overlay> overlay(ui::Tree&, ui::Layout, ui::Renderer&, ui::Vector) override { return nullptr; }
};

TEST_F(PageWrappers, SlideInUnderAParentWithoutOverlaysIsDrawnInPlaceAndStillFollowsThePointer) {
  h.view(NoOverlays(slide_in(block(TestMsg::Choose0), 0, 0, 20)));
  const ui::DisplayList& frame = h.draw();
  const auto quads = frame.all<ui::draw::FillQuad>();
  ASSERT_EQ(quads.size(), 1u);
  EXPECT_FLOAT_EQ(quads[0].quad.bounds.y, 0);
  for (std::size_t i = 0; i < frame.size(); ++i) {
    if (std::holds_alternative<ui::draw::FillQuad>(frame.commands()[i])) {
      EXPECT_FLOAT_EQ(frame.transforms()[i].f, 20);  // drawn 20 px low
    }
  }
  EXPECT_EQ(pressed_at({50, 45}), TestMsg::Choose0);
  EXPECT_EQ(pressed_at({50, 5}), std::nullopt);
}

TEST_F(PageWrappers, SlideInWithinAScrollAreaStaysInsideIt) {
  // A 50 high area holds the sliding block 40 px low (drawn 40..70): only 40..50
  // is seen; below the area the block under it gets the click.
  std::vector<ui::Element> rows;
  rows.push_back(slide_in(block(TestMsg::Choose0), 0, 0, 40));
  std::vector<ui::Element> page;
  page.push_back(ui::Element(std::move(scroll_area(ui::Column(std::move(rows))).scrollable).height(ui::Length::fixed(50))));
  page.push_back(block(TestMsg::Choose1));
  h.view(ui::Column(std::move(page)));
  h.draw();
  EXPECT_EQ(pressed_at({50, 45}), TestMsg::Choose0);
  EXPECT_EQ(pressed_at({50, 60}), TestMsg::Choose1);
}

TEST_F(PageWrappers, ScrollAreaLaysItsBarBesideTheContent) {
  std::vector<ui::Element> rows;
  for (int i = 0; i < 20; ++i) rows.emplace_back(ui::Space(ui::Length::fill(), ui::Length::fixed(30)));
  h.view(std::move(scroll_area(ui::Column(std::move(rows)).width(ui::Length::fill())).scrollable)
             .height(ui::Length::fixed(100)));
  EXPECT_FLOAT_EQ(h.layout().size.width, 800);
  EXPECT_FLOAT_EQ(h.layout().children.at(0).size.width, 800 - 6 - 8);  // bar 6, gap 8
  const auto quads = h.draw().all<ui::draw::FillQuad>();
  ASSERT_FALSE(quads.empty());
  const ui::Rectangle scroller = quads.back().quad.bounds;
  EXPECT_FLOAT_EQ(scroller.x, 794);
  EXPECT_FLOAT_EQ(scroller.width, 6);
  EXPECT_FLOAT_EQ(scroller.y, 0);  // the bar starts at the top
}

}  // namespace
}  // namespace tarvik::app
