// Pictures in a real window on a virtual X server: rounded pictures made by the workers
// and shown once the picture-ready stream redraws the window, a Markdown note and a
// composed background, checked on a screenshot.
#include <gtest/gtest.h>

#include <QGuiApplication>
#include <QImage>
#include <chrono>
#include <cmath>
#include <cstdlib>
#include <string>
#include <thread>
#include <vector>

#include "pictures/background.h"
#include "pictures/picture_cache.h"
#include "picture_test_support.h"
#include "tarvik/testing/temp_dir.h"
#include "tarvik/ui/widgets/layout_widgets.h"
#include "tarvik/ui/widgets/media.h"
#include "widgets/fitted_picture.h"
#include "widgets/markdown_notes.h"
#include "window_test_support.h"

namespace tarvik::app {
namespace {

constexpr const char* kChildVariable = "TARVIK_PICTURES_WINDOW_CHILD";
constexpr float kSide = 96;
constexpr float kRadius = 48;  // a circle

class PicturesPage final : public test::OneWindowProgram {
 public:
  explicit PicturesPage(ComposedBackground background)
      : OneWindowProgram(ui::Size{640, 480}, "Pictures"),
        background_(std::move(background)),
        picture_(ui::Image::from_bytes(test::solid_picture(200, 120, QColor(230, 40, 40)))),
        note_(ui::markdown::parse("## Notes\n\nThe **new** version.\n\n1. one\n2. two\n")) {}
  ui::Element view(ui::WindowId) override {
    std::vector<ui::Element> rows;
    for (const auto& row : background_.tiles) {
      std::vector<ui::Element> tiles;
      for (const auto& t : row)
        tiles.push_back(ui::image(t.picture).width(ui::Length::fixed(static_cast<float>(t.width)))
                            .height(ui::Length::fixed(static_cast<float>(t.height))));
      rows.push_back(ui::Row(std::move(tiles)));
    }
    auto composed = ui::Column(std::move(rows));
    std::vector<ui::Element> circles;
    for (int i = 0; i < 3; ++i)
      circles.push_back(ui::container(fitted_picture_c(picture_, {kRadius, kRadius, kRadius, kRadius}, false))
                            .width(ui::Length::fixed(kSide))
                            .height(ui::Length::fixed(kSide)));
    auto note = ui::container(view_markdown(note_, markdown_style(), MarkdownViewer{})).width(ui::Length::fixed(300));
    return ui::container(ui::column(std::move(composed), ui::Row(std::move(circles)).spacing(10), std::move(note))
                             .spacing(10))
        .width(ui::Length::fill())
        .height(ui::Length::fill())
        .style([](const ui::Theme&) {
          ui::ContainerStyle s;
          s.background = ui::Background{ui::Color::hex(0x0e0e12)};
          return s;
        });
  }
  ui::Subscription subscription() const override { return picture_ready_stream(test::OneWindowMsg::Pressed); }

 private:
  ComposedBackground background_;
  ui::Image picture_;
  std::vector<ui::markdown::Item> note_;
};

bool near(QColor a, QColor b, int tolerance = 6) {
  return std::abs(a.red() - b.red()) <= tolerance && std::abs(a.green() - b.green()) <= tolerance &&
         std::abs(a.blue() - b.blue()) <= tolerance;
}

TEST(PicturesWindowChild, RoundedPicturesNoteAndBackgroundOnScreen) {
  const char* dir = std::getenv(kChildVariable);
  if (dir == nullptr) GTEST_SKIP() << "runs under Xvfb only";
  static int argc = 1;
  static char name[] = "tarvik-pictures-window";
  static char* argv[] = {name, nullptr};
  QGuiApplication app(argc, argv);

  testing::TempDir tmp;
  test::write_file(tmp.path() / "sky.png", test::solid_picture(400, 300, QColor(20, 160, 220)));
  const float page[3] = {0.0549f, 0.0549f, 0.0706f};
  auto background = compose_background_picture({tmp.path() / "sky.png", 300, 120, 1000},
                                               {Fade{std::acos(-1.f) / 2, {{0, 0}, {1, 1}}}}, page);
  ASSERT_TRUE(background);
  PicturesPage program(std::move(*background));
  ui::qt::Runtime runtime(program);
  runtime.start();

  const QColor red(230, 40, 40), sky(20, 160, 220), page_colour(0x0e, 0x0e, 0x12);
  QImage shot;
  QPoint circle_centre, circle_corner, left_of_background, right_of_background;
  bool ok = false;
  // Bounded by time rather than rounds: on a busy machine the window and the workers take a while.
  const auto until = std::chrono::steady_clock::now() + std::chrono::seconds(20);
  for (bool first = true; !ok && std::chrono::steady_clock::now() < until; first = false) {
    if (!first) std::this_thread::sleep_for(std::chrono::milliseconds(10));
    QCoreApplication::processEvents(QEventLoop::AllEvents, 50);
    ui::qt::WindowHost* w = program.window != 0 ? runtime.host(program.window) : nullptr;
    if (w == nullptr || !w->isExposed()) continue;
    const float s = w->scale();
    const ui::Layout column = ui::Layout(w->ui().layout()).child(0);
    const ui::Rectangle circle = column.child(1).child(0).bounds();
    const ui::Rectangle composed = column.child(0).bounds();
    circle_centre = QPoint(static_cast<int>(circle.center().x * s), static_cast<int>(circle.center().y * s));
    circle_corner = QPoint(static_cast<int>((circle.x + 4) * s), static_cast<int>((circle.y + 4) * s));
    left_of_background = QPoint(static_cast<int>((composed.x + 5) * s), static_cast<int>((composed.y + 60) * s));
    right_of_background = QPoint(static_cast<int>((composed.x + 295) * s), static_cast<int>((composed.y + 60) * s));
    shot = test::grab_window(w);
    if (shot.isNull()) continue;
    ok = near(shot.pixel(circle_centre), red) && near(shot.pixel(circle_corner), page_colour);
  }
  ASSERT_FALSE(shot.isNull());
  shot.save(QString::fromStdString(std::string(dir) + "/pictures.png"));
  // The rounded picture arrived from the workers: red inside, the page colour in the cut corner.
  EXPECT_TRUE(near(shot.pixel(circle_centre), red)) << QColor(shot.pixel(circle_centre)).name().toStdString();
  EXPECT_TRUE(near(shot.pixel(circle_corner), page_colour)) << QColor(shot.pixel(circle_corner)).name().toStdString();
  // The background's fade runs from the picture on the left to the page colour on the right.
  EXPECT_TRUE(near(shot.pixel(left_of_background), sky, 12)) << QColor(shot.pixel(left_of_background)).name().toStdString();
  EXPECT_TRUE(near(shot.pixel(right_of_background), page_colour, 12))
      << QColor(shot.pixel(right_of_background)).name().toStdString();
  // The note drew its text below the pictures.
  int ink = 0;
  const int top = circle_centre.y() + static_cast<int>(kSide);
  for (int y = top; y < shot.height(); ++y)
    for (int x = 0; x < 300 && x < shot.width(); ++x) ink += near(shot.pixel(x, y), page_colour, 20) ? 0 : 1;
  EXPECT_GT(ink, 200);
}

TEST(PicturesWindow, RoundedPicturesNoteAndBackgroundInARealWindow) {
  if (!test::xvfb_available()) GTEST_SKIP() << "Xvfb is not installed";
  test::expect_window_child_passes(kChildVariable, "tarvik-pictures", "PicturesWindowChild.*", "1024x768x24");
}

}  // namespace
}  // namespace tarvik::app
