// The shared look in a real window on a virtual X server: every built-in icon, an empty
// state, badges and switches, checked on a screenshot.
#include <gtest/gtest.h>

#include <QGuiApplication>
#include <QImage>
#include <chrono>
#include <cmath>
#include <cstdlib>
#include <string>
#include <thread>
#include <vector>

#include "theme/palette.h"
#include "widgets/icon_element.h"
#include "widgets/page_wrappers.h"
#include "widgets/placeholders.h"
#include "widgets/social_controls.h"
#include "window_test_support.h"

namespace tarvik::app {
namespace {

constexpr const char* kChildVariable = "TARVIK_ICON_GALLERY_CHILD";
constexpr int kIconsPerRow = 13;
constexpr IconId kAccentIcon = 20;

class Gallery final : public test::OneWindowProgram {
 public:
  Gallery() : OneWindowProgram(ui::Size{800, 600}, "Icons") {}
  ui::Element view(ui::WindowId) override {
    std::vector<ui::Element> rows;
    for (std::size_t first = 0; first < kIconCount; first += kIconsPerRow) {
      std::vector<ui::Element> cells;
      for (std::size_t i = first; i < first + kIconsPerRow && i < kIconCount; ++i) {
        const auto id = static_cast<IconId>(i);
        cells.push_back(icon_element(id, 32, id == kAccentIcon ? accent_color() : resolve_pair(kPrimaryTextColor)));
      }
      rows.push_back(ui::Row(std::move(cells)).spacing(8));
    }
    auto icons = ui::Column(std::move(rows)).spacing(8);
    auto extras = ui::row(count_badge_social(3), count_badge_social(120), trend_chip({"+5%", 1}),
                          switch_element(ui::Toggler(true).on_toggle([](bool) { return ui::Message(test::OneWindowMsg::Pressed); }), true),
                          switch_element(ui::Toggler(false), false))
                      .spacing(12)
                      .align_items(ui::Alignment::Center);
    auto empty = ui::container(empty_state(1, "No profiles yet", "Make a profile to start playing."))
                     .height(ui::Length::fixed(200));
    return ui::container(ui::column(std::move(icons), std::move(extras), std::move(empty)).spacing(16))
        .padding(20)
        .width(ui::Length::fill())
        .height(ui::Length::fill())
        .style([](const ui::Theme&) {
          ui::ContainerStyle s;
          s.background = ui::Background{theme_color(kPageColor)};
          return s;
        });
  }
};

bool near(const QColor& a, const QColor& b) {
  return std::abs(a.red() - b.red()) <= 2 && std::abs(a.green() - b.green()) <= 2 && std::abs(a.blue() - b.blue()) <= 2;
}

// Runs in a child on the virtual X server (started by the test below).
TEST(IconGalleryChild, IconsEmptyStateBadgesAndSwitchesOnScreen) {
  const char* dir = std::getenv(kChildVariable);
  if (dir == nullptr) GTEST_SKIP() << "runs under Xvfb only";
  store_light_mode(false);
  static int argc = 1;
  static char name[] = "tarvik-icon-gallery";
  static char* argv[] = {name, nullptr};
  QGuiApplication app(argc, argv);
  Gallery page;
  ui::qt::Runtime runtime(page);
  runtime.start();

  const ui::Color accent = accent_color();
  const QColor accent_q(static_cast<int>(std::lround(accent.r * 255)), static_cast<int>(std::lround(accent.g * 255)),
                        static_cast<int>(std::lround(accent.b * 255)));
  const QColor page_colour(0x0e, 0x0e, 0x12);
  QImage shot;
  QPoint centre;
  int icons_drawn = 0;
  // Bounded by time rather than rounds: on a busy machine the window takes a while to show.
  const auto until = std::chrono::steady_clock::now() + std::chrono::seconds(20);
  for (bool first = true; std::chrono::steady_clock::now() < until; first = false) {
    if (!first) std::this_thread::sleep_for(std::chrono::milliseconds(10));
    QCoreApplication::processEvents(QEventLoop::AllEvents, 50);
    ui::qt::WindowHost* w = page.window != 0 ? runtime.host(page.window) : nullptr;
    if (w == nullptr || !w->isExposed()) continue;
    const ui::Layout icons = ui::Layout(w->ui().layout()).child(0).child(0);
    const ui::Rectangle cell = icons.child(kAccentIcon / kIconsPerRow).child(kAccentIcon % kIconsPerRow).bounds();
    centre = QPoint(static_cast<int>(cell.center().x * w->scale()), static_cast<int>(cell.center().y * w->scale()));
    shot = test::grab_window(w);
    if (shot.isNull() || !near(shot.pixel(2, 2), page_colour)) continue;
    // Every icon cell shows some ink.
    icons_drawn = 0;
    for (std::size_t i = 0; i < kIconCount; ++i) {
      const ui::Rectangle r = icons.child(i / kIconsPerRow).child(i % kIconsPerRow).bounds();
      bool inked = false;
      for (int y = static_cast<int>(r.y * w->scale()); y < static_cast<int>(r.bottom() * w->scale()) && !inked; ++y) {
        for (int x = static_cast<int>(r.x * w->scale()); x < static_cast<int>(r.right() * w->scale()); ++x) {
          if (!near(shot.pixel(x, y), page_colour)) {
            inked = true;
            break;
          }
        }
      }
      icons_drawn += inked ? 1 : 0;
    }
    if (icons_drawn == static_cast<int>(kIconCount) && near(shot.pixel(centre), accent_q)) break;
  }
  ASSERT_FALSE(shot.isNull());
  shot.save(QString::fromStdString(std::string(dir) + "/gallery.png"));
  EXPECT_EQ(icons_drawn, static_cast<int>(kIconCount));
  // The close icon's two strokes cross at its centre, in the accent colour.
  EXPECT_TRUE(near(shot.pixel(centre), accent_q)) << QColor(shot.pixel(centre)).name().toStdString();
  // Below the icons: badges, chip, switches and the empty state drew something.
  int other = 0;
  for (int y = centre.y() + 120; y < shot.height(); ++y) {
    for (int x = 0; x < shot.width(); ++x) other += near(shot.pixel(x, y), page_colour) ? 0 : 1;
  }
  EXPECT_GT(other, 1500);
}

TEST(IconGallery, ShowsEveryIconInARealWindow) {
  if (!test::xvfb_available()) GTEST_SKIP() << "Xvfb is not installed";
  test::expect_window_child_passes(kChildVariable, "tarvik-gallery", "IconGalleryChild.*", "1024x768x24");
}

}  // namespace
}  // namespace tarvik::app
