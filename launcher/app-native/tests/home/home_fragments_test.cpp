// The background's lean, the account menu's toggle heights and the picture drawn under a
// translucent Home card.
#include "home/home_fragments.h"

#include <gtest/gtest.h>

#include <chrono>

#include "app_test_support.h"
#include "motion/motion.h"
#include "tarvik/ui/widgets/layout_widgets.h"

namespace tarvik::app {
namespace {

using namespace ui;
using namespace std::chrono_literals;

class HomeFragmentsTest : public test::WidgetTest {};

TEST_F(HomeFragmentsTest, TheLeanEasesOnHomeOnly) {
  const Json on = Json::object();
  EXPECT_TRUE(lean_active(on, Page::Home, false, true));
  EXPECT_TRUE(lean_active(on, std::nullopt, false, true));
  EXPECT_TRUE(lean_active(Json{{"ui", {{"parallax", false}}}}, Page::Home, false, true)) << "only the text turns it off";
  EXPECT_FALSE(lean_active(Json{{"ui", {{"parallax", "false"}}}}, Page::Home, false, true));
  EXPECT_FALSE(lean_active(on, Page::Home, true, true)) << "a banner";
  EXPECT_FALSE(lean_active(on, Page::Home, false, false)) << "motion Off";
  EXPECT_FALSE(lean_active(on, Page::Library, false, true));

  const Instant start = h.clock().monotonic_now();
  LeanMove move{{0, 0}, {8, -4}, start};
  const Vector at = lean_offset(move, start + 160ms);
  EXPECT_FLOAT_EQ(at.x, 8 * 0.875f);
  EXPECT_FLOAT_EQ(at.y, -4 * 0.875f);
  EXPECT_EQ(lean_offset(move, start + 1s), (Vector{8, -4}));
  EXPECT_EQ(lean_offset(LeanMove{{1, 1}, {2, 2}, std::nullopt}, start), (Vector{2, 2}));
}

TEST_F(HomeFragmentsTest, ToggleRowsShareOneHeight) {
  EXPECT_NEAR(account_toggle_height(1), 57.2f, 1e-4);
  EXPECT_NEAR(account_toggle_height(2), 74.1f, 1e-4);
  h.view(column(account_menu_toggle_row(2, account_toggle_height(2), 20, "Do not disturb while playing", true,
                                        Message(AppMsg::Idle))));
  EXPECT_NEAR(h.layout().children.at(0).size.height, 74.1f, 1e-3);
}

TEST_F(HomeFragmentsTest, TheBackdropDrawsThePictureInsideTheCardOnly) {
  ShownBackground shown;
  shown.source = Image::from_rgba(2, 2, std::vector<std::uint8_t>(16, 255));
  shown.width = 800;
  shown.height = 600;
  auto probe = std::make_shared<test::ProbeLog>();
  h.view(container(Element(PictureBackdrop(shown, Element(test::Probe({200, 80}, probe))))).padding(Padding{100, 0, 0, 100}));
  const DisplayList& list = h.draw();
  std::vector<Rectangle> clips;
  bool picture = false;
  for (const auto& c : list.commands()) {
    if (const auto* p = std::get_if<draw::PushClip>(&c)) clips.push_back(p->clip);
    if (const auto* d = std::get_if<draw::DrawImage>(&c)) {
      picture = true;
      ASSERT_FALSE(clips.empty());
      EXPECT_EQ(clips.back(), (Rectangle{104, 104, 192, 72})) << "the picture stays 4 inside the card";
      EXPECT_EQ(d->bounds, (Rectangle{0, 0, 800, 600}));
    }
  }
  EXPECT_TRUE(picture);
  EXPECT_EQ(probe->hover_at_draw.size(), 1u) << "the content is drawn over it";

  App app;
  set_motion_mode("off");
  app.page_backdrop.shown_background = shown;
  h.view(picture_backdrop(app, Element(test::Probe({200, 80}, nullptr))));
  EXPECT_TRUE(h.draw().all<draw::DrawImage>().empty()) << "motion Off: the card alone";
}

}  // namespace
}  // namespace tarvik::app
