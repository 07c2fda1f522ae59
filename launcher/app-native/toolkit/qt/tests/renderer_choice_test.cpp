// The renderer choice from the environment.
#include <gtest/gtest.h>

#include <cstdlib>
#include <optional>
#include <string>

#include "tarvik/ui/qt/gpu.h"
#include "tarvik/ui/qt/window_renderer.h"

namespace tarvik::ui::qt {
namespace {

// Sets (or unsets) the two variables for one test and puts the old values back.
class EnvScope {
 public:
  EnvScope(std::optional<std::string> renderer, std::optional<std::string> backend) {
    save(kRendererVariable, old_renderer_);
    save(kGpuBackendVariable, old_backend_);
    set(kRendererVariable, renderer);
    set(kGpuBackendVariable, backend);
  }
  ~EnvScope() {
    set(kRendererVariable, old_renderer_);
    set(kGpuBackendVariable, old_backend_);
  }

 private:
  static void save(const char* name, std::optional<std::string>& into) {
    if (const char* v = std::getenv(name)) into = v;
  }
  static void set(const char* name, const std::optional<std::string>& v) {
    if (v) ::setenv(name, v->c_str(), 1); else ::unsetenv(name);
  }
  std::optional<std::string> old_renderer_, old_backend_;
};

std::optional<std::string> env(const char* name) {
  const char* v = std::getenv(name);
  return v ? std::optional<std::string>(v) : std::nullopt;
}

TEST(RendererChoice, DefaultsAreSetOnlyWhenTheChoiceIsUnset) {
  {
    EnvScope scope(std::nullopt, std::nullopt);
    apply_renderer_defaults();
    EXPECT_EQ(env(kRendererVariable), std::optional<std::string>("gpu,software"));
    EXPECT_EQ(env(kGpuBackendVariable), std::optional<std::string>("opengl"));
  }
  {
    EnvScope scope(std::nullopt, std::string("vulkan"));
    apply_renderer_defaults();
    EXPECT_EQ(env(kGpuBackendVariable), std::optional<std::string>("vulkan"));
  }
  {
    // A choice already made leaves the GPU interface unset.
    EnvScope scope(std::string("software"), std::nullopt);
    apply_renderer_defaults();
    EXPECT_EQ(env(kRendererVariable), std::optional<std::string>("software"));
    EXPECT_EQ(env(kGpuBackendVariable), std::nullopt);
  }
}

TEST(RendererChoice, PreferenceOrderAndFallback) {
  struct Case {
    std::optional<std::string> renderer;
    std::optional<std::string> backend;
    bool gpu_works;
    RendererKind expected;
    int gpu_asked;
  } cases[] = {
      {std::nullopt, std::nullopt, true, RendererKind::Gpu, 1},
      {std::nullopt, std::nullopt, false, RendererKind::Software, 1},
      {"software", std::nullopt, true, RendererKind::Software, 0},
      {"software,gpu", std::nullopt, true, RendererKind::Software, 0},
      {" GPU , software", std::string("opengl"), true, RendererKind::Gpu, 1},
      {"gpu", std::nullopt, false, RendererKind::Software, 1},     // nothing else works: software
      {"nonsense", std::nullopt, true, RendererKind::Gpu, 1},       // unusable list: the default order
      {"gpu,software", std::string("vulkan"), true, RendererKind::Software, 0},  // no such interface here
  };
  for (const auto& c : cases) {
    EnvScope scope(c.renderer, c.backend);
    int asked = 0;
    EXPECT_EQ(choose_renderer([&] { ++asked; return c.gpu_works; }), c.expected) << c.renderer.value_or("(unset)");
    EXPECT_EQ(asked, c.gpu_asked) << c.renderer.value_or("(unset)");
  }
}

TEST(RendererChoice, WindowsPassOverAnOpenGlThatRendersInSoftwareUnlessTheGpuIsNamedAlone) {
  const std::string hardware = "Mesa Intel(R) UHD Graphics 620 (KBL GT2)";
  const std::string llvmpipe = "llvmpipe (LLVM 15.0.6, 256 bits)";
  struct Case {
    std::optional<std::string> renderer;
    bool device;
    GpuProbe probe;
    RendererKind expected;
    std::string noted;  // what the note names; empty when there is none
    int probed;
  } cases[] = {
      {std::nullopt, true, {true, llvmpipe}, RendererKind::Software, llvmpipe, 1},
      {std::string("gpu,software"), true, {true, "softpipe"}, RendererKind::Software, "softpipe", 1},
      {std::nullopt, true, {true, "Software Rasterizer (SWRAST)"}, RendererKind::Software, "SWRAST", 1},
      {std::nullopt, true, {true, hardware}, RendererKind::Gpu, "", 1},
      {std::nullopt, true, {false, ""}, RendererKind::Software, "", 1},  // no context at all: nothing to explain
      // Without a GPU device no trial context is made.
      {std::nullopt, false, {true, hardware}, RendererKind::Software, "no GPU device", 0},
      // Named alone, the GPU renderer takes whatever OpenGL there is.
      {std::string("gpu"), true, {true, llvmpipe}, RendererKind::Gpu, "", 1},
      {std::string("opengl"), false, {true, "softpipe"}, RendererKind::Gpu, "", 1},
      {std::string("gpu"), false, {false, ""}, RendererKind::Software, "", 1},
      {std::string("software"), true, {true, hardware}, RendererKind::Software, "", 0},
  };
  for (const auto& c : cases) {
    EnvScope scope(c.renderer, std::nullopt);
    int probed = 0;
    WindowRendererChoice choice = choose_window_renderer(
        [&] {
          ++probed;
          return c.probe;
        },
        [&] { return c.device; });
    const std::string what = c.renderer.value_or("(unset)") + " / " + c.probe.renderer;
    EXPECT_EQ(choice.kind, c.expected) << what;
    EXPECT_EQ(probed, c.probed) << what;
    EXPECT_EQ(choice.note.empty(), c.noted.empty()) << what << ": " << choice.note;
    EXPECT_NE(choice.note.find(c.noted), std::string::npos) << choice.note;
    EXPECT_EQ(choice.note.find('\n'), std::string::npos) << choice.note;
  }
}

}  // namespace
}  // namespace tarvik::ui::qt
