#include "smooth/hover_lift.h"

#include "tarvik/ui/draw_context.h"
#include "theme/appearance.h"

namespace tarvik::app {

using namespace ui;

float HoverLiftState::amount(Instant now) const {
  const float target = hovered ? 1.f : 0.f;
  if (!changed_at) return target;
  const float p = std::min(seconds_between(*changed_at, now) / kHoverDuration, 1.f);
  return amount_at_change + (target - amount_at_change) * ease_out_cubic(p);
}

void HoverLift::update(Tree& tree, const Event& event, Layout layout, mouse::Cursor cursor, Renderer& renderer,
                       Clipboard& clipboard, Shell& shell, const Rectangle& viewport) {
  auto& s = tree.state_as<HoverLiftState>();
  const Instant now = motion_now();
  const bool over = cursor.is_over(layout.bounds());
  if (over != s.hovered) {
    s.amount_at_change = s.amount(now);
    s.hovered = over;
    if (motion_allowed()) s.changed_at = now;
    shell.request_redraw();
  } else if (event.is<window::RedrawRequested>() && s.changed_at) {
    if (seconds_between(*s.changed_at, now) < kHoverDuration) {
      shell.request_redraw();
    } else {
      s.changed_at.reset();
    }
  }
  content().widget().update(tree.children.at(0), event, layout, cursor, renderer, clipboard, shell, viewport);
}

void HoverLift::draw(const Tree& tree, Renderer& renderer, const Theme& theme, const Style& style, Layout layout,
                     mouse::Cursor cursor, const Rectangle& viewport) const {
  const auto& s = tree.state_as<HoverLiftState>();
  const auto& child = tree.children.at(0);
  auto plain = [&] { content().widget().draw(child, renderer, theme, style, layout, cursor, viewport); };
  const float a = motion_allowed() ? s.amount(motion_now()) : 0.f;
  const Rectangle b = layout.bounds();
  const float o = DrawContext::current().opacity;
  const bool light = light_palette_in_use();
  const Radius r = Radius::all(16.f * appearance_corners());

  switch (look_) {
    case HoverLiftLook::Lift: {
      const float lift = round_half_away(4.f * a);
      if (lift == 0.f) return plain();
      Quad shadow{{b.x + 2.f, b.y - lift + 2.f, b.width - 4.f, b.height - 4.f},
                  Border{Color::transparent(), 0, r},
                  Shadow{Color::black().with_alpha((light ? 0.16f : 0.42f) * a * o), {0, 6.f * a}, 18.f * a}};
      renderer.fill_quad(shadow, Color::transparent());
      renderer.with_translation({0, -lift}, plain);
      return;
    }
    case HoverLiftLook::Slide: {
      const float shift = round_half_away(4.f * a);
      if (shift == 0.f) return plain();
      renderer.with_translation({shift, 0}, plain);
      return;
    }
    case HoverLiftLook::Outline: {
      if (a <= 0.001f) return plain();
      Quad shadow{{b.x + 2.f, b.y + 2.f, b.width - 4.f, b.height - 4.f},
                  Border{Color::transparent(), 0, r},
                  Shadow{Color::black().with_alpha((light ? 0.14f : 0.40f) * a * o), {0, 4.f * a}, 16.f * a}};
      renderer.fill_quad(shadow, Color::transparent());
      plain();
      Quad outline{b, Border{accent_color().with_alpha(0.55f * a * o), 1.f, r}, {}};
      renderer.fill_quad(outline, Color::transparent());
      return;
    }
  }
  plain();
}

}  // namespace tarvik::app
