// The look in a real window on a virtual X server: buttons, a chip, a settings group and
// a card forced into the light palette on the dark page, checked on a screenshot.
#include <gtest/gtest.h>

#include <QGuiApplication>
#include <QImage>
#include <QScreen>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <unistd.h>

#include "look_test_support.h"
#include "styles/page_styles.h"
#include "tarvik/ui/qt/runtime.h"
#include "tarvik/ui/qt/window_host.h"
#include "theme/styles.h"
#include "theme_editor/settings_links.h"
#include "widgets/buttons.h"

namespace tarvik::app {
namespace {

constexpr const char* kChildVariable = "TARVIK_LOOK_WINDOW_CHILD";

#define LOOK_WINDOW_MESSAGES(X) X(0, Opened) X(1, Pressed)
TARVIK_DECLARE_MESSAGES(LookWindowMsg, LOOK_WINDOW_MESSAGES);
TARVIK_DEFINE_MESSAGES(LookWindowMsg, LOOK_WINDOW_MESSAGES)

class LookPage final : public ui::qt::Program {
 public:
  ui::Task boot() override {
    return ui::Task::window(ui::WindowOp::open(ui::Size{640, 360}, true, [](ui::WindowId id) {
      return ui::Message(LookWindowMsg::Opened, id);
    }));
  }
  ui::Task update(const ui::Message& m) override {
    if (const auto* id = m.get<ui::WindowId>()) window = *id;
    return ui::Task::none();
  }
  std::string title(ui::WindowId) const override { return "Look"; }
  ui::Theme theme(ui::WindowId) const override { return app_theme(); }
  ui::Element view(ui::WindowId) override {
    auto card = ui::container(ui::Space(ui::px(160), ui::px(80))).style(container_style_fn(card_style_raised));
    auto controls = ui::row(primary_button<LookWindowMsg>("Play", LookWindowMsg::Pressed),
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
  ui::WindowId window = 0;
};

QImage grab(ui::qt::WindowHost* w) {
  if (w == nullptr || w->screen() == nullptr) return {};
  return w->screen()->grabWindow(w->winId()).toImage();
}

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
  for (int round = 0; round < 200; ++round) {
    QCoreApplication::processEvents(QEventLoop::AllEvents, 50);
    ui::qt::WindowHost* w = page.window != 0 ? runtime.host(page.window) : nullptr;
    if (w == nullptr || !w->isExposed()) continue;
    const ui::Rectangle card = ui::Layout(w->ui().layout()).child(0).child(0).bounds();
    centre = QPoint(static_cast<int>(card.center().x * w->scale()), static_cast<int>(card.center().y * w->scale()));
    shot = grab(w);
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
  if (std::system("command -v xvfb-run >/dev/null 2>&1 && command -v Xvfb >/dev/null 2>&1") != 0) {
    GTEST_SKIP() << "Xvfb is not installed";
  }
  const auto dir = std::filesystem::temp_directory_path() / ("tarvik-look-" + std::to_string(::getpid()));
  std::filesystem::create_directories(dir);
  test::expect_child_passes(std::string("env -u QT_QPA_PLATFORM QT_QPA_PLATFORM=xcb TARVIK_RENDERER=software ") +
                                kChildVariable + "='" + dir.string() + "' xvfb-run -a -s '-screen 0 800x600x24'",
                            "LookWindowChild.*", dir);
  if (!HasFailure()) std::filesystem::remove_all(dir);
}

}  // namespace
}  // namespace tarvik::app
