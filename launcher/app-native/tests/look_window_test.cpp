// The look in a real window on a virtual X server: buttons, a chip, a settings group and
// a card forced into the light palette on the dark page, checked on a screenshot.
#include <gtest/gtest.h>

#include <QGuiApplication>
#include <QImage>
#include <chrono>
#include <cstdlib>
#include <string>
#include <thread>

#include "styles/page_styles.h"
#include "theme/styles.h"
#include "theme_editor/settings_links.h"
#include "widgets/buttons.h"
#include "window_test_support.h"

namespace tarvik::app {
namespace {

constexpr const char* kChildVariable = "TARVIK_LOOK_WINDOW_CHILD";

using test::OneWindowMsg;

class LookPage final : public test::OneWindowProgram {
 public:
  LookPage() : OneWindowProgram(ui::Size{640, 360}, "Look") {}
  ui::Element view(ui::WindowId) override {
    auto card = ui::container(ui::Space(ui::px(160), ui::px(80))).style(container_style_fn(card_style_raised));
    auto controls = ui::row(primary_button<OneWindowMsg>("Play", OneWindowMsg::Pressed),
                            secondary_button("Later"), chip_label("Installed", true),
                            chip_label("1.21", false))
                        .spacing(10);
    auto links = ui::row(settings_link_group("@ctx:About", ui::elements(settings_link_row("Website", {}))),
                         settings_link_group("Help", {}))
                     .width(ui::px(400));
    auto page = ui::column(ThemeModeScope(std::move(card), ThemeMode::Light), std::move(controls), std::move(links))
                    .spacing(16);
    return ui::container(std::move(page))
        .padding(20)
        .width(ui::Length::fill())
        .height(ui::Length::fill())
        .style([](const ui::Theme&) {
          ContainerStyle s;
          s.background = ui::Background{theme_color(kPageColor)};
          return s;
        });
  }
};

// Runs in a child on the virtual X server (started by the test below).
TEST(LookWindowChild, PageAndForcedCardOnScreen) {
  const char* dir = std::getenv(kChildVariable);
  if (dir == nullptr) GTEST_SKIP() << "runs under Xvfb only";
  store_light_mode(false);
  static int argc = 1;
  static char name[] = "tarvik-look-window";
  static char* argv[] = {name, nullptr};
  QGuiApplication app(argc, argv);
  LookPage page;
  ui::qt::Runtime runtime(page);
  runtime.start();

  // Wait on window events until the page colour shows in the corner and the card's
  // centre is drawn (no fixed delay).
  const QColor page_colour(0x0e, 0x0e, 0x12);
  QImage shot;
  QPoint centre;
  // Bounded by time rather than rounds: on a busy machine the window takes a while to show.
  const auto until = std::chrono::steady_clock::now() + std::chrono::seconds(20);
  for (bool first = true; std::chrono::steady_clock::now() < until; first = false) {
    if (!first) std::this_thread::sleep_for(std::chrono::milliseconds(10));
    QCoreApplication::processEvents(QEventLoop::AllEvents, 50);
    ui::qt::WindowHost* w = page.window != 0 ? runtime.host(page.window) : nullptr;
    if (w == nullptr || !w->isExposed()) continue;
    const ui::Rectangle card = ui::Layout(w->ui().layout()).child(0).child(0).bounds();
    centre = QPoint(static_cast<int>(card.center().x * w->scale()), static_cast<int>(card.center().y * w->scale()));
    shot = test::grab_window(w);
    if (!shot.isNull() && QColor(shot.pixel(2, 2)) == page_colour && QColor(shot.pixel(centre)) == QColor(Qt::white)) {
      break;
    }
  }
  ASSERT_FALSE(shot.isNull());
  shot.save(QString::fromStdString(std::string(dir) + "/look.png"));
  EXPECT_EQ(QColor(shot.pixel(2, 2)), page_colour);
  EXPECT_EQ(QColor(shot.pixel(shot.width() - 3, shot.height() - 3)), page_colour);
  EXPECT_EQ(QColor(shot.pixel(centre)), QColor(Qt::white));
  // Something besides the page and the card was drawn: the buttons, chips and links.
  int other = 0;
  for (int y = centre.y() + 60; y < shot.height(); ++y) {
    for (int x = 0; x < shot.width(); ++x) {
      const QColor c(shot.pixel(x, y));
      if (c != page_colour && c != QColor(Qt::white)) ++other;
    }
  }
  EXPECT_GT(other, 500);
}

TEST(LookWindow, ShowsTheLookInARealWindow) {
  if (!test::xvfb_available()) GTEST_SKIP() << "Xvfb is not installed";
  test::expect_window_child_passes(kChildVariable, "tarvik-look", "LookWindowChild.*", "800x600x24");
}

}  // namespace
}  // namespace tarvik::app
