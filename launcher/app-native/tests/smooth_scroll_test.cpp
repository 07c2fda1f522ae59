#include "smooth/smooth_scroll.h"

#include <cstdlib>
#include <fstream>
#include <sstream>

#include "app_test_support.h"
#include "tarvik/testing/temp_dir.h"
#include "tarvik/ui/widgets/layout_widgets.h"
#include "tarvik/ui/widgets/text.h"

namespace tarvik::app {
namespace {

using namespace ui;
using namespace std::chrono_literals;

// Sets or clears TARVIK_SCROLL_LOG for one test.
class ScrollLogEnv {
 public:
  explicit ScrollLogEnv(const char* path) {
    if (path != nullptr) {
      ::setenv("TARVIK_SCROLL_LOG", path, 1);
    } else {
      ::unsetenv("TARVIK_SCROLL_LOG");
    }
  }
  ~ScrollLogEnv() { ::unsetenv("TARVIK_SCROLL_LOG"); }
};

class SmoothScrollTest : public test::WidgetTest {
 protected:
  // A 400 x 200 area over 3000 px of content, at the window's corner.
  static ScrollArea area(bool plain = false) {
    return ScrollArea{scrollable(Space(Length::fill(), px(3000))).height(px(200)).width(px(400)), plain};
  }
  void show(bool plain = false) {
    h.view(smooth_scroll_element(area(plain)));
    h.move_to({50, 50});
    h.take_redraw();
  }
  Tree& scroll_tree() { return plain_ ? h.ui().tree() : h.ui().tree().children.at(0); }
  float offset() {
    const Node& node = h.layout();
    const auto& s = scroll_tree().state_as<ScrollableState>();
    return s.translation(node.bounds(), node.children.at(0).size).y;
  }
  SmoothScrollState& glide() { return h.ui().tree().state_as<SmoothScrollState>(); }
  // One frame `ms` later.
  void frame(int ms) {
    advance_ms(ms);
    h.redraw_event();
  }

  bool plain_ = false;
};

TEST_F(SmoothScrollTest, ThreeLinesGlide330PixelsInWholeStepsOver150Milliseconds) {
  ScrollLogEnv no_log(nullptr);
  show();
  h.wheel_lines(0, -3);
  EXPECT_EQ(h.last_status(), EventStatus::Captured);
  EXPECT_EQ(h.take_redraw(), RedrawRequest::next_frame());
  EXPECT_EQ(offset(), 0.f);  // the area never sees the turn itself

  frame(50);  // t = 1/3
  EXPECT_EQ(offset(), 232.f);  // 330 x (1 - (2/3)^3) = 232.2
  EXPECT_EQ(h.take_redraw(), RedrawRequest::next_frame());
  float last = offset();
  for (int i = 0; i < 4; ++i) {
    frame(20);
    EXPECT_EQ(h.take_redraw(), RedrawRequest::next_frame());
    EXPECT_EQ(offset(), std::round(offset()));
    EXPECT_GE(offset(), last);
    last = offset();
  }
  EXPECT_LT(offset(), 330.f);
  frame(20);  // 0.15 s: the rest, and the glide is over
  EXPECT_EQ(offset(), 330.f);
  EXPECT_FALSE(glide().glide_started.has_value());
  EXPECT_EQ(glide().frames, 0u);
  h.take_redraw();  // the area itself asks to show its last step
  frame(16);
  EXPECT_EQ(offset(), 330.f);
  EXPECT_EQ(h.take_redraw(), RedrawRequest::wait());
  EXPECT_EQ(slow_glide_count(), 0);
}

TEST_F(SmoothScrollTest, FurtherTurnsLengthenOrReverseTheGlide) {
  ScrollLogEnv no_log(nullptr);
  set_motion_mode("on");  // these frames are far apart: slow glides must not stop the test
  show();
  h.wheel_lines(0, -1);
  frame(50);
  EXPECT_EQ(glide().delivered, -77.f);  // 110 x (1 - (2/3)^3) = 77.4, handed over as a wheel turn down
  EXPECT_EQ(offset(), 77.f);
  h.wheel_lines(0, -1);
  EXPECT_EQ(glide().total, -143.f);
  EXPECT_EQ(glide().delivered, 0.f);
  EXPECT_EQ(glide().frames, 1u);  // the count covers the whole stretch
  frame(150);
  EXPECT_EQ(offset(), 220.f);

  h.wheel_lines(0, -1);
  frame(50);
  h.wheel_lines(0, 1);  // the other way: the rest is dropped
  EXPECT_EQ(glide().total, 110.f);
  frame(150);
  EXPECT_EQ(offset(), 220.f + 77.f - 110.f);

  h.wheel_lines(0, -0.25f);  // a fraction: whole steps, then the remaining fraction
  EXPECT_EQ(glide().total, -27.5f);
  frame(75);
  EXPECT_EQ(offset(), 187.f + 24.f);  // 27.5 x 0.875 = 24.06
  frame(75);
  EXPECT_FLOAT_EQ(offset(), 187.f + 27.5f);
}

TEST_F(SmoothScrollTest, TurnsThatDoNotQualifyReachTheAreaUnchanged) {
  ScrollLogEnv no_log(nullptr);
  struct Case {
    const char* name;
    std::function<void(ui::testing::Harness&)> act;
    float expected;
  };
  const Case cases[] = {
      {"pixels", [](ui::testing::Harness& t) { t.wheel_pixels(0, -30); }, 30.f},
      {"sideways part", [](ui::testing::Harness& t) { t.wheel_lines(0.5f, -1); }, kScrollLinePixels},
      {"pointer outside", [](ui::testing::Harness& t) { t.move_to({500, 50}); t.wheel_lines(0, -1); }, 0.f},
      {"no pointer", [](ui::testing::Harness& t) { t.leave(); t.wheel_lines(0, -1); }, 0.f},
      {"motion off", [](ui::testing::Harness& t) { set_motion_mode("off"); t.wheel_lines(0, -1); }, kScrollLinePixels},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    reset_motion_for_tests();
    h.view(Space(px(1), px(1)));  // a fresh tree for the area
    show();
    c.act(h);
    EXPECT_FALSE(glide().glide_started.has_value());
    EXPECT_EQ(offset(), c.expected);
  }
  // A plain area is the bare scrollable.
  h.view(Space(px(1), px(1)));
  plain_ = true;
  show(true);
  EXPECT_EQ(h.ui().tree().tag, Tag::of<ScrollableState>());
  h.wheel_lines(0, -1);
  EXPECT_EQ(offset(), kScrollLinePixels);
}

TEST_F(SmoothScrollTest, GlideKeepsItsPointerAndRunsToItsEndWhenMotionStops) {
  ScrollLogEnv no_log(nullptr);
  show();
  h.wheel_lines(0, -1);
  h.move_to({600, 400});  // off the area
  frame(30);
  set_motion_mode("off");
  frame(30);
  EXPECT_TRUE(glide().glide_started.has_value());
  frame(100);
  EXPECT_EQ(offset(), 110.f);
}

TEST_F(SmoothScrollTest, FrameStampedBeforeTheStartCountsAndHandsOverNothing) {
  ScrollLogEnv no_log(nullptr);
  show();
  h.wheel_lines(0, -1);
  h.event(make_event(window::RedrawRequested{h.clock().monotonic_now() - 5ms}));
  EXPECT_EQ(glide().frames, 1u);
  EXPECT_EQ(offset(), 0.f);
  EXPECT_EQ(h.take_redraw(), RedrawRequest::next_frame());
}

TEST(GlideLogLine, Format) {
  EXPECT_EQ(glide_log_line(9, 133.6f), "glide: 9 frames in 134 ms (14.8 ms a frame)\n");
  EXPECT_EQ(glide_log_line(1, 0.f), "glide: 1 frames in 0 ms (0.0 ms a frame)\n");
  EXPECT_EQ(glide_log_line(2, 70.f), "glide: 2 frames in 70 ms (35.0 ms a frame)\n");
}

TEST_F(SmoothScrollTest, SlowGlidesAreCountedLoggedAndTwoSwitchAutomaticOff) {
  tarvik::testing::TempDir dir;
  const auto log = dir / "scroll.log";
  ScrollLogEnv env(log.c_str());
  show();

  struct Glide {
    int first_ms, second_ms;  // after the turn
    std::uint8_t count_after;
    const char* line;
  };
  const Glide glides[] = {
      {90, 156, 0, "glide: 2 frames in 66 ms (33.0 ms a frame)\n"},  // not above 33
      {90, 160, 1, "glide: 2 frames in 70 ms (35.0 ms a frame)\n"},
      {150, 150, 1, "glide: 1 frames in 0 ms (0.0 ms a frame)\n"},    // ends at its first frame
      {80, 200, 2, "glide: 2 frames in 120 ms (60.0 ms a frame)\n"},
  };
  std::string expected;
  for (const auto& g : glides) {
    ASSERT_TRUE(motion_allowed());
    h.wheel_lines(0, -1);
    frame(g.first_ms);
    if (g.second_ms != g.first_ms) frame(g.second_ms - g.first_ms);
    EXPECT_FALSE(glide().glide_started.has_value());
    EXPECT_EQ(slow_glide_count(), g.count_after);
    expected += g.line;
  }
  EXPECT_EQ(tarvik::testing::read_file(log), expected);

  // Automatic no longer moves: the next turn scrolls by the toolkit's step at once.
  EXPECT_FALSE(motion_allowed());
  const float before = offset();
  h.wheel_lines(0, -1);
  EXPECT_EQ(offset(), before + kScrollLinePixels);
  EXPECT_FALSE(glide().glide_started.has_value());
}

TEST_F(SmoothScrollTest, LogThatCannotBeWrittenChangesNothingElse) {
  tarvik::testing::TempDir dir;
  for (const auto& path : {dir.path(), dir / "missing" / "scroll.log"}) {
    ScrollLogEnv env(path.c_str());
    h.view(Space(px(1), px(1)));
    show();
    h.wheel_lines(0, -1);
    frame(150);
    EXPECT_EQ(offset(), 110.f);
    EXPECT_FALSE(std::filesystem::exists(dir / "missing"));
  }
  EXPECT_FALSE(append_glide_line(dir.path(), "x\n"));
}

// How much a glide frame costs: a page of 300 text rows in a smooth area, stepped
// through one glide. The frame times go to the test log; the damage of every frame
// must stay inside the scroll area.
TEST_F(SmoothScrollTest, GlideFramesRepaintOnlyTheScrollArea) {
  ScrollLogEnv no_log(nullptr);
  std::vector<Element> rows;
  for (int i = 0; i < 300; ++i) rows.emplace_back(text("Row " + std::to_string(i) + " of the installed list").size(14));
  auto page = column(Text("Header").size(20),
                     smooth_scroll_element(ScrollArea{scrollable(Column(std::move(rows)).spacing(4)).height(px(400)),
                                                      false}),
                     Text("Footer").size(14));
  h.view(std::move(page));
  const Rectangle area = Layout(h.layout()).child(1).bounds();
  h.move_to({100, area.y + 50});
  DisplayList before(h.text());
  auto copy_frame = [&] {
    h.draw();
    before.clear();
    for (const auto& cmd : h.display_list().commands()) {
      std::visit(
          [&](const auto& c) {
            using T = std::decay_t<decltype(c)>;
            if constexpr (std::is_same_v<T, draw::FillQuad>) before.fill_quad(c.quad, c.background);
            if constexpr (std::is_same_v<T, draw::FillText>) before.fill_paragraph(c.paragraph, c.position, c.color, c.clip);
            if constexpr (std::is_same_v<T, draw::PushClip>) before.start_layer(c.clip);
            if constexpr (std::is_same_v<T, draw::PopClip>) before.end_layer();
            if constexpr (std::is_same_v<T, draw::PushTransform>) before.start_transformation(c.transformation);
            if constexpr (std::is_same_v<T, draw::PopTransform>) before.end_transformation();
          },
          cmd);
    }
  };
  copy_frame();
  h.wheel_lines(0, -3);
  std::ostringstream times;
  double worst = 0;
  int frames = 0;
  int damaged_frames = 0;
  while (true) {
    advance_ms(16);
    const auto t0 = std::chrono::steady_clock::now();
    h.redraw_event();
    const auto& list = h.draw();
    const double ms = std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - t0).count();
    worst = std::max(worst, ms);
    times << ms << " ";
    ++frames;
    const std::vector<Rectangle> changed = damage(before, list);
    if (!changed.empty()) ++damaged_frames;
    for (const auto& r : changed) {
      // Damage is rounded out to whole pixels.
      EXPECT_GE(r.y, area.y - 1.f);
      EXPECT_LE(r.bottom(), area.bottom() + 1.f);
    }
    copy_frame();
    if (h.take_redraw() == RedrawRequest::wait()) break;
    ASSERT_LT(frames, 20);
  }
  // The glide moves the content, so its frames do repaint (at most the last may settle
  // where the one before left it).
  EXPECT_GE(damaged_frames, std::max(1, frames - 1)) << frames << " frames";
  RecordProperty("glide_frame_ms", times.str());
  RecordProperty("glide_frame_worst_ms", std::to_string(worst));
  std::printf("glide of %d frames over 300 rows, update + draw per frame (ms): %s\n", frames, times.str().c_str());
}

}  // namespace
}  // namespace tarvik::app
