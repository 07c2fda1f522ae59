#include "tarvik/ui/draw_context.h"

#include <algorithm>
#include <cmath>

namespace tarvik::ui {

DrawContext& DrawContext::current() {
  thread_local DrawContext context;
  return context;
}

OpacityScope::OpacityScope(float factor) : saved_(DrawContext::current().opacity) {
  float f = std::isnan(factor) ? 0.f : std::clamp(factor, 0.f, 1.f);
  DrawContext::current().opacity = saved_ * f;
}

HoverScope::HoverScope(bool flag, float amount)
    : saved_flag_(DrawContext::current().hover_flag), saved_amount_(DrawContext::current().hover_amount) {
  DrawContext::current().hover_flag = flag ? 1u : 0u;
  DrawContext::current().hover_amount = amount;
}

HoverScope::~HoverScope() {
  DrawContext::current().hover_flag = saved_flag_;
  DrawContext::current().hover_amount = saved_amount_;
}

SwitchProgressScope::SwitchProgressScope(std::optional<float> progress)
    : saved_(DrawContext::current().switch_progress) {
  DrawContext::current().switch_progress = progress;
}

BackdropScope::BackdropScope(bool on) : saved_(DrawContext::current().backdrop) {
  DrawContext::current().backdrop = on;
}

ThemeModeScope::ThemeModeScope(ThemeMode mode) : saved_(DrawContext::current().theme_mode) {
  DrawContext::current().theme_mode = mode;
}

}  // namespace tarvik::ui
