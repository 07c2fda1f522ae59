#include "tabline/tab_line.h"

#include "app_test_support.h"
#include "tarvik/ui/widgets/layout_widgets.h"

namespace tarvik::app {
namespace {

using namespace ui;

// Tabs 50, 80 and 60 wide and 30 high, 2 apart, with the line's origin at (10, 10):
// tab 0 at x 10, tab 1 at 62, tab 2 at 144.
class TabLineTest : public test::WidgetTest {
 protected:
  void show(std::optional<std::size_t> selected, bool pill = false) {
    h.view(container(Element(tab_line(row(Space(px(50), px(30)), Space(px(80), px(30)), Space(px(60), px(30))).spacing(2),
                                      selected, pill)))
               .padding(10));
  }
  // The indicator drawn now, if any.
  std::optional<draw::FillQuad> mark() {
    auto quads = h.draw().all<draw::FillQuad>();
    if (quads.empty()) return std::nullopt;
    EXPECT_EQ(quads.size(), 1u);
    return quads[0];
  }
  std::optional<Rectangle> mark_bounds() {
    auto m = mark();
    if (!m) return std::nullopt;
    return m->quad.bounds;
  }
  void frame(int ms) {
    advance_ms(ms);
    h.redraw_event();
  }
};

TEST_F(TabLineTest, UnderlineShowsAtOnceThenSlidesToTheNewTabAndIsMidwayAtATenthOfASecond) {
  show(0);
  EXPECT_EQ(mark_bounds(), (Rectangle{10, 38, 50, 2}));  // before any redraw request
  h.redraw_event();
  EXPECT_EQ(h.take_redraw(), RedrawRequest::wait());  // no slide for the first selection
  EXPECT_EQ(mark_bounds(), (Rectangle{10, 38, 50, 2}));

  show(1);
  EXPECT_EQ(mark_bounds(), (Rectangle{62, 38, 80, 2}));  // view changed, no redraw request yet
  h.redraw_event();
  EXPECT_EQ(h.take_redraw(), RedrawRequest::next_frame());
  EXPECT_EQ(mark_bounds(), (Rectangle{10, 38, 50, 2}));
  frame(100);
  // Half the time, 0.875 of the way: x 10 + 52 x 0.875 = 55.5 -> 56, width 50 + 30 x 0.875 = 76.25 -> 76.
  EXPECT_EQ(mark_bounds(), (Rectangle{56, 38, 76, 2}));
  EXPECT_EQ(h.take_redraw(), RedrawRequest::next_frame());

  // Tab 2 while sliding: a new slide from where the mark stands.
  show(2);
  h.redraw_event();
  EXPECT_EQ(mark_bounds(), (Rectangle{56, 38, 76, 2}));
  frame(100);
  // 55.5 + (144 - 55.5) x 0.875 = 132.94 -> 133; 76.25 + (60 - 76.25) x 0.875 = 62.03 -> 62.
  EXPECT_EQ(mark_bounds(), (Rectangle{133, 38, 62, 2}));
  frame(100);
  EXPECT_EQ(mark_bounds(), (Rectangle{144, 38, 60, 2}));
  h.take_redraw();
  frame(16);
  EXPECT_EQ(h.take_redraw(), RedrawRequest::wait());
  EXPECT_EQ(h.ui().tree().children.at(0).state_as<TabLineState>().slide_started, std::nullopt);
}

TEST_F(TabLineTest, NoSelectionOrOneOutOfRangeDrawsNothingAndTheNextSelectionShowsAtOnce) {
  for (std::optional<std::size_t> none : {std::optional<std::size_t>{}, std::optional<std::size_t>{3}}) {
    show(none);
    h.redraw_event();
    EXPECT_EQ(mark(), std::nullopt);
    show(1);
    h.redraw_event();
    EXPECT_EQ(h.take_redraw(), RedrawRequest::wait());
    EXPECT_EQ(mark_bounds(), (Rectangle{62, 38, 80, 2}));
  }
}

TEST_F(TabLineTest, WithoutMotionTheMarkMovesAtOnceAndTheSlideEnds) {
  show(0);
  h.redraw_event();
  set_motion_mode("off");
  show(2);
  h.redraw_event();
  EXPECT_EQ(mark_bounds(), (Rectangle{144, 38, 60, 2}));
  EXPECT_EQ(h.take_redraw(), RedrawRequest::wait());
  EXPECT_EQ(h.ui().tree().children.at(0).state_as<TabLineState>().slide_started, std::nullopt);
}

TEST_F(TabLineTest, PillLiesBehindTheWholeTabWithTheCornerPreset) {
  store_appearance(Appearance{.corners = 0.25f});
  show(1, true);
  h.redraw_event();
  auto pill = mark();
  ASSERT_TRUE(pill);
  EXPECT_EQ(pill->quad.bounds, (Rectangle{62, 10, 80, 30}));
  EXPECT_EQ(pill->quad.border.radius, Radius::all(2.5f));
  EXPECT_EQ(pill->background, Background(accent_color().with_alpha(0.2f)));

  show(1, false);
  auto bar = mark();
  ASSERT_TRUE(bar);
  EXPECT_EQ(bar->quad.border.radius, Radius::all(1.f));
  EXPECT_EQ(bar->background, Background(accent_strong_color()));
}

TEST_F(TabLineTest, MarkFollowsATabThatMovesWithoutASlide) {
  show(1);
  h.redraw_event();
  // The first tab grows: tab 1 moves right by 20 and the mark follows at once.
  h.view(container(Element(tab_line(row(Space(px(70), px(30)), Space(px(80), px(30)), Space(px(60), px(30))).spacing(2),
                                    1, false)))
             .padding(10));
  h.redraw_event();
  EXPECT_EQ(h.take_redraw(), RedrawRequest::wait());
  EXPECT_EQ(mark_bounds(), (Rectangle{82, 38, 80, 2}));
}

}  // namespace
}  // namespace tarvik::app
