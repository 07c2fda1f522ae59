#pragma once
// The launcher on the toolkit's runtime: the per-window calls (title, scale, theme, content)
// and the update step around the application.
#include <map>
#include <memory>

#include "tarvik/ui/accessibility.h"
#include "tarvik/ui/qt/runtime.h"

namespace tarvik::app {

inline constexpr ui::Size kMainWindowSize{1280, 800};

class LauncherProgram final : public ui::qt::Program {
 public:
  ui::Task boot() override;
  ui::Task update(const ui::Message& message) override;
  std::string title(ui::WindowId window) const override;
  float scale_factor(ui::WindowId window) const override;
  ui::Theme theme(ui::WindowId window) const override;
  ui::Element view(ui::WindowId window) override;
  ui::Subscription subscription() const override;

  ui::WindowId main_window() const { return main_window_; }

 private:
  ui::Task handle(const ui::Message& message);
  ui::Element window_content(ui::WindowId window);

  ui::WindowId main_window_ = 0;
  float ui_scale_ = 1.f;
  std::map<ui::WindowId, std::unique_ptr<ui::A11yTreeBuilder>> accessibility_;
};

}  // namespace tarvik::app
