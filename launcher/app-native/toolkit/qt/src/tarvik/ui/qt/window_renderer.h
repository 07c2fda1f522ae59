#pragma once
// The renderer of a launcher window. It follows the preference of gpu.h, with one rule on
// top: an OpenGL implementation that renders on the processor (Mesa's llvmpipe, softpipe or
// swrast) is not a GPU. When the default preference meets one, the window takes the raster
// renderer, which draws the same frames in a fraction of the memory; naming the GPU renderer
// alone (TARVIK_RENDERER=gpu) still takes OpenGL there. A trial context of a software OpenGL
// costs as much memory as using it, so without any GPU device on the system the raster
// renderer is taken without one.
#include <functional>
#include <string>
#include <string_view>

#include "tarvik/ui/qt/gpu.h"

namespace tarvik::ui::qt {

// What a trial OpenGL context (the GPU window's format) tells: whether it works and the
// implementation's GL_RENDERER text.
struct GpuProbe {
  bool works = false;
  std::string renderer;
};
GpuProbe probe_gpu();

// Whether a GL_RENDERER text names an implementation that renders in software.
bool is_software_opengl(std::string_view renderer);

// Whether the system has a device a hardware OpenGL driver could use (a DRM node under
// /dev/dri, or the proprietary NVIDIA driver's device).
bool gpu_device_present();

struct WindowRendererChoice {
  RendererKind kind = RendererKind::Software;
  std::string note;  // one line saying why a software OpenGL was passed over; else empty
};
// `device_present` and `probe` are asked only when the GPU renderer is tried, `probe` only
// when a device is present or the GPU renderer is named alone.
WindowRendererChoice choose_window_renderer(const std::function<GpuProbe()>& probe,
                                            const std::function<bool()>& device_present);

}  // namespace tarvik::ui::qt
