#include <gtest/gtest.h>

#include <optional>

#include "tarvik/ui/testing/harness.h"
#include "tarvik/ui/widgets/layout_widgets.h"
#include "tarvik/ui/widgets/scrollable.h"

namespace tarvik::ui {
namespace {

using testing::Harness;

// 20 rows of 30 px (600 high) in a 100 px high list, `width` wide.
Element rows_list(Scrollbar bar, std::optional<float> beside, Length width) {
  std::vector<Element> rows;
  for (int i = 0; i < 20; ++i) rows.emplace_back(Space(Length::fill(), px(30)));
  auto area = scrollable(Column(std::move(rows)).width(width)).id(Id("list")).vertical_bar(bar).height(px(100));
  if (beside) return std::move(area).bars_beside(*beside);
  return area;
}

float scroll_y(Harness& h) {
  const Node& area = h.layout();
  return h.ui().tree().state_as<ScrollableState>().translation(Rectangle::from({}, area.size), Size{200, 600}).y;
}

TEST(ScrollbarBeside, ContentIsLaidOutNarrowerAndTheBarSitsInTheRoomLeft) {
  struct Case {
    const char* name;
    Scrollbar bar;
    std::optional<float> beside;
    Length content_width;
    float area_width;
    float content_width_laid_out;
    float rail_x;
  };
  const Case cases[] = {
      // Over the content (the default): the content takes the whole width.
      {"over", Scrollbar{6, 6, 0}, std::nullopt, Length::fill(), 200, 200, 194},
      // Beside: 6 bar + 8 gap taken from the content's width.
      {"beside", Scrollbar{6, 6, 0}, 8.f, Length::fill(), 200, 186, 194},
      // With margins on both sides of the bar.
      {"beside with margin", Scrollbar{6, 6, 2}, 8.f, Length::fill(), 200, 182, 192},
      // A fixed-width content keeps its width; the bar stays at the area's edge.
      {"fixed content", Scrollbar{6, 6, 0}, 8.f, px(50), 200, 50, 194},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Harness h(Size{200, 300});
    h.view(rows_list(c.bar, c.beside, c.content_width));
    const Node& area = h.layout();
    EXPECT_FLOAT_EQ(area.size.width, c.area_width);
    EXPECT_FLOAT_EQ(area.children.at(0).size.width, c.content_width_laid_out);
    EXPECT_FLOAT_EQ(area.children.at(0).size.height, 600);

    const auto quads = h.draw().all<draw::FillQuad>();
    ASSERT_FALSE(quads.empty());
    const Rectangle scroller = quads.back().quad.bounds;  // the bar is drawn last
    EXPECT_FLOAT_EQ(scroller.x, c.rail_x);
    EXPECT_FLOAT_EQ(scroller.width, 6);
    // The gap between the content and the bar is at least the asked spacing.
    if (c.beside) {
      EXPECT_GE(scroller.x - area.children.at(0).size.width, *c.beside);
    }
    EXPECT_FLOAT_EQ(scroller.y, 0);  // at the start while unscrolled
  }
}

TEST(ScrollbarBeside, ShrinkingAreaWrapsContentAndBarAndStillScrollsToTheEnd) {
  Harness h(Size{300, 300});
  std::vector<Element> tall;
  tall.emplace_back(Space(px(50), px(600)));
  h.view(scrollable(Column(std::move(tall)).width(Length::shrink()))
             .width(Length::shrink())
             .height(px(100))
             .vertical_bar(Scrollbar{6, 6, 0})
             .bars_beside(8));
  EXPECT_FLOAT_EQ(h.layout().size.width, 64);  // 50 content + 8 gap + 6 bar

  // Dragging the scroller in the bar's own room, right of the content, reaches the end.
  h.move_to({60, 5});
  h.press();
  h.move_to({60, 250});
  h.release();
  EXPECT_FLOAT_EQ(h.ui().tree().state_as<ScrollableState>().translation({0, 0, 64, 100}, Size{64, 600}).y, 500);
}

TEST(ScrollbarBeside, WheelScrollRangeIsUnchangedByTheBarRoom) {
  Harness h(Size{200, 300});
  h.view(rows_list(Scrollbar{6, 6, 0}, 8.f, Length::fill()));
  h.operate(operation::snap_to(Id("list"), {0, 1}));
  EXPECT_FLOAT_EQ(scroll_y(h), 500);
}

}  // namespace
}  // namespace tarvik::ui
