#pragma once
// The GPU renderer: QPainter on an OpenGL window with multisampling, hosting custom
// GPU primitives between the painter's native-painting calls; and the choice between
// it and the software (raster) renderer.
//
// The choice comes from the environment: TARVIK_RENDERER lists the renderers to try
// in order ("gpu,software" by default, "software" forces the raster renderer), and
// TARVIK_GPU_BACKEND names the GPU interface ("opengl", the only one built).
#include <QImage>
#include <QSurfaceFormat>
#include <functional>
#include <memory>
#include <optional>
#include <vector>

#include "tarvik/ui/display_list.h"
#include "tarvik/ui/qt/raster.h"

class QOpenGLContext;
class QWindow;

namespace tarvik::ui::qt {

enum class RendererKind : std::uint8_t { Gpu, Software };

inline constexpr const char* kRendererVariable = "TARVIK_RENDERER";
inline constexpr const char* kGpuBackendVariable = "TARVIK_GPU_BACKEND";

// At start-up: when the renderer choice is unset, prefer the GPU renderer with the
// software one as fallback, and then set the GPU interface to OpenGL if that is
// unset too. A choice already made is left alone, and so is the GPU interface then.
void apply_renderer_defaults();
// The renderers to try, in order, as the environment lists them (unknown names are
// skipped; nothing usable means the default order).
std::vector<RendererKind> renderer_preference();
// The first renderer of the preference that works; `gpu_works` is asked only when the
// GPU renderer is tried. The software renderer always works.
RendererKind choose_renderer(const std::function<bool()>& gpu_works);

// The surface format of GPU windows: OpenGL with 4 samples per pixel and 8-bit alpha.
QSurfaceFormat gpu_surface_format();
// Whether an OpenGL context with that format can be made on this display.
bool gpu_available();

class GpuRenderer {
 public:
  // For a window whose surface type is OpenGL; nullptr when no context can be made.
  static std::unique_ptr<GpuRenderer> create(QWindow& window);
  ~GpuRenderer();
  GpuRenderer(const GpuRenderer&) = delete;
  GpuRenderer& operator=(const GpuRenderer&) = delete;

  // Draws one frame: prepare of every primitive, then painting in order with each
  // primitive rendered where it lies, then trim of every pipeline, then the swap.
  // With `grab`, the finished frame is also read back (device pixels).
  bool paint(const DisplayList& list, float scale, Color clear, QImage* grab = nullptr);

  PrimitiveStorage& storage() { return storage_; }
  QOpenGLContext& context() { return *context_; }

 private:
  GpuRenderer(QWindow& window, std::unique_ptr<QOpenGLContext> context);
  QWindow& window_;
  std::unique_ptr<QOpenGLContext> context_;
  RasterBackend painter_backend_;
  PrimitiveStorage storage_;
};

}  // namespace tarvik::ui::qt
