#pragma once
// The animated wrappers the pages build with: the switch whose knob slides, the faint
// veil over a hovered row, the drop-down that unrolls when it opens, the dialog that
// pops in, and the fade and collapse wrappers of entering and leaving cards. Each
// changes only how its content draws (the collapse also its height); events, focus and
// accessibility reach the content unchanged.
#include <memory>
#include <optional>

#include "motion/motion.h"
#include "tarvik/ui/widgets/toggles.h"
#include "tarvik/ui/wrapper.h"

namespace tarvik::app {

// ---- Switch

struct AnimatedSwitchState {
  std::optional<Instant> start;  // absent at rest
  float from = 0;                // knob position when the movement began (0 off end, 1 on end)
  bool target = false;
  bool initialised = false;

  // The knob position at `now`.
  float position(Instant now) const;
};

class AnimatedSwitch final : public ui::StatefulWrapper {
 public:
  // `content` is a toggler in the switch style showing `on`.
  AnimatedSwitch(ui::Element content, bool on) : StatefulWrapper(std::move(content)), on_(on) {}
  bool on() const { return on_; }

  ui::Tag tag() const override { return ui::Tag::of<AnimatedSwitchState>(); }
  ui::State state() const override { return ui::State::make(AnimatedSwitchState{}); }
  std::unique_ptr<ui::Overlay> overlay(ui::Tree&, ui::Layout, ui::Renderer&, ui::Vector) override { return nullptr; }
  void update(ui::Tree& tree, const ui::Event& event, ui::Layout layout, ui::mouse::Cursor cursor,
              ui::Renderer& renderer, ui::Clipboard& clipboard, ui::Shell& shell,
              const ui::Rectangle& viewport) override;
  void draw(const ui::Tree& tree, ui::Renderer& renderer, const ui::Theme& theme, const ui::Style& style,
            ui::Layout layout, ui::mouse::Cursor cursor, const ui::Rectangle& viewport) const override;

 private:
  bool on_;
};

// The toggler in the launcher's switch style, wrapped so its knob slides.
ui::Element animated_switch(ui::Toggler toggler, bool on);

// ---- Hover glow

struct HoverGlowState {
  std::optional<Instant> start;
  float from = 0;
  bool hovered = false;

  float strength(Instant now) const;
};

class HoverGlow final : public ui::StatefulWrapper {
 public:
  HoverGlow(ui::Element content, float radius) : StatefulWrapper(std::move(content)), radius_(radius) {}

  ui::Tag tag() const override { return ui::Tag::of<HoverGlowState>(); }
  ui::State state() const override { return ui::State::make(HoverGlowState{}); }
  void update(ui::Tree& tree, const ui::Event& event, ui::Layout layout, ui::mouse::Cursor cursor,
              ui::Renderer& renderer, ui::Clipboard& clipboard, ui::Shell& shell,
              const ui::Rectangle& viewport) override;
  void draw(const ui::Tree& tree, ui::Renderer& renderer, const ui::Theme& theme, const ui::Style& style,
            ui::Layout layout, ui::mouse::Cursor cursor, const ui::Rectangle& viewport) const override;

 private:
  float radius_;
};

// ---- Overlay host

struct OverlayHostState {
  std::optional<Instant> opened_at;  // when the content's overlay was first seen open
};

class AnimatedOverlayHost final : public ui::StatefulWrapper {
 public:
  explicit AnimatedOverlayHost(ui::Element content) : StatefulWrapper(std::move(content)) {}

  ui::Tag tag() const override { return ui::Tag::of<OverlayHostState>(); }
  ui::State state() const override { return ui::State::make(OverlayHostState{}); }
  std::unique_ptr<ui::Overlay> overlay(ui::Tree& tree, ui::Layout layout, ui::Renderer& renderer,
                                       ui::Vector translation) override;
};

// The content's overlay seen through a clip that unrolls downward while it fades in.
class AnimatedOverlay final : public ui::Overlay {
 public:
  AnimatedOverlay(std::unique_ptr<ui::Overlay> inner, Instant opened_at)
      : inner_(std::move(inner)), opened_at_(opened_at) {}

  ui::Node layout(ui::Renderer& renderer, ui::Size window) override { return inner_->layout(renderer, window); }
  void draw(ui::Renderer& renderer, const ui::Theme& theme, const ui::Style& style, ui::Layout layout,
            ui::mouse::Cursor cursor) override;
  void update(const ui::Event& event, ui::Layout layout, ui::mouse::Cursor cursor, ui::Renderer& renderer,
              ui::Clipboard& clipboard, ui::Shell& shell) override;
  ui::mouse::Interaction mouse_interaction(ui::Layout layout, ui::mouse::Cursor cursor,
                                           ui::Renderer& renderer) override {
    return inner_->mouse_interaction(layout, cursor, renderer);
  }
  void operate(ui::Layout layout, ui::Renderer& renderer, ui::Operation& operation) override {
    inner_->operate(layout, renderer, operation);
  }
  bool is_over(ui::Layout layout, ui::Renderer& renderer, ui::Point p) override {
    return inner_->is_over(layout, renderer, p);
  }
  std::unique_ptr<ui::Overlay> overlay(ui::Layout layout, ui::Renderer& renderer) override {
    return inner_->overlay(layout, renderer);
  }
  float index() const override { return inner_->index(); }

 private:
  std::unique_ptr<ui::Overlay> inner_;
  Instant opened_at_;
};

// ---- Pop-in, fade and collapse (no state of their own)

// Draws the content shifted by what is left of `offset`, scaled up from 96 %, faded in
// with `progress`, over a backdrop of strength `backdrop`.
class PopIn final : public ui::Wrapper {
 public:
  PopIn(ui::Element content, ui::Vector offset, float progress, float backdrop)
      : Wrapper(std::move(content)), offset_(offset), progress_(progress), backdrop_(backdrop) {}
  void draw(const ui::Tree& tree, ui::Renderer& renderer, const ui::Theme& theme, const ui::Style& style,
            ui::Layout layout, ui::mouse::Cursor cursor, const ui::Rectangle& viewport) const override;

 private:
  ui::Vector offset_;
  float progress_;
  float backdrop_;
};

// Draws the content with the draw opacity multiplied by clamp(level, 0, 1).
class FadeWrapper final : public ui::Wrapper {
 public:
  FadeWrapper(ui::Element content, float level) : Wrapper(std::move(content)), level_(level) {}
  float level() const { return level_; }
  void draw(const ui::Tree& tree, ui::Renderer& renderer, const ui::Theme& theme, const ui::Style& style,
            ui::Layout layout, ui::mouse::Cursor cursor, const ui::Rectangle& viewport) const override;

 private:
  float level_;
};

// Lays the content out at its full height and reports round(height x factor); below a
// factor of 0.999 it draws the content clipped to that height (widened by 48 on both
// sides so shadows survive), and nothing once the height is below 0.5.
class CollapseWrapper final : public ui::Wrapper {
 public:
  CollapseWrapper(ui::Element content, float factor) : Wrapper(std::move(content)), factor_(factor) {}
  ui::Lengths size() const override;
  ui::Lengths size_hint() const override { return size(); }
  ui::Node layout(ui::Tree& tree, ui::Renderer& renderer, const ui::Limits& limits) override;
  ui::mouse::Interaction mouse_interaction(const ui::Tree& tree, ui::Layout layout, ui::mouse::Cursor cursor,
                                           const ui::Rectangle& viewport, ui::Renderer& renderer) const override;
  std::unique_ptr<ui::Overlay> overlay(ui::Tree& tree, ui::Layout layout, ui::Renderer& renderer,
                                       ui::Vector translation) override;
  void operate(ui::Tree& tree, ui::Layout layout, ui::Renderer& renderer, ui::Operation& operation) override;
  void update(ui::Tree& tree, const ui::Event& event, ui::Layout layout, ui::mouse::Cursor cursor,
              ui::Renderer& renderer, ui::Clipboard& clipboard, ui::Shell& shell,
              const ui::Rectangle& viewport) override;
  void draw(const ui::Tree& tree, ui::Renderer& renderer, const ui::Theme& theme, const ui::Style& style,
            ui::Layout layout, ui::mouse::Cursor cursor, const ui::Rectangle& viewport) const override;

 private:
  float factor_;
};

}  // namespace tarvik::app
