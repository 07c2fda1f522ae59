#include "focus/focus_wrapper.h"

#include <algorithm>
#include <cmath>

#include "tarvik/ui/draw_context.h"
#include "theme/appearance.h"

namespace tarvik::app {

using namespace ui;

A11yInfo focus_accessibility_info(const A11yDescription& d, bool interactive) {
  A11yInfo info;
  info.options = d.options;
  info.label = d.label;
  info.description = d.description;
  info.value = d.value;
  info.toggled = d.toggled;
  info.selected = d.selected;
  info.expanded = d.expanded;
  info.role = d.role;
  info.interactive = interactive;
  return info;
}

FocusWrapper::FocusWrapper(Element content, std::optional<Message> on_activate)
    : StatefulWrapper(std::move(content)), on_activate_(std::move(on_activate)), radius_(appearance_corners() * 10.f) {}

FocusWrapper wrap_focusable(Element content, std::optional<Message> on_activate) {
  return FocusWrapper(std::move(content), std::move(on_activate));
}

std::unique_ptr<Overlay> FocusWrapper::overlay(Tree& tree, Layout layout, Renderer& renderer, Vector translation) {
  auto found = content().widget().overlay(tree.children.at(0), layout, renderer, translation);
  if (accessible_.role == A11yRole::ComboBox) tree.state_as<FocusState>().expanded = found != nullptr;
  return found;
}

void FocusWrapper::operate(Tree& tree, Layout layout, Renderer& renderer, Operation& operation) {
  auto& state = tree.state_as<FocusState>();
  const Rectangle bounds = layout.bounds();
  {
    A11yInfo info = focus_accessibility_info(accessible_, interactive());
    if (accessible_.role == A11yRole::ComboBox) info.expanded = state.expanded;
    operation.custom(nullptr, bounds, CustomValue(info));
    // Requests the operation left in the record wait for the next update.
    if (info.activate) state.activate = true;
    if (info.step) state.step = info.step;
    if (info.chosen) state.chosen = info.chosen;
    if (info.expand) state.expand = info.expand;
  }
  if (interactive()) operation.focusable(nullptr, bounds, state);
  content().widget().operate(tree.children.at(0), layout, renderer, operation);
  A11yEnd end;
  operation.custom(nullptr, bounds, CustomValue(end));
}

void FocusWrapper::click_content(Tree& tree, Layout layout, Renderer& renderer, Clipboard& clipboard, Shell& shell,
                                 const Rectangle& viewport) {
  // A press alone, at the centre: enough to open or close a pop-up. The content's
  // messages and redraws go through; its capture of this made-up event does not
  // stand for the real one.
  std::vector<Message> published;
  Shell inner(published);
  const auto press = make_event(mouse::ButtonPressed{mouse::Button::Left});
  content().widget().update(tree.children.at(0), press, layout, mouse::Cursor::available(layout.bounds().center()),
                            renderer, clipboard, inner, viewport);
  for (auto& m : published) shell.publish(std::move(m));
  shell.request_redraw(inner.redraw_request());
  if (inner.is_layout_invalid()) shell.invalidate_layout();
  if (inner.are_widgets_invalid()) shell.invalidate_widgets();
  shell.request_redraw();
}

void FocusWrapper::update(Tree& tree, const Event& event, Layout layout, mouse::Cursor cursor, Renderer& renderer,
                          Clipboard& clipboard, Shell& shell, const Rectangle& viewport) {
  auto& state = tree.state_as<FocusState>();
  const Rectangle bounds = layout.bounds();

  // 1. A pending option choice.
  std::optional<Message> pending;
  if (auto chosen = std::exchange(state.chosen, std::nullopt); chosen && *chosen < actions_.size()) {
    pending = actions_[*chosen];
  }
  // 2. A pending open or close request; a choice made while the pop-up is open closes it.
  const auto expand = std::exchange(state.expand, std::nullopt);
  if (pending) {
    shell.publish(*pending);
    shell.request_redraw();
  }
  if ((expand && *expand != state.expanded) || (!expand && pending && state.expanded)) {
    click_content(tree, layout, renderer, clipboard, shell, viewport);
  }
  // 3. Activate and step requests; with arrows, a step wins over activation.
  auto publish_step = [&](bool next) {
    if (!arrows_) return false;
    shell.publish(next ? arrows_->next : arrows_->previous);
    shell.request_redraw();
    return true;
  };
  if (state.activate) {
    state.activate = false;
    const auto step = std::exchange(state.step, std::nullopt);
    if (!(step && publish_step(*step)) && on_activate_) {
      shell.publish(*on_activate_);
      shell.request_redraw();
    }
  } else if (auto step = std::exchange(state.step, std::nullopt)) {
    publish_step(*step);
  }

  // 4. Hover and press.
  if (interactive()) {
    const Instant now = motion_now();
    const bool over = cursor.is_over(bounds);
    bool hover_changed = false;
    if (over != state.hover.target) {
      state.hover.retarget(over, now, kHoverDuration);
      hover_changed = true;
    }
    const auto* pressed = event.as<mouse::ButtonPressed>();
    const auto* released = event.as<mouse::ButtonReleased>();
    if (event.is<mouse::CursorLeft>()) {
      if (state.press.target) {
        state.press.retarget(false, now, kHoverDuration);
        shell.request_redraw();
      }
    } else if (pressed != nullptr) {
      if (pressed->button == mouse::Button::Left && over && !state.press.target) {
        state.press.retarget(true, now, kHoverDuration);
        shell.request_redraw();
      }
    } else if (released != nullptr) {
      if (released->button == mouse::Button::Left && state.press.target) {
        state.press.retarget(false, now, kHoverDuration);
        shell.request_redraw();
      }
    } else if (event.is<window::RedrawRequested>()) {
      const bool hover_moving = state.hover.settle(now, kHoverDuration);
      const bool press_moving = state.press.settle(now, kHoverDuration);
      if (hover_moving || press_moving || hover_changed) shell.request_redraw();
    } else if (hover_changed) {
      shell.request_redraw();
    }
    if (hover_changed && (pressed != nullptr || released != nullptr || event.is<mouse::CursorLeft>())) {
      shell.request_redraw();
    }
  }

  // 5. Keys and focus.
  if (const auto* key = event.as<keyboard::KeyPressed>(); key != nullptr && state.focused &&
                                                          !key->modifiers.control && !key->modifiers.alt) {
    switch (key->key.named) {
      case keyboard::Named::Enter:
      case keyboard::Named::Space:
        if (on_activate_) {
          shell.publish(*on_activate_);
          shell.capture_event();
          return;
        }
        break;
      case keyboard::Named::ArrowRight:
      case keyboard::Named::ArrowDown:
        if (arrows_) {
          shell.publish(arrows_->next);
          shell.capture_event();
          return;
        }
        break;
      case keyboard::Named::ArrowLeft:
      case keyboard::Named::ArrowUp:
        if (arrows_) {
          shell.publish(arrows_->previous);
          shell.capture_event();
          return;
        }
        break;
      default: break;
    }
  }
  if (event.is<mouse::ButtonPressed>() && state.focused) {
    state.focused = false;
    shell.request_redraw();
  }

  // 6. The content.
  content().widget().update(tree.children.at(0), event, layout, cursor, renderer, clipboard, shell, viewport);
}

float press_scale(float w, float h, float p) {
  const float m = std::max(w, h);
  const float k = std::min(8.f / std::max(m, 1.f), 0.03f);
  const float pressed = std::isnan(p) ? 0.f : std::clamp(p, 0.f, 1.f);
  return round_half_away((1.f - pressed * k) * 100.f) / 100.f;
}

void FocusWrapper::draw(const Tree& tree, Renderer& renderer, const Theme& theme, const Style& style, Layout layout,
                        mouse::Cursor cursor, const Rectangle& viewport) const {
  const auto& state = tree.state_as<FocusState>();
  const Instant now = motion_now();
  const Rectangle bounds = layout.bounds();
  const bool hover_on = motion_allowed() && interactive();
  const float hover = hover_on ? state.hover.value(now, kHoverDuration) : 0.f;
  const float scale = press_scale(bounds.width, bounds.height, state.press.value(now, kHoverDuration));
  {
    HoverScope hover_scope(hover_on, hover);
    const auto& child = tree.children.at(0);
    if (scale < 1.f) {
      renderer.with_transformation(Transformation::scale_about(bounds.center(), scale), [&] {
        content().widget().draw(child, renderer, theme, style, layout, cursor, viewport);
      });
    } else {
      content().widget().draw(child, renderer, theme, style, layout, cursor, viewport);
    }
  }
  if (state.focused && interactive()) {
    Quad ring;
    ring.bounds = {bounds.x - 4.f, bounds.y - 4.f, bounds.width + 8.f, bounds.height + 8.f};
    ring.border = Border{accent_text_color(), 2.f, Radius::all(radius_ + 2.f + 2.f)};
    renderer.fill_quad(ring, Color::transparent());
  }
}

Element focusable_button_element(FocusButton button) {
  auto wrapper = wrap_focusable(std::move(button.control), std::move(button.message))
                     .accessible(std::move(button.accessible));
  if (button.radius) return std::move(wrapper).radius(*button.radius);
  return wrapper;
}

}  // namespace tarvik::app
