// The borderless window's pieces: the maximize button's hit test and probe, the resize
// grips, and the titles of the launcher's windows.
#include "root/window_frame.h"

#include <gtest/gtest.h>

#include "app_test_support.h"
#include "startup/flavor.h"
#include "tarvik/ui/widgets/controls.h"
#include "tarvik/ui/widgets/layout_widgets.h"

namespace tarvik::app {
namespace {

using test::TestMsg;

TEST(MaximizeHitTest, InsideFromTheLeftAndTopEdgesInAnyScale) {
  const ui::Rectangle button{100, 10, 40, 30};
  struct Case {
    std::optional<ui::Rectangle> bounds;
    ui::Point at;
    float client_width;
    HitArea area;
  } cases[] = {
      {button, {100, 10}, 1280, HitArea::MaximizeButton},
      {button, {139.5f, 39.5f}, 1280, HitArea::MaximizeButton},
      {button, {140, 20}, 1280, HitArea::Client},
      {button, {120, 40}, 1280, HitArea::Client},
      {std::nullopt, {120, 20}, 1280, HitArea::Client},
      {button, {125, 12.5f}, 1600, HitArea::MaximizeButton},  // 1600 pixels for 1280 units
      {button, {176, 20}, 1600, HitArea::Client},
      {button, {120, 20}, 0, HitArea::Client},
  };
  for (const Case& c : cases)
    EXPECT_EQ(maximize_hit_test(c.bounds, c.at, c.client_width, 1280), c.area) << c.at.x << "," << c.at.y;
  EXPECT_EQ(maximize_hit_test(button, {120, 20}, 1280, 0), HitArea::Client);
}

class WindowFrame : public test::WidgetTest {};

TEST_F(WindowFrame, TheProbeRecordsWhereItsButtonWasDrawn) {
  h.view(ui::row(ui::Space(ui::Length::fixed(50), ui::Length::fixed(10)),
                 ui::Element(MaximizeButtonProbe(ui::Space(ui::Length::fixed(34), ui::Length::fixed(34))))));
  h.draw();
  EXPECT_EQ(maximize_button_bounds(), (ui::Rectangle{50, 0, 34, 34}));
}

TEST_F(WindowFrame, GripsStartAResizeAndTheCentreReachesTheContent) {
  h.resize({400, 300});
  h.view(ui::stack(ui::button(ui::Space(ui::Length::fill(), ui::Length::fill()))
                       .width(ui::Length::fill())
                       .height(ui::Length::fill())
                       .on_press(ui::Message(TestMsg::Clicked)),
                   window_resize_border()));
  const auto click = [&](ui::Point p) {
    h.take_messages();
    h.click(p);
    h.leave();
    return h.take_messages();
  };
  struct Case {
    ui::Point at;
    ui::ResizeEdge edge;
  } grips[] = {{{2, 150}, ui::ResizeEdge::Left},      {{398, 150}, ui::ResizeEdge::Right},
               {{200, 2}, ui::ResizeEdge::Top},       {{200, 298}, ui::ResizeEdge::Bottom},
               {{2, 2}, ui::ResizeEdge::TopLeft},     {{398, 298}, ui::ResizeEdge::BottomRight}};
  for (const Case& c : grips) {
    const auto got = click(c.at);
    ASSERT_EQ(got.size(), 1u);
    ASSERT_TRUE(got[0].is(AppMsg::DragResizeWindow));
    EXPECT_EQ(*got[0].get<ui::ResizeEdge>(), c.edge);
  }
  const auto centre = click({200, 150});
  ASSERT_EQ(centre.size(), 1u);
  EXPECT_TRUE(centre[0].is(TestMsg::Clicked));
}

TEST(WindowTitle, NamesEachWindow) {
  App app;
  app.companion_window = 7;
  app.chat_windows = {{"p:party", 8, 3}, {"g:abc", 9, 0}, {"friend-uuid", 10, 0}};
  EXPECT_EQ(window_title(app, 1), "Tarvik");
  EXPECT_EQ(window_title(app, 1, read_flavors("canary").name), "Tarvik Canary");
  EXPECT_EQ(window_title(app, 7), "Tarvik companion");
  EXPECT_EQ(window_title(app, 8), "(3) Party chat");
  app.chat_windows[0].unread = 0;
  EXPECT_EQ(window_title(app, 8), "Party chat");
  EXPECT_EQ(window_title(app, 9), "Group chat");
  EXPECT_EQ(window_title(app, 10), "Chat");
  EXPECT_EQ(window_title(app, 99), "Tarvik");
}

}  // namespace
}  // namespace tarvik::app
