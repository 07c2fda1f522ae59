#include "tarvik/ui/qt/window_renderer.h"

#include <QOffscreenSurface>
#include <QOpenGLContext>
#include <QOpenGLFunctions>
#include <algorithm>
#include <cctype>
#include <filesystem>

namespace tarvik::ui::qt {

GpuProbe probe_gpu() {
  GpuProbe out;
  QOpenGLContext probe;
  probe.setFormat(gpu_surface_format());
  if (!probe.create()) return out;
  QOffscreenSurface surface;
  surface.setFormat(probe.format());
  surface.create();
  if (!surface.isValid() || !probe.makeCurrent(&surface)) return out;
  out.works = true;
  if (const auto* text = probe.functions()->glGetString(GL_RENDERER))
    out.renderer = reinterpret_cast<const char*>(text);
  probe.doneCurrent();
  return out;
}

bool is_software_opengl(std::string_view renderer) {
  std::string lower(renderer);
  for (auto& c : lower) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  for (const char* name : {"llvmpipe", "softpipe", "swrast"})
    if (lower.find(name) != std::string::npos) return true;
  return false;
}

bool gpu_device_present() {
  std::error_code ec;
  for (const char* device : {"/dev/nvidiactl", "/dev/nvidia0"})
    if (std::filesystem::exists(device, ec)) return true;
  for (std::filesystem::directory_iterator it("/dev/dri", ec), end; !ec && it != end; it.increment(ec)) {
    const std::string name = it->path().filename().string();
    if (name.starts_with("renderD") || name.starts_with("card")) return true;
  }
  return false;
}

WindowRendererChoice choose_window_renderer(const std::function<GpuProbe()>& probe,
                                            const std::function<bool()>& device_present) {
  const auto preference = renderer_preference();
  // Only a preference without the software renderer asks for OpenGL whatever renders it.
  const bool any_opengl =
      std::find(preference.begin(), preference.end(), RendererKind::Software) == preference.end();
  std::string passed_over;  // what rendered OpenGL in software, when that was the reason
  WindowRendererChoice choice;
  choice.kind = choose_renderer([&] {
    if (!any_opengl && !device_present()) {
      passed_over = "no GPU device, so only a software implementation";
      return false;
    }
    const GpuProbe seen = probe();
    if (!seen.works) return false;
    if (!any_opengl && is_software_opengl(seen.renderer)) {
      passed_over = seen.renderer;
      return false;
    }
    return true;
  });
  if (!passed_over.empty() && choice.kind == RendererKind::Software)
    choice.note = "tarvik: OpenGL here renders in software (" + passed_over +
                  "), so windows use the raster renderer; TARVIK_RENDERER=gpu keeps OpenGL";
  return choice;
}

}  // namespace tarvik::ui::qt
