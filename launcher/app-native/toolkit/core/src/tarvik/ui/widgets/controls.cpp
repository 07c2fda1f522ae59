#include "tarvik/ui/widgets/controls.h"

namespace tarvik::ui {

namespace {
bool is_left(mouse::Button b) { return b == mouse::Button::Left; }
}  // namespace

ButtonStyle default_button_style(const Theme& theme, ButtonStatus status) {
  ButtonStyle s;
  Color base = theme.palette.primary;
  switch (status) {
    case ButtonStatus::Active: break;
    case ButtonStatus::Hovered: base = base.mix(Color::white(), 0.1f); break;
    case ButtonStatus::Pressed: base = base.mix(Color::black(), 0.1f); break;
    case ButtonStatus::Disabled: base = base.scale_alpha(0.5f); break;
  }
  s.background = Background{base};
  s.text_color = status == ButtonStatus::Disabled ? Color::white().scale_alpha(0.5f) : Color::white();
  s.border.radius = Radius::all(2);
  return s;
}

// ---- Button

Button::Button(Element content) : content_(std::move(content)) {
  Lengths hint = content_.widget().size_hint();
  width_ = hint.width.is_fill() ? Length::fill() : Length::shrink();
  height_ = hint.height.is_fill() ? Length::fill() : Length::shrink();
}

std::vector<Tree> Button::children() const {
  std::vector<Tree> out;
  out.emplace_back(content_);
  return out;
}

Node Button::layout(Tree& tree, Renderer& renderer, const Limits& limits) {
  const Limits own = limits.width(width_).height(height_);
  Node child = content_.widget().layout(tree.children.at(0), renderer, own.shrink(padding_).loose());
  Size size = own.resolve(width_, height_, child.size.expand(padding_.horizontal(), padding_.vertical()));
  child.move_to({padding_.left, padding_.top});
  std::vector<Node> kids;
  kids.push_back(std::move(child));
  return Node(size, std::move(kids));
}

ButtonStatus Button::status(const ButtonState& state, Layout layout, mouse::Cursor cursor) const {
  if (!on_press_) return ButtonStatus::Disabled;
  if (cursor.is_over(layout.bounds())) return state.pressed ? ButtonStatus::Pressed : ButtonStatus::Hovered;
  return ButtonStatus::Active;
}

mouse::Interaction Button::mouse_interaction(const Tree& tree, Layout layout, mouse::Cursor cursor,
                                             const Rectangle& viewport, Renderer& renderer) const {
  if (on_press_ && cursor.is_over(layout.bounds())) return mouse::Interaction::Pointer;
  return content_.widget().mouse_interaction(tree.children.at(0), layout.child(0), cursor, viewport, renderer);
}

void Button::operate(Tree& tree, Layout layout, Renderer& renderer, Operation& operation) {
  operation.container(nullptr, layout.bounds());
  operation.traverse([&](Operation& op) {
    content_.widget().operate(tree.children.at(0), layout.child(0), renderer, op);
  });
}

void Button::update(Tree& tree, const Event& event, Layout layout, mouse::Cursor cursor, Renderer& renderer,
                    Clipboard& clipboard, Shell& shell, const Rectangle& viewport) {
  content_.widget().update(tree.children.at(0), event, layout.child(0), cursor, renderer, clipboard, shell, viewport);
  if (shell.is_event_captured()) return;
  auto& state = tree.state_as<ButtonState>();
  const Rectangle bounds = layout.bounds();

  if (const auto* press = event.as<mouse::ButtonPressed>()) {
    if (on_press_ && is_left(press->button) && cursor.is_over(bounds)) {
      state.pressed = true;
      shell.capture_event();
    }
  } else if (const auto* release = event.as<mouse::ButtonReleased>()) {
    if (is_left(release->button) && state.pressed) {
      state.pressed = false;
      if (on_press_ && cursor.is_over(bounds)) shell.publish(*on_press_);
      shell.capture_event();
    }
  } else if (event.is<mouse::CursorLeft>()) {
    state.pressed = false;
  }

  // The look follows the status; ask for a frame when it changes.
  ButtonStatus now = status(state, layout, cursor);
  if (!state.last_status || *state.last_status != now) {
    state.last_status = now;
    shell.request_redraw();
  }
}

void Button::draw(const Tree& tree, Renderer& renderer, const Theme& theme, const Style&, Layout layout,
                  mouse::Cursor cursor, const Rectangle& viewport) const {
  const auto& state = tree.state_as<ButtonState>();
  ButtonStatus st = status(state, layout, cursor);
  ButtonStyle s = style_ ? style_(theme, st) : default_button_style(theme, st);
  const Rectangle bounds = layout.bounds();
  draw_box(renderer, bounds, s.background, s.border, s.shadow);
  Style inner{s.text_color};
  if (clip_) {
    renderer.with_layer(bounds, [&] {
      content_.widget().draw(tree.children.at(0), renderer, theme, inner, layout.child(0), cursor,
                             bounds.intersection(viewport));
    });
  } else {
    content_.widget().draw(tree.children.at(0), renderer, theme, inner, layout.child(0), cursor, viewport);
  }
}

// ---- MouseArea

mouse::Interaction MouseArea::mouse_interaction(const Tree& tree, Layout layout, mouse::Cursor cursor,
                                                const Rectangle& viewport, Renderer& renderer) const {
  auto inner = StatefulWrapper::mouse_interaction(tree, layout, cursor, viewport, renderer);
  if (interaction_ && inner == mouse::Interaction::None && cursor.is_over(layout.bounds())) return *interaction_;
  return inner;
}

void MouseArea::update(Tree& tree, const Event& event, Layout layout, mouse::Cursor cursor, Renderer& renderer,
                       Clipboard& clipboard, Shell& shell, const Rectangle& viewport) {
  StatefulWrapper::update(tree, event, layout, cursor, renderer, clipboard, shell, viewport);
  auto& state = tree.state_as<MouseAreaState>();
  const Rectangle bounds = layout.bounds();

  // Crossings are noticed on every event, also one the content captured.
  const bool over = cursor.is_over(bounds);
  if (over != state.hovered) {
    state.hovered = over;
    if (over && on_enter_) shell.publish(*on_enter_);
    if (!over && on_exit_) shell.publish(*on_exit_);
  }
  if (shell.is_event_captured()) return;

  if (const auto* moved = event.as<mouse::CursorMoved>()) {
    if (over && on_move_) shell.publish(on_move_(Point{moved->position.x - bounds.x, moved->position.y - bounds.y}));
  } else if (const auto* press = event.as<mouse::ButtonPressed>()) {
    if (!over) return;
    if (is_left(press->button)) {
      state.left_pressed = true;
      if (on_press_) {
        shell.publish(*on_press_);
        shell.capture_event();
      }
    } else if (press->button == mouse::Button::Right && on_right_press_) {
      shell.publish(*on_right_press_);
      shell.capture_event();
    }
  } else if (const auto* release = event.as<mouse::ButtonReleased>()) {
    if (is_left(release->button) && state.left_pressed) {
      state.left_pressed = false;
      if (over && on_release_) {
        shell.publish(*on_release_);
        shell.capture_event();
      }
    }
  }
}

// ---- Responsive

Node Responsive::layout(Tree& tree, Renderer& renderer, const Limits& limits) {
  const Limits own = limits.width(width_).height(height_);
  Size room = own.resolve(width_, height_, own.max.min(Size{1e6f, 1e6f}));
  content_ = view_(room);
  if (tree.children.size() != 1) tree.children.resize(1);
  tree.children[0].diff(content_);
  Node child = content_.widget().layout(tree.children[0], renderer, Limits::up_to(room));
  std::vector<Node> kids;
  kids.push_back(std::move(child));
  return Node(room, std::move(kids));
}

mouse::Interaction Responsive::mouse_interaction(const Tree& tree, Layout layout, mouse::Cursor cursor,
                                                 const Rectangle& viewport, Renderer& renderer) const {
  if (content_.empty() || layout.child_count() == 0) return mouse::Interaction::None;
  return content_.widget().mouse_interaction(tree.children.at(0), layout.child(0), cursor, viewport, renderer);
}

std::unique_ptr<Overlay> Responsive::overlay(Tree& tree, Layout layout, Renderer& renderer, Vector translation) {
  if (content_.empty() || layout.child_count() == 0) return nullptr;
  return content_.widget().overlay(tree.children.at(0), layout.child(0), renderer, translation);
}

void Responsive::operate(Tree& tree, Layout layout, Renderer& renderer, Operation& operation) {
  if (content_.empty() || layout.child_count() == 0) return;
  content_.widget().operate(tree.children.at(0), layout.child(0), renderer, operation);
}

void Responsive::update(Tree& tree, const Event& event, Layout layout, mouse::Cursor cursor, Renderer& renderer,
                        Clipboard& clipboard, Shell& shell, const Rectangle& viewport) {
  if (content_.empty() || layout.child_count() == 0) return;
  content_.widget().update(tree.children.at(0), event, layout.child(0), cursor, renderer, clipboard, shell,
                           viewport);
}

void Responsive::draw(const Tree& tree, Renderer& renderer, const Theme& theme, const Style& style, Layout layout,
                      mouse::Cursor cursor, const Rectangle& viewport) const {
  if (content_.empty() || layout.child_count() == 0) return;
  content_.widget().draw(tree.children.at(0), renderer, theme, style, layout.child(0), cursor, viewport);
}

}  // namespace tarvik::ui
