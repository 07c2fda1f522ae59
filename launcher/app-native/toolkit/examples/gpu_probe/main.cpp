// tarvik_ui_gpu_probe DIR: writes DIR/log.txt and DIR/frame.png.
#include <QElapsedTimer>
#include <QGuiApplication>
#include <QOpenGLContext>
#include <QOpenGLFunctions>
#include <QWindow>
#include <cstdio>
#include <fstream>
#include <string>
#include <vector>

#include "tarvik/ui/qt/frame_cache.h"
#include "tarvik/ui/qt/gpu.h"
#include "tarvik/ui/qt/text_system.h"

using namespace tarvik::ui;

namespace {

std::vector<std::string> g_log;

// The renderer's cache of entries by id, logging what each end of frame keeps and drops.
struct FillPipeline final : qt::CachingPipeline<int, int> {
  void trim() override {
    cache.for_each([](int id, int, bool used) {
      g_log.push_back("trim " + std::to_string(id) + (used ? " kept" : " dropped"));
    });
    CachingPipeline::trim();
  }
};

// Fills its clip red.
struct RedFill final : Primitive {
  int id;
  explicit RedFill(int i) : id(i) {}
  void prepare(PrimitiveStorage& storage, const Rectangle&, const FrameViewport&) override {
    auto* p = storage.get<FillPipeline>();
    if (p == nullptr) p = &storage.store(std::make_unique<FillPipeline>());
    p->cache.use(id, [] { return 0; });
    g_log.push_back("prepare " + std::to_string(id));
  }
  void render(const PrimitiveStorage& storage, const Rectangle&, const Rectangle& clip,
              const FrameViewport&) override {
    const auto* p = storage.get<FillPipeline>();
    g_log.push_back("render " + std::to_string(id) + (p != nullptr && p->cache.find(id) != nullptr ? " found" : " missing") +
                    " clip " + std::to_string(static_cast<int>(clip.x)) + "," + std::to_string(static_cast<int>(clip.y)) +
                    " " + std::to_string(static_cast<int>(clip.width)) + "x" + std::to_string(static_cast<int>(clip.height)));
    QOpenGLFunctions* gl = QOpenGLContext::currentContext()->functions();
    gl->glClearColor(1, 0, 0, 1);
    gl->glClear(GL_COLOR_BUFFER_BIT);  // the scissor keeps it to the clip
  }
};

}  // namespace

int main(int argc, char** argv) {
  if (argc < 2) return 2;
  const std::string dir = argv[1];
  QGuiApplication app(argc, argv);
  std::ofstream log(dir + "/log.txt");
  const qt::RendererKind kind = qt::choose_renderer([] { return qt::gpu_available(); });
  log << "kind " << (kind == qt::RendererKind::Gpu ? "gpu" : "software") << "\n";
  if (kind != qt::RendererKind::Gpu) return 0;

  QWindow window;
  window.setSurfaceType(QSurface::OpenGLSurface);
  window.setFormat(qt::gpu_surface_format());
  window.resize(200, 150);
  window.show();
  QElapsedTimer t;
  t.start();
  while (!window.isExposed() && t.elapsed() < 5000) app.processEvents(QEventLoop::AllEvents, 50);
  auto gpu = qt::GpuRenderer::create(window);
  if (!gpu) {
    log << "no context\n";
    return 1;
  }
  qt::QtTextSystem text;
  DisplayList frame(text);
  frame.fill_quad(Quad{{10, 10, 50, 50}, {}, {}}, Color::hex(0x0000ff));
  frame.start_layer({100, 40, 20, 30});
  frame.draw_primitive({100, 40, 40, 30}, std::make_shared<RedFill>(7));
  frame.end_layer();
  frame.fill_quad(Quad{{110, 50, 4, 4}, {}, {}}, Color::hex(0x00ff00));  // painted after the primitive: on top
  QImage shot;
  g_log.push_back("frame 1");
  if (!gpu->paint(frame, 1, Color::black(), &shot)) return 1;
  shot.save(QString::fromStdString(dir + "/frame.png"));
  DisplayList second(text);
  second.fill_quad(Quad{{10, 10, 50, 50}, {}, {}}, Color::hex(0x0000ff));
  g_log.push_back("frame 2");
  gpu->paint(second, 1, Color::black());
  for (const auto& l : g_log) log << l << "\n";
  log << "samples " << gpu->context().format().samples() << "\n";
  return 0;
}
