// A counter in a window: the smallest program on the toolkit's runtime.
#include <QGuiApplication>
#include <QImage>
#include <QMouseEvent>
#include <QScreen>
#include <QTimer>
#include <cstdio>
#include <cstring>
#include <string>

#include "tarvik/ui/qt/runtime.h"
#include "tarvik/ui/qt/window_host.h"
#include "tarvik/ui/widgets/controls.h"
#include "tarvik/ui/widgets/layout_widgets.h"
#include "tarvik/ui/widgets/text.h"

namespace demo {

#define DEMO_MESSAGES(X) X(0, Increment) X(1, Opened)
TARVIK_DECLARE_MESSAGES(DemoMsg, DEMO_MESSAGES);
TARVIK_DEFINE_MESSAGES(DemoMsg, DEMO_MESSAGES)

using namespace tarvik::ui;

class Counter final : public qt::Program {
 public:
  Task boot() override {
    return Task::window(WindowOp::open(Size{360, 200}, true, [](WindowId id) {
      return Message(DemoMsg::Opened, id);
    }));
  }
  Task update(const Message& m) override {
    if (m.is(DemoMsg::Increment)) ++count_;
    if (m.is(DemoMsg::Opened)) window_ = *m.get<WindowId>();
    return Task::none();
  }
  std::string title(WindowId) const override { return "Toolkit demo"; }
  Element view(WindowId) override {
    auto label = text("Clicked " + std::to_string(count_) + " times").size(20);
    auto press = button(text("Click me").size(16)).padding(Padding::xy(16, 8)).on_press(DemoMsg::Increment);
    return container(column(std::move(label), std::move(press)).spacing(16).align_items(Alignment::Center))
        .width(Length::fill())
        .height(Length::fill())
        .center();
  }
  int count() const { return count_; }
  WindowId window() const { return window_; }

 private:
  int count_ = 0;
  WindowId window_ = 0;
};

QImage grab(qt::Runtime& runtime, WindowId id) {
  // What the X server shows, not what we think we drew.
  qt::WindowHost* w = runtime.host(id);
  if (w == nullptr || w->screen() == nullptr) return {};
  return w->screen()->grabWindow(w->winId()).toImage();
}

int self_test(qt::Runtime& runtime, Counter& counter, const std::string& dir) {
  int result = 1;
  QTimer::singleShot(600, [&] {
    const WindowId id = counter.window();
    qt::WindowHost* w = runtime.host(id);
    if (w == nullptr) {
      std::fprintf(stderr, "demo: no window\n");
      QGuiApplication::exit(2);
      return;
    }
    QImage before = grab(runtime, id);
    before.save(QString::fromStdString(dir + "/before.png"));
    // The button is the second child of the column inside the container.
    Layout root(w->ui().layout());
    Rectangle b = root.child(0).child(1).bounds();
    QPointF centre(static_cast<qreal>(b.center().x * w->scale()), static_cast<qreal>(b.center().y * w->scale()));
    QMouseEvent move(QEvent::MouseMove, centre, w->mapToGlobal(centre), Qt::NoButton, Qt::NoButton, Qt::NoModifier);
    QMouseEvent press(QEvent::MouseButtonPress, centre, w->mapToGlobal(centre), Qt::LeftButton, Qt::LeftButton,
                      Qt::NoModifier);
    QMouseEvent release(QEvent::MouseButtonRelease, centre, w->mapToGlobal(centre), Qt::LeftButton, Qt::NoButton,
                        Qt::NoModifier);
    QGuiApplication::sendEvent(w, &move);
    QGuiApplication::sendEvent(w, &press);
    QGuiApplication::sendEvent(w, &release);
    QTimer::singleShot(600, [&, id, before] {
      QImage after = grab(runtime, id);
      after.save(QString::fromStdString(dir + "/after.png"));
      std::printf("count=%d before=%dx%d after=%dx%d\n", counter.count(), before.width(), before.height(),
                  after.width(), after.height());
      bool changed = !before.isNull() && !after.isNull() && before != after;
      result = (counter.count() == 1 && changed) ? 0 : 3;
      QGuiApplication::exit(result);
    });
  });
  return QGuiApplication::exec();
}

}  // namespace demo

int main(int argc, char** argv) {
  QGuiApplication app(argc, argv);
  demo::Counter counter;
  tarvik::ui::qt::Runtime runtime(counter);
  if (argc == 3 && std::strcmp(argv[1], "--self-test") == 0) {
    runtime.start();
    return demo::self_test(runtime, counter, argv[2]);
  }
  return runtime.run();
}
