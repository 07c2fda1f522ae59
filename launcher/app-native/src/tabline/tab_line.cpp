#include "tabline/tab_line.h"

#include "theme/appearance.h"

namespace tarvik::app {

using namespace ui;

namespace {

// Unequal also when either holds a NaN.
bool same_rect(const std::optional<Rectangle>& a, const std::optional<Rectangle>& b) {
  if (a.has_value() != b.has_value()) return false;
  return !a || (a->x == b->x && a->y == b->y && a->width == b->width && a->height == b->height);
}

}  // namespace

std::optional<Rectangle> tab_indicator_at(const TabLineState& state, Instant now) {
  if (!state.target) return std::nullopt;
  if (state.slide_started && state.from && motion_allowed()) {
    const float p = std::min(seconds_between(*state.slide_started, now) / kSlideDuration, 1.f);
    const float e = ease_out_cubic(p);
    const Rectangle& a = *state.from;
    const Rectangle& b = *state.target;
    return Rectangle{a.x + (b.x - a.x) * e, a.y + (b.y - a.y) * e, a.width + (b.width - a.width) * e,
                     a.height + (b.height - a.height) * e};
  }
  return state.target;
}

std::optional<Rectangle> TabLine::indicator_of_selected(Layout layout) const {
  if (!selected_ || *selected_ >= layout.child_count()) return std::nullopt;
  const Rectangle tab = layout.child(*selected_).bounds();
  const Point origin = layout.position();
  const Rectangle b{tab.x - origin.x, tab.y - origin.y, tab.width, tab.height};
  if (pill_) return b;
  return Rectangle{b.x, b.y + b.height - 2.f, b.width, 2.f};
}

void TabLine::update(Tree& tree, const Event& event, Layout layout, mouse::Cursor cursor, Renderer& renderer,
                     Clipboard& clipboard, Shell& shell, const Rectangle& viewport) {
  if (event.is<window::RedrawRequested>()) {
    auto& s = tree.state_as<TabLineState>();
    const Instant now = motion_now();
    const auto target = indicator_of_selected(layout);
    if (selected_ != s.selected) {
      const auto from = tab_indicator_at(s, now);
      if (from && s.selected && target) {
        s.from = from;
        s.slide_started = now;
      } else {
        s.from.reset();
        s.slide_started.reset();
      }
      s.selected = selected_;
      s.target = target;
    } else if (!same_rect(target, s.target)) {
      s.target = target;
      if (!s.slide_started) s.from.reset();
    }
    if (s.slide_started) {
      if (seconds_between(*s.slide_started, now) < kSlideDuration && motion_allowed()) {
        shell.request_redraw();
      } else {
        s.slide_started.reset();
        s.from.reset();
      }
    }
  }
  content().widget().update(tree.children.at(0), event, layout, cursor, renderer, clipboard, shell, viewport);
}

void TabLine::draw(const Tree& tree, Renderer& renderer, const Theme& theme, const Style& style, Layout layout,
                   mouse::Cursor cursor, const Rectangle& viewport) const {
  const auto& s = tree.state_as<TabLineState>();
  const auto& child = tree.children.at(0);
  // A selection changed by the view and not yet seen by a redraw request shows at once.
  const auto relative = selected_ != s.selected ? indicator_of_selected(layout) : tab_indicator_at(s, motion_now());
  if (!relative) {
    content().widget().draw(child, renderer, theme, style, layout, cursor, viewport);
    return;
  }
  const Point origin = layout.position();
  const Rectangle mark{round_half_away(relative->x + origin.x), round_half_away(relative->y + origin.y),
                       round_half_away(relative->width), relative->height};
  if (pill_) {
    renderer.fill_quad(Quad{mark, Border{Color::transparent(), 0, Radius::all(10.f * appearance_corners())}, {}},
                       accent_color().with_alpha(0.2f));
    content().widget().draw(child, renderer, theme, style, layout, cursor, viewport);
  } else {
    content().widget().draw(child, renderer, theme, style, layout, cursor, viewport);
    renderer.fill_quad(Quad{mark, Border{Color::transparent(), 0, Radius::all(1.f)}, {}}, accent_strong_color());
  }
}

}  // namespace tarvik::app
