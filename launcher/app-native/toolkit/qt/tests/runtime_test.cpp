#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QMouseEvent>
#include <algorithm>

#include "tarvik/ui/qt/runtime.h"
#include "tarvik/ui/qt/text_system.h"
#include "tarvik/ui/qt/window_host.h"
#include "tarvik/ui/widgets/controls.h"
#include "tarvik/ui/widgets/layout_widgets.h"
#include "tarvik/ui/widgets/text.h"

namespace tarvik::ui::qt {
namespace {

using namespace std::chrono_literals;

#define RUNTIME_TEST_MESSAGES(X) X(0, Opened) X(1, Pressed) X(2, Later) X(3, Captured)
TARVIK_DECLARE_MESSAGES(RtMsg, RUNTIME_TEST_MESSAGES);
TARVIK_DEFINE_MESSAGES(RtMsg, RUNTIME_TEST_MESSAGES)

class Recorder final : public Program {
 public:
  Task boot() override {
    calls.push_back("boot");
    return Task::window(WindowOp::open(Size{200, 100}, false, [](WindowId id) { return Message(RtMsg::Opened, id); }));
  }
  Task update(const Message& m) override {
    calls.push_back("update " + m.name());
    if (m.is(RtMsg::Opened)) window = *m.get<WindowId>();
    if (m.is(RtMsg::Pressed)) {
      ++presses;
      return Task::batch({Task::delayed(50ms, RtMsg::Later),
                          Task::window(WindowOp::capture(window, [](Screenshot s) {
                            return Message(RtMsg::Captured, s.width * 10000 + s.height);
                          }))});
    }
    if (m.is(RtMsg::Captured)) captured = *m.get<int>();
    return Task::none();
  }
  std::string title(WindowId) const override {
    calls.push_back("title");
    return "Test";
  }
  float scale_factor(WindowId) const override {
    calls.push_back("scale");
    return scale;
  }
  Theme theme(WindowId) const override {
    calls.push_back("theme");
    return Theme::dark_theme();
  }
  Element view(WindowId) override {
    calls.push_back("view");
    return button(Space(px(80), px(30))).padding(0).on_press(RtMsg::Pressed);
  }
  Subscription subscription() const override {
    calls.push_back("subscription");
    return Subscription::none();
  }

  mutable std::vector<std::string> calls;
  WindowId window = 0;
  int presses = 0;
  int captured = 0;
  float scale = 2;
};

TEST(Runtime, CallsTheProgramInOrderAndRunsItsTasks) {
  ensure_gui_application();
  FakeClock clock;
  Recorder program;
  Runtime runtime(program, clock);
  runtime.start();
  ASSERT_NE(program.window, 0u);
  // boot, the new window's first view, then the Opened message and its follow-ups.
  std::vector<std::string> expected{"boot", "title", "scale", "theme", "view", "subscription",
                                    "update RtMsg::Opened", "subscription", "title", "scale", "theme", "view"};
  EXPECT_EQ(program.calls, expected);
  program.calls.clear();

  // Pointer positions arrive in window pixels and reach widgets in layout units
  // (scale 2): (100, 40) is (50, 20), inside the 80 x 30 button.
  WindowHost* w = runtime.host(program.window);
  ASSERT_NE(w, nullptr);
  auto send = [&](QEvent::Type type, QPointF p, Qt::MouseButton b, Qt::MouseButtons held) {
    QMouseEvent e(type, p, w->mapToGlobal(p), b, held, Qt::NoModifier);
    QCoreApplication::sendEvent(w, &e);
  };
  send(QEvent::MouseMove, {100, 40}, Qt::NoButton, Qt::NoButton);
  send(QEvent::MouseButtonPress, {100, 40}, Qt::LeftButton, Qt::LeftButton);
  send(QEvent::MouseButtonRelease, {100, 40}, Qt::LeftButton, Qt::NoButton);
  EXPECT_EQ(program.presses, 1);
  EXPECT_EQ(program.captured, 200 * 10000 + 100);  // the window's own pixels
  EXPECT_EQ(program.calls.front(), "update RtMsg::Pressed");

  // The delayed message comes only once its time has come.
  program.calls.clear();
  clock.advance(49ms);
  QCoreApplication::processEvents();
  send(QEvent::MouseMove, {102, 40}, Qt::NoButton, Qt::NoButton);
  EXPECT_TRUE(std::find(program.calls.begin(), program.calls.end(), "update RtMsg::Later") == program.calls.end());
  clock.advance(1ms);
  runtime.wake();
  QCoreApplication::processEvents();
  EXPECT_FALSE(std::find(program.calls.begin(), program.calls.end(), "update RtMsg::Later") == program.calls.end());
}

}  // namespace
}  // namespace tarvik::ui::qt
