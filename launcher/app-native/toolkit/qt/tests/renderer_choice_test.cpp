// The renderer choice from the environment.
#include <gtest/gtest.h>

#include <cstdlib>
#include <optional>
#include <string>

#include "tarvik/ui/qt/gpu.h"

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

}  // namespace
}  // namespace tarvik::ui::qt
