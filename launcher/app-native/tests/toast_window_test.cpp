// Toasts in a real window on a virtual X server: a worker raises an error on an idle
// window, the card shows at the top right with its red stripe, and the opened centre
// lists it under "Today".
#include <gtest/gtest.h>

#include <QGuiApplication>
#include <QImage>
#include <atomic>
#include <chrono>
#include <cstdlib>
#include <thread>

#include "app/app.h"
#include "tarvik/ui/widgets/layout_widgets.h"
#include "theme/palette.h"
#include "toasts/notification_centre.h"
#include "toasts/toast_layer.h"
#include "window_test_support.h"

namespace tarvik::app {
namespace {

constexpr const char* kChildVariable = "TARVIK_TOAST_WINDOW_CHILD";

// The launcher's state behind one window: the page is a plain background, the toast
// layer lies over it, and the centre opens at the top right.
class ToastWindow final : public test::OneWindowProgram {
 public:
  ToastWindow() : OneWindowProgram(ui::Size{1000, 700}, "Toasts") {}
  ui::Task update(const ui::Message& m) override {
    if (m.tag_as<AppMsg>()) {
      if (toggle_next.exchange(false)) app.update(Message(AppMsg::ToggleNotifications));
      app.update(m);
      return ui::Task::none();
    }
    return OneWindowProgram::update(m);
  }
  ui::Subscription subscription() const override {
    // Frames while anything moves; the window's own root view does the same.
    return ui::Subscription::batch({toast_subscription(app.toasts),
                                    ui::Subscription::every(std::chrono::milliseconds(50),
                                                            [](ui::Instant) { return Message(AppMsg::Noop); })});
  }
  ui::Element view(ui::WindowId) override {
    auto page = ui::container(ui::Space(ui::Length::fill(), ui::Length::fill()))
                    .width(ui::Length::fill())
                    .height(ui::Length::fill())
                    .style([](const ui::Theme&) {
                      ui::ContainerStyle s;
                      s.background = ui::Background{theme_color(kPageColor)};
                      return s;
                    });
    LayerInputs in;
    in.window_width = 1000;
    in.window_height = 700;
    in.notifications_open = app.toasts.centre_open;
    std::vector<ui::Element> layers;
    layers.emplace_back(std::move(page));
    if (auto layer = window_layers_view(in, app.toasts.toasts, default_clock().monotonic_now())) {
      layers.push_back(std::move(*layer));
    }
    if (app.toasts.centre_open) {
      layers.emplace_back(ui::container(view_notifications(app.toasts, Message(AppMsg::ToggleNotifications),
                                                           CentreTime::current()))
                              .width(ui::Length::fill())
                              .padding(ui::Padding{60, 24, 0, 0})
                              .align_x(ui::Alignment::End));
    }
    return ui::Stack(std::move(layers)).width(ui::Length::fill()).height(ui::Length::fill());
  }

  App app;
  std::atomic<bool> toggle_next{false};
};

bool near(const QColor& a, const QColor& b, int tolerance) {
  return std::abs(a.red() - b.red()) <= tolerance && std::abs(a.green() - b.green()) <= tolerance &&
         std::abs(a.blue() - b.blue()) <= tolerance;
}

bool shows_text(ui::qt::WindowHost* w, std::string_view text) {
  for (const auto& t : w->renderer().all<ui::draw::FillText>()) {
    if (t.paragraph->spec().content == text) return true;
  }
  return false;
}

TEST(ToastWindowChild, AWorkersErrorShowsAtTheTopRightAndInTheCentre) {
  const char* dir = std::getenv(kChildVariable);
  if (dir == nullptr) GTEST_SKIP() << "runs under Xvfb only";
  store_light_mode(false);
  static int argc = 1;
  static char name[] = "tarvik-toast-window";
  static char* argv[] = {name, nullptr};
  QGuiApplication qt_app(argc, argv);
  ToastWindow program;
  ui::qt::Runtime runtime(program);
  runtime.start();

  const QColor stripe(0xdf, 0x67, 0x6b);
  bool pushed = false;
  bool card_seen = false;
  QImage shot;
  const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(20);
  while (!card_seen && std::chrono::steady_clock::now() < deadline) {
    QCoreApplication::processEvents(QEventLoop::AllEvents, 50);
    ui::qt::WindowHost* w = program.window != 0 ? runtime.host(program.window) : nullptr;
    if (w == nullptr || !w->isExposed()) continue;
    if (!pushed) {
      std::thread([] { push_toast(ToastKind::Error, "Download failed", "The server did not answer."); }).join();
      pushed = true;
      continue;
    }
    shot = test::grab_window(w);
    if (shot.isNull()) continue;
    // The card's left stripe, inside the top right corner below the title bar.
    const float s = w->scale();
    for (int y = static_cast<int>(90 * s); y < static_cast<int>(200 * s) && !card_seen; y += 2) {
      for (int x = static_cast<int>(640 * s); x < static_cast<int>(680 * s); ++x) {
        if (near(shot.pixel(x, y), stripe, 8)) {
          card_seen = true;
          break;
        }
      }
    }
  }
  ASSERT_FALSE(shot.isNull());
  shot.save(QString::fromStdString(std::string(dir) + "/toast.png"));
  ASSERT_TRUE(card_seen) << "no red stripe at the top right";
  ASSERT_EQ(program.app.toasts.toasts.size(), 1u);

  program.toggle_next = true;
  push_toast(ToastKind::Error, "Download failed", "The server did not answer.");  // folds into the same toast
  bool today = false;
  while (!today && std::chrono::steady_clock::now() < deadline) {
    QCoreApplication::processEvents(QEventLoop::AllEvents, 50);
    ui::qt::WindowHost* w = runtime.host(program.window);
    const auto& opened = program.app.toasts.centre_changed_at;
    // Once the rows have risen into place.
    today = w != nullptr && program.app.toasts.centre_open && shows_text(w, "Today") &&
            shows_text(w, "Download failed") && opened &&
            std::chrono::steady_clock::now() - *opened > std::chrono::milliseconds(400);
  }
  test::grab_window(runtime.host(program.window)).save(QString::fromStdString(std::string(dir) + "/centre.png"));
  EXPECT_TRUE(today);
}

TEST(ToastWindow, AWorkersErrorToastShowsInARealWindow) {
  if (!test::xvfb_available()) GTEST_SKIP() << "Xvfb is not installed";
  test::expect_window_child_passes(kChildVariable, "tarvik-toasts", "ToastWindowChild.*", "1280x800x24");
}

}  // namespace
}  // namespace tarvik::app
