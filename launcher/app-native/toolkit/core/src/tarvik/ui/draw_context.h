#pragma once
// The per-thread drawing context that style functions read while widgets draw, and
// scopes that set one value for their content and put the previous one back on exit,
// also when drawing unwinds through an exception.
#include <cstdint>
#include <optional>

namespace tarvik::ui {

enum class ThemeMode : std::uint8_t { Dark = 0, Light = 1, System = 2 };

struct DrawContext {
  float opacity = 1.f;
  ThemeMode theme_mode = ThemeMode::System;  // the program resolves System by its light flag
  std::uint32_t hover_flag = 0;  // 1 while a focus wrapper hands its hover amount down
  float hover_amount = 0.f;      // 0 to 1
  std::optional<float> switch_progress;
  bool backdrop = false;

  // This thread's context.
  static DrawContext& current();
};

// Keeps the whole context and restores it on exit.
class DrawContextScope {
 public:
  DrawContextScope() : saved_(DrawContext::current()) {}
  ~DrawContextScope() { DrawContext::current() = saved_; }
  DrawContextScope(const DrawContextScope&) = delete;
  DrawContextScope& operator=(const DrawContextScope&) = delete;
  const DrawContext& saved() const { return saved_; }

 private:
  DrawContext saved_;
};

// Multiplies the opacity by clamp(factor, 0, 1).
class OpacityScope {
 public:
  explicit OpacityScope(float factor);
  ~OpacityScope() { DrawContext::current().opacity = saved_; }
  OpacityScope(const OpacityScope&) = delete;
  OpacityScope& operator=(const OpacityScope&) = delete;

 private:
  float saved_;
};

class HoverScope {
 public:
  HoverScope(bool flag, float amount);
  ~HoverScope();
  HoverScope(const HoverScope&) = delete;
  HoverScope& operator=(const HoverScope&) = delete;

 private:
  std::uint32_t saved_flag_;
  float saved_amount_;
};

class SwitchProgressScope {
 public:
  explicit SwitchProgressScope(std::optional<float> progress);
  ~SwitchProgressScope() { DrawContext::current().switch_progress = saved_; }
  SwitchProgressScope(const SwitchProgressScope&) = delete;
  SwitchProgressScope& operator=(const SwitchProgressScope&) = delete;

 private:
  std::optional<float> saved_;
};

class BackdropScope {
 public:
  explicit BackdropScope(bool on);
  ~BackdropScope() { DrawContext::current().backdrop = saved_; }
  BackdropScope(const BackdropScope&) = delete;
  BackdropScope& operator=(const BackdropScope&) = delete;

 private:
  bool saved_;
};

class ThemeModeScope {
 public:
  explicit ThemeModeScope(ThemeMode mode);
  ~ThemeModeScope() { DrawContext::current().theme_mode = saved_; }
  ThemeModeScope(const ThemeModeScope&) = delete;
  ThemeModeScope& operator=(const ThemeModeScope&) = delete;

 private:
  ThemeMode saved_;
};

}  // namespace tarvik::ui
