// An empty Qt window and nothing else, as the memory floor of a toolkit window:
//   bench_ui_empty_window raster   (a raster window: backing store, no OpenGL)
//   bench_ui_empty_window opengl   (an OpenGL window in the GPU renderer's format)
#include <QGuiApplication>
#include <QOpenGLFunctions>
#include <QOpenGLWindow>
#include <QRasterWindow>
#include <QSurfaceFormat>
#include <cstring>
#include <memory>

namespace {

class EmptyOpenGlWindow final : public QOpenGLWindow {
 protected:
  void paintGL() override {
    context()->functions()->glClearColor(0, 0, 0, 1);
    context()->functions()->glClear(GL_COLOR_BUFFER_BIT);
  }
};

}  // namespace

int main(int argc, char** argv) {
  QGuiApplication app(argc, argv);
  const bool opengl = argc > 1 && std::strcmp(argv[1], "opengl") == 0;
  std::unique_ptr<QWindow> window;
  if (opengl) {
    // The GPU renderer's format: 4 samples per pixel, 8-bit alpha, double buffered.
    QSurfaceFormat f = QSurfaceFormat::defaultFormat();
    f.setRenderableType(QSurfaceFormat::OpenGL);
    f.setSamples(4);
    f.setAlphaBufferSize(8);
    f.setSwapBehavior(QSurfaceFormat::DoubleBuffer);
    auto gl = std::make_unique<EmptyOpenGlWindow>();
    gl->setFormat(f);
    window = std::move(gl);
  } else {
    window = std::make_unique<QRasterWindow>();
  }
  window->setTitle("Empty window");
  window->resize(360, 200);
  window->show();
  return QGuiApplication::exec();
}
