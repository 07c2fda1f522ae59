// The launcher start benchmark's peer: the least a Qt program does to show a frameless
// 1280x800 window of the launcher's page colour.
#include <QGuiApplication>
#include <QPainter>
#include <QRasterWindow>

namespace {

class PageWindow final : public QRasterWindow {
 protected:
  void paintEvent(QPaintEvent*) override {
    QPainter p(this);
    p.fillRect(QRect(QPoint(0, 0), size()), QColor(0x0e, 0x0e, 0x12));
  }
};

}  // namespace

int main(int argc, char** argv) {
  QGuiApplication app(argc, argv);
  PageWindow window;
  window.setFlag(Qt::FramelessWindowHint);
  window.setTitle("Peer");
  window.resize(1280, 800);
  window.show();
  return QGuiApplication::exec();
}
