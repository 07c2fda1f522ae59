#include "tarvik/ui/widgets/scrollable.h"

#include <algorithm>
#include <cmath>

#include "tarvik/ui/widgets/layout_widgets.h"

namespace tarvik::ui {

namespace {
float max_scroll(float viewport, float content) { return std::max(0.f, content - viewport); }
float finite_or_zero(float v) { return std::isfinite(v) ? v : 0.f; }
float room_beside(const Scrollbar& bar, const std::optional<float>& spacing) {
  return spacing ? bar.width + bar.margin * 2 + std::max(0.f, finite_or_zero(*spacing)) : 0.f;
}
}  // namespace

float ScrollableState::Offset::absolute(float viewport, float content) const {
  const float room = max_scroll(viewport, content);
  if (relative) return std::clamp(finite_or_zero(value), 0.f, 1.f) * room;
  return std::clamp(finite_or_zero(value), 0.f, room);
}

void ScrollableState::snap_to(RelativeOffset offset) {
  x = {true, std::clamp(finite_or_zero(offset.x), 0.f, 1.f)};
  y = {true, std::clamp(finite_or_zero(offset.y), 0.f, 1.f)};
}

void ScrollableState::scroll_to(AbsoluteOffset offset) {
  x = {false, std::max(0.f, finite_or_zero(offset.x))};
  y = {false, std::max(0.f, finite_or_zero(offset.y))};
}

void ScrollableState::scroll_by(AbsoluteOffset delta, const Rectangle& bounds, const Rectangle& content_bounds) {
  float nx = x.absolute(bounds.width, content_bounds.width) + finite_or_zero(delta.x);
  float ny = y.absolute(bounds.height, content_bounds.height) + finite_or_zero(delta.y);
  x = {false, std::clamp(nx, 0.f, max_scroll(bounds.width, content_bounds.width))};
  y = {false, std::clamp(ny, 0.f, max_scroll(bounds.height, content_bounds.height))};
}

Vector ScrollableState::translation(const Rectangle& bounds, Size content) const {
  return {x.absolute(bounds.width, content.width), y.absolute(bounds.height, content.height)};
}

std::vector<Tree> Scrollable::children() const {
  std::vector<Tree> out;
  out.emplace_back(content_);
  return out;
}

float Scrollable::v_room() const { return vertical() ? room_beside(vbar_, beside_) : 0.f; }
float Scrollable::h_room() const { return horizontal() ? room_beside(hbar_, beside_) : 0.f; }

Size Scrollable::extent(Layout layout) const {
  const Size content = layout.child(0).bounds().size();
  return {content.width + v_room(), content.height + h_room()};
}

Node Scrollable::layout(Tree& tree, Renderer& renderer, const Limits& limits) {
  const Limits own = limits.width(width_).height(height_);
  const float across_v = v_room(), across_h = h_room();
  Limits child_limits{{0, 0},
                      {horizontal() ? kInfinity : std::max(0.f, own.max.width - across_v),
                       vertical() ? kInfinity : std::max(0.f, own.max.height - across_h)},
                      horizontal(),
                      vertical()};
  Node child = content_.widget().layout(tree.children.at(0), renderer, child_limits);
  Size size = own.resolve(width_, height_, Size{child.size.width + across_v, child.size.height + across_h});
  std::vector<Node> kids;
  kids.push_back(std::move(child));
  return Node(size, std::move(kids));
}

Scrollable::Bars Scrollable::bars(const ScrollableState& state, const Rectangle& bounds, Size content) const {
  Bars b;
  const Vector t = state.translation(bounds, content);
  const bool show_v = vertical() && content.height > bounds.height;
  const bool show_h = horizontal() && content.width > bounds.width;
  if (show_v) {
    float rail_h = bounds.height - (show_h ? hbar_.width + hbar_.margin * 2 : 0);
    Rectangle rail{bounds.right() - vbar_.width - vbar_.margin, bounds.y, vbar_.width, rail_h};
    float len = std::max(std::min(rail_h, 2 * vbar_.width), rail_h * bounds.height / content.height);
    float room = max_scroll(bounds.height, content.height);
    float pos = room > 0 ? (rail_h - len) * (t.y / room) : 0;
    float sw = std::min(vbar_.scroller_width, vbar_.width);
    b.v_rail = rail;
    b.v_scroller = Rectangle{rail.x + (rail.width - sw) / 2, rail.y + pos, sw, len};
  }
  if (show_h) {
    float rail_w = bounds.width - (show_v ? vbar_.width + vbar_.margin * 2 : 0);
    Rectangle rail{bounds.x, bounds.bottom() - hbar_.width - hbar_.margin, rail_w, hbar_.width};
    float len = std::max(std::min(rail_w, 2 * hbar_.width), rail_w * bounds.width / content.width);
    float room = max_scroll(bounds.width, content.width);
    float pos = room > 0 ? (rail_w - len) * (t.x / room) : 0;
    float sw = std::min(hbar_.scroller_width, hbar_.width);
    b.h_rail = rail;
    b.h_scroller = Rectangle{rail.x + pos, rail.y + (rail.height - sw) / 2, len, sw};
  }
  return b;
}

void Scrollable::notify(const ScrollableState& state, const Rectangle& bounds, Size content, Shell& shell) const {
  if (!on_scroll_) return;
  Vector t = state.translation(bounds, content);
  float rx = max_scroll(bounds.width, content.width), ry = max_scroll(bounds.height, content.height);
  ScrollViewport v{{t.x, t.y}, {rx > 0 ? t.x / rx : 0, ry > 0 ? t.y / ry : 0}, bounds,
                   Rectangle{bounds.x, bounds.y, content.width, content.height}};
  shell.publish(on_scroll_(v));
}

mouse::Interaction Scrollable::mouse_interaction(const Tree& tree, Layout layout, mouse::Cursor cursor,
                                                 const Rectangle& viewport, Renderer& renderer) const {
  const auto& state = tree.state_as<ScrollableState>();
  const Rectangle bounds = layout.bounds();
  const Size content = extent(layout);
  if (state.grabbed_x || state.grabbed_y) return mouse::Interaction::Grabbing;
  Bars b = bars(state, bounds, content);
  if ((b.v_rail && cursor.is_over(*b.v_rail)) || (b.h_rail && cursor.is_over(*b.h_rail))) {
    return mouse::Interaction::Idle;
  }
  if (!cursor.is_over(bounds)) return mouse::Interaction::None;
  Vector t = state.translation(bounds, content);
  return content_.widget().mouse_interaction(tree.children.at(0), layout.child(0), cursor.translated(t),
                                             bounds.translated(t).intersection(viewport.translated(t)), renderer);
}

std::unique_ptr<Overlay> Scrollable::overlay(Tree& tree, Layout layout, Renderer& renderer, Vector translation) {
  const auto& state = tree.state_as<ScrollableState>();
  Vector t = state.translation(layout.bounds(), extent(layout));
  return content_.widget().overlay(tree.children.at(0), layout.child(0), renderer, translation - t);
}

void Scrollable::operate(Tree& tree, Layout layout, Renderer& renderer, Operation& operation) {
  auto& state = tree.state_as<ScrollableState>();
  const Rectangle bounds = layout.bounds();
  const Rectangle content_bounds = Rectangle::from(layout.child(0).bounds().position(), extent(layout));
  operation.scrollable(id_ ? &*id_ : nullptr, bounds, content_bounds,
                       state.translation(bounds, content_bounds.size()), state);
  operation.traverse([&](Operation& op) {
    content_.widget().operate(tree.children.at(0), layout.child(0), renderer, op);
  });
}

void Scrollable::update(Tree& tree, const Event& event, Layout layout, mouse::Cursor cursor, Renderer& renderer,
                        Clipboard& clipboard, Shell& shell, const Rectangle& viewport) {
  auto& state = tree.state_as<ScrollableState>();
  const Rectangle bounds = layout.bounds();
  const Size content = extent(layout);

  if (const auto* m = event.as<keyboard::ModifiersChanged>()) state.modifiers = m->modifiers;

  Bars b = bars(state, bounds, content);

  // Dragging a scroller.
  if (state.grabbed_y || state.grabbed_x) {
    if (const auto* moved = event.as<mouse::CursorMoved>()) {
      if (state.grabbed_y && b.v_rail && b.v_scroller) {
        float span = b.v_rail->height - b.v_scroller->height;
        float rel = span > 0 ? (moved->position.y - *state.grabbed_y - b.v_rail->y) / span : 0;
        state.y = {false, std::clamp(rel, 0.f, 1.f) * max_scroll(bounds.height, content.height)};
      }
      if (state.grabbed_x && b.h_rail && b.h_scroller) {
        float span = b.h_rail->width - b.h_scroller->width;
        float rel = span > 0 ? (moved->position.x - *state.grabbed_x - b.h_rail->x) / span : 0;
        state.x = {false, std::clamp(rel, 0.f, 1.f) * max_scroll(bounds.width, content.width)};
      }
      notify(state, bounds, content, shell);
      shell.request_redraw();
      shell.capture_event();
      return;
    }
    if (const auto* rel = event.as<mouse::ButtonReleased>(); rel && rel->button == mouse::Button::Left) {
      state.grabbed_y.reset();
      state.grabbed_x.reset();
      shell.request_redraw();
      shell.capture_event();
      return;
    }
  }
  if (const auto* press = event.as<mouse::ButtonPressed>(); press && press->button == mouse::Button::Left) {
    if (auto p = cursor.position()) {
      if (b.v_rail && b.v_rail->contains(*p) && b.v_scroller) {
        if (!b.v_scroller->contains(*p)) {
          // A press on the rail moves the scroller's middle there, then drags it.
          float span = b.v_rail->height - b.v_scroller->height;
          float rel = span > 0 ? (p->y - b.v_scroller->height / 2 - b.v_rail->y) / span : 0;
          state.y = {false, std::clamp(rel, 0.f, 1.f) * max_scroll(bounds.height, content.height)};
          b = bars(state, bounds, content);
          notify(state, bounds, content, shell);
        }
        state.grabbed_y = p->y - b.v_scroller->y;
        shell.request_redraw();
        shell.capture_event();
        return;
      }
      if (b.h_rail && b.h_rail->contains(*p) && b.h_scroller) {
        if (!b.h_scroller->contains(*p)) {
          float span = b.h_rail->width - b.h_scroller->width;
          float rel = span > 0 ? (p->x - b.h_scroller->width / 2 - b.h_rail->x) / span : 0;
          state.x = {false, std::clamp(rel, 0.f, 1.f) * max_scroll(bounds.width, content.width)};
          b = bars(state, bounds, content);
          notify(state, bounds, content, shell);
        }
        state.grabbed_x = p->x - b.h_scroller->x;
        shell.request_redraw();
        shell.capture_event();
        return;
      }
    }
  }

  // The content sees the pointer in its own (unscrolled) coordinates.
  const Vector t = state.translation(bounds, content);
  bool over_bars = cursor.position() && ((b.v_rail && b.v_rail->contains(*cursor.position())) ||
                                         (b.h_rail && b.h_rail->contains(*cursor.position())));
  mouse::Cursor inner = mouse::Cursor::unavailable();
  if (cursor.kind() != mouse::Cursor::Kind::Unavailable && bounds.contains(cursor.raw_point()) && !over_bars) {
    inner = cursor.translated(t);
  }
  Rectangle visible = bounds.intersection(viewport).translated(t);
  content_.widget().update(tree.children.at(0), event, layout.child(0), inner, renderer, clipboard, shell, visible);
  if (shell.is_event_captured()) return;

  if (const auto* wheel = event.as<mouse::WheelScrolled>()) {
    if (!cursor.is_over(bounds)) return;
    const float unit = wheel->delta.unit == mouse::ScrollDelta::Unit::Lines ? kScrollLinePixels : 1.f;
    float dx = -wheel->delta.x * unit;
    float dy = -wheel->delta.y * unit;
    if (direction_ == ScrollDirection::Horizontal && dx == 0) std::swap(dx, dy);
    if (direction_ == ScrollDirection::Both && state.modifiers.shift && dx == 0) std::swap(dx, dy);
    if (!horizontal()) dx = 0;
    if (!vertical()) dy = 0;
    Vector before = state.translation(bounds, content);
    state.scroll_by({dx, dy}, bounds, Rectangle{bounds.x, bounds.y, content.width, content.height});
    if (state.translation(bounds, content) != before) {
      notify(state, bounds, content, shell);
      shell.request_redraw();
    }
    shell.capture_event();
  }
}

void Scrollable::draw(const Tree& tree, Renderer& renderer, const Theme& theme, const Style& style, Layout layout,
                      mouse::Cursor cursor, const Rectangle& viewport) const {
  const auto& state = tree.state_as<ScrollableState>();
  const Rectangle bounds = layout.bounds();
  const Rectangle visible = bounds.intersection(viewport);
  if (visible.empty()) return;
  const Size content = extent(layout);
  const Vector t = state.translation(bounds, content);
  Bars b = bars(state, bounds, content);
  mouse::Cursor inner = cursor.is_over(bounds) ? cursor.translated(t) : mouse::Cursor::unavailable();

  renderer.with_layer(visible, [&] {
    renderer.with_translation(-t, [&] {
      content_.widget().draw(tree.children.at(0), renderer, theme, style, layout.child(0), inner,
                             visible.translated(t));
    });
  });

  ScrollbarStyle s = style_ ? style_(theme) : ScrollbarStyle{};
  auto draw_bar = [&](const std::optional<Rectangle>& rail, const std::optional<Rectangle>& scroller, bool active) {
    if (!rail || !scroller) return;
    if (s.rail.a > 0) renderer.fill_quad(Quad{*rail, Border{{}, 0, Radius::all(s.radius)}, {}}, Background{s.rail});
    Color c = active ? s.scroller_active : s.scroller;
    renderer.fill_quad(Quad{*scroller, Border{{}, 0, Radius::all(s.radius)}, {}}, Background{c});
  };
  draw_bar(b.v_rail, b.v_scroller, state.grabbed_y.has_value() || (b.v_rail && cursor.is_over(*b.v_rail)));
  draw_bar(b.h_rail, b.h_scroller, state.grabbed_x.has_value() || (b.h_rail && cursor.is_over(*b.h_rail)));
}

}  // namespace tarvik::ui
