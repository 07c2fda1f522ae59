// A small window for tests of the window manager's close request: it shows one window, writes
// "shown" on its standard output once the window is on the screen, and ends (exit code 0) when
// the window is closed; with "--stay" it refuses every close request.
#include <QGuiApplication>
#include <QPainter>
#include <QCloseEvent>
#include <QRasterWindow>
#include <cstdio>
#include <string_view>

namespace {

class Window : public QRasterWindow {
 public:
  explicit Window(bool stay) : stay_(stay) {}

 protected:
  void closeEvent(QCloseEvent* event) override {
    if (stay_) event->ignore();
  }
  void paintEvent(QPaintEvent*) override {
    QPainter painter(this);
    painter.fillRect(QRect(QPoint(0, 0), size()), QColor(40, 120, 70));
  }
  void exposeEvent(QExposeEvent* event) override {
    QRasterWindow::exposeEvent(event);
    if (isExposed() && !told_) {
      told_ = true;
      std::puts("shown");
      std::fflush(stdout);
    }
  }

 private:
  bool stay_ = false;
  bool told_ = false;
};

}  // namespace

int main(int argc, char** argv) {
  QGuiApplication app(argc, argv);
  Window window(argc > 1 && std::string_view(argv[1]) == "--stay");
  window.resize(200, 150);
  window.show();
  return QGuiApplication::exec();
}
