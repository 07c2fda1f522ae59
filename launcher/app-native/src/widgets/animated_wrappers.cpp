#include "widgets/animated_wrappers.h"

#include <algorithm>
#include <cmath>

#include "tarvik/ui/draw_context.h"
#include "theme/appearance.h"
#include "theme/styles.h"

namespace tarvik::app {

using namespace ui;

namespace {

bool is_redraw(const Event& event) { return event.is<window::RedrawRequested>(); }

// Eased movement of a value toward a bool target, from `from`, over `duration` seconds.
float eased(std::optional<Instant> start, float from, bool target, Instant now, float duration) {
  const float to = target ? 1.f : 0.f;
  if (!start || !motion_allowed()) return to;
  const float t = std::min(seconds_between(*start, now) / duration, 1.f);
  return from + (to - from) * ease_out_cubic(t);
}

}  // namespace

// ---- Switch

float AnimatedSwitchState::position(Instant now) const { return eased(start, from, target, now, kSlideDuration); }

void AnimatedSwitch::update(Tree& tree, const Event& event, Layout layout, mouse::Cursor cursor, Renderer& renderer,
                            Clipboard& clipboard, Shell& shell, const Rectangle& viewport) {
  if (const auto* redraw = event.as<window::RedrawRequested>()) {
    auto& s = tree.state_as<AnimatedSwitchState>();
    const Instant t = redraw->now;
    if (!s.initialised) {
      s = AnimatedSwitchState{std::nullopt, 0.f, on_, true};
    } else {
      if (on_ != s.target) {
        s.from = s.position(t);
        s.target = on_;
        s.start = motion_allowed() ? std::optional<Instant>(t) : std::nullopt;
      }
      if (s.start) {
        if (seconds_between(*s.start, t) < kSlideDuration && motion_allowed()) {
          shell.request_redraw();
        } else {
          s.start.reset();
        }
      }
    }
  }
  StatefulWrapper::update(tree, event, layout, cursor, renderer, clipboard, shell, viewport);
}

void AnimatedSwitch::draw(const Tree& tree, Renderer& renderer, const Theme& theme, const Style& style,
                          Layout layout, mouse::Cursor cursor, const Rectangle& viewport) const {
  const auto& s = tree.state_as<AnimatedSwitchState>();
  float p = 0;
  if (!s.initialised) {
    p = on_ ? 1.f : 0.f;
  } else if (s.target != on_) {
    p = s.target ? 1.f : 0.f;
  } else {
    p = s.position(motion_now());
  }
  if (p <= 0.f || p >= 1.f) return StatefulWrapper::draw(tree, renderer, theme, style, layout, cursor, viewport);
  {
    SwitchProgressScope progress(p);
    StatefulWrapper::draw(tree, renderer, theme, style, layout, cursor, viewport);
  }
  if (layout.child_count() == 0) return;
  const Rectangle track = layout.child(0).bounds();
  const float m = round_half_away(0.1f * track.height);
  const float k = round_half_away(track.height - 2 * m);
  const Rectangle knob{round_half_away((track.width - track.height) * p + track.x + m), track.y + m, k, k};
  const bool light = light_palette_in_use();
  const Color n = light ? Color::rgb8(14, 14, 18) : Color::rgb8(236, 236, 241);
  const Color c = text_color_on(accent_color());
  const float f = std::min(p, 1.f);
  const Color colour{n.r + f * (c.r - n.r), n.g + f * (c.g - n.g), n.b + f * (c.b - n.b),
                     DrawContext::current().opacity};
  renderer.fill_quad(Quad{knob, Border{Color::transparent(), 0, Radius::all(k / 2)}, {}}, colour);
}

Element animated_switch(Toggler toggler, bool on) {
  Element styled = std::move(toggler).style(
      [](const Theme&, TogglerStatus status, bool toggled) { return toggle_switch_style(status, toggled); });
  return AnimatedSwitch(std::move(styled), on);
}

// ---- Hover glow

float HoverGlowState::strength(Instant now) const { return eased(start, from, hovered, now, kHoverDuration); }

void HoverGlow::update(Tree& tree, const Event& event, Layout layout, mouse::Cursor cursor, Renderer& renderer,
                       Clipboard& clipboard, Shell& shell, const Rectangle& viewport) {
  auto& s = tree.state_as<HoverGlowState>();
  const Instant now = motion_now();
  const bool over = cursor.is_over(layout.bounds());
  if (over != s.hovered) {
    s.from = s.strength(now);
    s.hovered = over;
    s.start = motion_allowed() ? std::optional<Instant>(now) : std::nullopt;
    shell.request_redraw();
  } else if (is_redraw(event) && s.start) {
    if (seconds_between(*s.start, now) < kHoverDuration && motion_allowed()) {
      shell.request_redraw();
    } else {
      s.start.reset();
    }
  }
  StatefulWrapper::update(tree, event, layout, cursor, renderer, clipboard, shell, viewport);
}

void HoverGlow::draw(const Tree& tree, Renderer& renderer, const Theme& theme, const Style& style, Layout layout,
                     mouse::Cursor cursor, const Rectangle& viewport) const {
  StatefulWrapper::draw(tree, renderer, theme, style, layout, cursor, viewport);
  const float s = tree.state_as<HoverGlowState>().strength(motion_now());
  if (!(s > 0.f)) return;
  const Color ink = light_palette_in_use() ? Color::black() : Color::white();
  renderer.fill_quad(Quad{layout.bounds(), Border{Color::transparent(), 0, Radius::all(radius_)}, {}},
                     ink.with_alpha(s * 0.045f * DrawContext::current().opacity));
}

// ---- Overlay host

std::unique_ptr<Overlay> AnimatedOverlayHost::overlay(Tree& tree, Layout layout, Renderer& renderer,
                                                      Vector translation) {
  auto inner = StatefulWrapper::overlay(tree, layout, renderer, translation);
  auto& s = tree.state_as<OverlayHostState>();
  if (!inner) {
    s.opened_at.reset();
    return nullptr;
  }
  if (!s.opened_at) s.opened_at = motion_now();
  if (motion_allowed() && seconds_between(*s.opened_at, motion_now()) < kSlideDuration) {
    return std::make_unique<AnimatedOverlay>(std::move(inner), *s.opened_at);
  }
  return inner;
}

void AnimatedOverlay::draw(Renderer& renderer, const Theme& theme, const Style& style, Layout layout,
                           mouse::Cursor cursor) {
  const float t = std::min(seconds_between(opened_at_, motion_now()) / kSlideDuration, 1.f);
  const float e = ease_out_cubic(t);
  const Rectangle b = layout.bounds();
  const float visible = std::max(round_half_away((0.35f + 0.65f * e) * b.height), 1.f);
  LayerScope clip(renderer, Rectangle{b.x - 2, b.y - 2, b.width + 4, visible + 4});
  OpacityScope fade(std::clamp(e, 0.f, 1.f));
  inner_->draw(renderer, theme, style, layout, cursor);
}

void AnimatedOverlay::update(const Event& event, Layout layout, mouse::Cursor cursor, Renderer& renderer,
                             Clipboard& clipboard, Shell& shell) {
  if (is_redraw(event)) shell.request_redraw();
  inner_->update(event, layout, cursor, renderer, clipboard, shell);
}

// ---- Pop-in, fade and collapse

void PopIn::draw(const Tree& tree, Renderer& renderer, const Theme& theme, const Style& style, Layout layout,
                 mouse::Cursor cursor, const Rectangle& viewport) const {
  const float p = std::clamp(progress_, 0.f, 1.f);
  const float b = std::clamp(backdrop_, 0.f, 1.f);
  const Vector shift{round_half_away((1 - p) * offset_.x), round_half_away((1 - p) * offset_.y)};
  const float s = std::round((0.96f + (1.f - 0.96f) * p) * 50.f) / 50.f;
  const Rectangle r = layout.bounds();
  const float o = DrawContext::current().opacity;
  renderer.fill_quad(Quad{r, {}, {}}, Color::rgb8(4, 5, 5, b * o * (high_contrast() ? 0.88f : 0.78f)));
  DrawContextScope keep;
  DrawContext::current().opacity = p * o;
  DrawContext::current().backdrop = true;
  const Point centre{r.x + r.width / 2, r.y + r.height / 2};
  TransformationScope move(renderer, Transformation::translate(shift.x, shift.y) *
                                         Transformation::scale_about(centre, s));
  Wrapper::draw(tree, renderer, theme, style, layout, cursor, viewport);
}

void FadeWrapper::draw(const Tree& tree, Renderer& renderer, const Theme& theme, const Style& style, Layout layout,
                       mouse::Cursor cursor, const Rectangle& viewport) const {
  OpacityScope fade(level_);
  Wrapper::draw(tree, renderer, theme, style, layout, cursor, viewport);
}

Lengths CollapseWrapper::size() const {
  const Lengths inner = content().widget().size();
  return {inner.width, Length::shrink()};
}

Node CollapseWrapper::layout(Tree& tree, Renderer& renderer, const Limits& limits) {
  Limits open = limits;
  open.min.height = 0;
  open.max.height = kInfinity;
  Node child = content().widget().layout(tree, renderer, open);
  const Size full = child.size;
  const float f = std::clamp(factor_, 0.f, 1.f);
  return Node(Size{full.width, round_half_away(full.height * f)}, {std::move(child)});
}

mouse::Interaction CollapseWrapper::mouse_interaction(const Tree& tree, Layout layout, mouse::Cursor cursor,
                                                      const Rectangle& viewport, Renderer& renderer) const {
  return content().widget().mouse_interaction(tree, layout.child(0), cursor, viewport, renderer);
}

std::unique_ptr<Overlay> CollapseWrapper::overlay(Tree& tree, Layout layout, Renderer& renderer,
                                                  Vector translation) {
  return content().widget().overlay(tree, layout.child(0), renderer, translation);
}

void CollapseWrapper::operate(Tree& tree, Layout layout, Renderer& renderer, Operation& operation) {
  content().widget().operate(tree, layout.child(0), renderer, operation);
}

void CollapseWrapper::update(Tree& tree, const Event& event, Layout layout, mouse::Cursor cursor,
                             Renderer& renderer, Clipboard& clipboard, Shell& shell, const Rectangle& viewport) {
  content().widget().update(tree, event, layout.child(0), cursor, renderer, clipboard, shell, viewport);
}

void CollapseWrapper::draw(const Tree& tree, Renderer& renderer, const Theme& theme, const Style& style,
                           Layout layout, mouse::Cursor cursor, const Rectangle& viewport) const {
  const Layout inner = layout.child(0);
  if (factor_ >= 0.999f) return content().widget().draw(tree, renderer, theme, style, inner, cursor, viewport);
  const Rectangle b = layout.bounds();
  if (b.height < 0.5f) return;
  LayerScope clip(renderer, Rectangle{b.x - 48, b.y, b.width + 96, b.height});
  content().widget().draw(tree, renderer, theme, style, inner, cursor, viewport);
}

}  // namespace tarvik::app
