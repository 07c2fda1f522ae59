#include "tarvik/ui/qt/gpu.h"

#include <QOpenGLContext>
#include <QOpenGLFunctions>
#include <QOpenGLPaintDevice>
#include <QPainter>
#include <QWindow>
#include <cmath>
#include <cstdlib>
#include <string>

#include "tarvik/ui/qt/window_renderer.h"

namespace tarvik::ui::qt {

void apply_renderer_defaults() {
  const char* choice = std::getenv(kRendererVariable);
  if (choice != nullptr) return;
  ::setenv(kRendererVariable, "gpu,software", 1);
  if (std::getenv(kGpuBackendVariable) == nullptr) ::setenv(kGpuBackendVariable, "opengl", 1);
}

std::vector<RendererKind> renderer_preference() {
  std::vector<RendererKind> out;
  const char* v = std::getenv(kRendererVariable);
  std::string list = v != nullptr ? v : "";
  std::size_t start = 0;
  while (start <= list.size()) {
    std::size_t end = list.find(',', start);
    if (end == std::string::npos) end = list.size();
    std::string name = list.substr(start, end - start);
    while (!name.empty() && name.front() == ' ') name.erase(name.begin());
    while (!name.empty() && name.back() == ' ') name.pop_back();
    for (auto& c : name) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    if (name == "gpu" || name == "opengl") out.push_back(RendererKind::Gpu);
    if (name == "software" || name == "raster") out.push_back(RendererKind::Software);
    start = end + 1;
  }
  if (out.empty()) out = {RendererKind::Gpu, RendererKind::Software};
  return out;
}

RendererKind choose_renderer(const std::function<bool()>& gpu_works) {
  for (RendererKind k : renderer_preference()) {
    if (k == RendererKind::Software) return k;
    const char* api = std::getenv(kGpuBackendVariable);
    const bool opengl = api == nullptr || std::string(api).empty() || std::string(api) == "opengl" ||
                        std::string(api) == "gl";
    if (opengl && gpu_works()) return RendererKind::Gpu;
  }
  return RendererKind::Software;
}

QSurfaceFormat gpu_surface_format() {
  QSurfaceFormat f = QSurfaceFormat::defaultFormat();
  f.setRenderableType(QSurfaceFormat::OpenGL);
  f.setSamples(4);
  f.setAlphaBufferSize(8);
  f.setSwapBehavior(QSurfaceFormat::DoubleBuffer);
  return f;
}

bool gpu_available() { return probe_gpu().works; }

GpuRenderer::GpuRenderer(QWindow& window, std::unique_ptr<QOpenGLContext> context)
    : window_(window), context_(std::move(context)) {
  painter_backend_.set_primitive_hook([this](QPainter& p, const draw::DrawPrimitive& d) {
    const QRectF dev = p.transform().mapRect(QRectF(static_cast<qreal>(d.bounds.x), static_cast<qreal>(d.bounds.y),
                                                    static_cast<qreal>(d.bounds.width),
                                                    static_cast<qreal>(d.bounds.height)));
    QRectF clip = dev;
    if (p.hasClipping()) clip = clip.intersected(p.transform().mapRect(p.clipBoundingRect()));
    const QRect c = clip.toAlignedRect().intersected(QRect(0, 0, p.device()->width(), p.device()->height()));
    if (c.isEmpty()) return;
    const FrameViewport vp{p.device()->width(), p.device()->height(), 1};
    p.beginNativePainting();
    QOpenGLFunctions* gl = context_->functions();
    gl->glEnable(GL_SCISSOR_TEST);
    // OpenGL counts rows from the bottom.
    gl->glScissor(c.x(), vp.height - c.y() - c.height(), c.width(), c.height());
    d.primitive->render(storage_,
                        Rectangle{static_cast<float>(dev.x()), static_cast<float>(dev.y()),
                                  static_cast<float>(dev.width()), static_cast<float>(dev.height())},
                        Rectangle{static_cast<float>(c.x()), static_cast<float>(c.y()), static_cast<float>(c.width()),
                                  static_cast<float>(c.height())},
                        vp);
    gl->glDisable(GL_SCISSOR_TEST);
    p.endNativePainting();
  });
}

GpuRenderer::~GpuRenderer() {
  // GPU objects of the pipelines go while the context is current.
  if (context_ && context_->makeCurrent(&window_)) {
    storage_.clear();
    context_->doneCurrent();
  }
}

std::unique_ptr<GpuRenderer> GpuRenderer::create(QWindow& window) {
  auto ctx = std::make_unique<QOpenGLContext>();
  ctx->setFormat(window.requestedFormat());
  if (!ctx->create()) return nullptr;
  return std::unique_ptr<GpuRenderer>(new GpuRenderer(window, std::move(ctx)));
}

bool GpuRenderer::paint(const DisplayList& list, float scale, Color clear, QImage* grab) {
  if (!context_->makeCurrent(&window_)) return false;
  const qreal dpr = window_.devicePixelRatio();
  const QSize size = window_.size() * dpr;
  const float device_scale = scale * static_cast<float>(dpr);
  const FrameViewport vp{size.width(), size.height(), device_scale};

  // 1. Prepare, in drawing order.
  const auto& cmds = list.commands();
  for (std::size_t i = 0; i < cmds.size(); ++i) {
    if (const auto* d = std::get_if<draw::DrawPrimitive>(&cmds[i])) {
      const Rectangle b = list.transforms()[i].map(d->bounds);
      d->primitive->prepare(storage_, b, vp);
    }
  }
  // 2. Paint in layer order; primitives render through the hook.
  {
    QOpenGLPaintDevice device(size);
    device.setDevicePixelRatio(1);
    QPainter painter(&device);
    painter_backend_.paint(painter, list, device_scale, clear);
    painter.end();
  }
  if (grab != nullptr) {
    QImage img(size, QImage::Format_RGBA8888);
    context_->functions()->glReadPixels(0, 0, size.width(), size.height(), GL_RGBA, GL_UNSIGNED_BYTE, img.bits());
    *grab = img.mirrored();
  }
  // 3. End of frame: trim every pipeline.
  storage_.trim();
  context_->swapBuffers(&window_);
  return true;
}

}  // namespace tarvik::ui::qt
