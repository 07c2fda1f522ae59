#include "tarvik/ui/user_interface.h"

namespace tarvik::ui {

void UserInterface::rebuild(Element root, Size viewport, Renderer& renderer) {
  root_ = std::move(root);
  if (!has_tree_) {
    tree_ = Tree(root_);
    has_tree_ = true;
  } else {
    tree_.diff(root_);
  }
  relayout(viewport, renderer);
}

void UserInterface::relayout(Size viewport, Renderer& renderer) {
  viewport_ = viewport;
  if (root_.empty()) return;
  layout_ = root_.widget().layout(tree_, renderer, Limits::up_to(viewport));
}

UserInterface::UpdateResult UserInterface::update(std::span<const Event> events, mouse::Cursor cursor,
                                                  Renderer& renderer, Clipboard& clipboard) {
  UpdateResult result;
  if (root_.empty()) return result;
  const Rectangle viewport{0, 0, viewport_.width, viewport_.height};

  for (const Event& event : events) {
    Shell shell(result.messages);
    mouse::Cursor base_cursor = cursor;

    // Overlays lie above everything: they see the event first, and while the pointer
    // is over one, the content beneath sees it levitating.
    if (auto overlay = root_.widget().overlay(tree_, Layout(layout_), renderer, Vector{})) {
      Node node = overlay->layout(renderer, viewport_);
      Layout ol(node);
      overlay->update(event, ol, cursor, renderer, clipboard, shell);
      if (auto p = cursor.position(); p && overlay->is_over(ol, renderer, *p)) base_cursor = cursor.levitate();
      if (shell.is_layout_invalid()) relayout(viewport_, renderer);
    }
    if (!shell.is_event_captured()) {
      root_.widget().update(tree_, event, Layout(layout_), base_cursor, renderer, clipboard, shell, viewport);
    }
    if (shell.is_layout_invalid()) {
      relayout(viewport_, renderer);
      result.layout_invalidated = true;
    }
    result.widgets_invalidated = result.widgets_invalidated || shell.are_widgets_invalid();
    result.redraw.merge(shell.redraw_request());
    result.statuses.push_back(shell.event_status());
  }
  return result;
}

void UserInterface::draw(Renderer& renderer, const Theme& theme, const Style& style, mouse::Cursor cursor) {
  if (root_.empty()) return;
  const Rectangle viewport{0, 0, viewport_.width, viewport_.height};
  auto overlay = root_.widget().overlay(tree_, Layout(layout_), renderer, Vector{});
  std::optional<Node> overlay_node;
  mouse::Cursor base_cursor = cursor;
  if (overlay) {
    overlay_node = overlay->layout(renderer, viewport_);
    if (auto p = cursor.position(); p && overlay->is_over(Layout(*overlay_node), renderer, *p)) {
      base_cursor = cursor.levitate();
    }
  }
  root_.widget().draw(tree_, renderer, theme, style, Layout(layout_), base_cursor, viewport);
  if (overlay) overlay->draw(renderer, theme, style, Layout(*overlay_node), cursor);
}

mouse::Interaction UserInterface::mouse_interaction(mouse::Cursor cursor, Renderer& renderer) {
  if (root_.empty()) return mouse::Interaction::None;
  const Rectangle viewport{0, 0, viewport_.width, viewport_.height};
  if (auto overlay = root_.widget().overlay(tree_, Layout(layout_), renderer, Vector{})) {
    Node node = overlay->layout(renderer, viewport_);
    if (auto p = cursor.position(); p && overlay->is_over(Layout(node), renderer, *p)) {
      return overlay->mouse_interaction(Layout(node), cursor, renderer);
    }
  }
  return root_.widget().mouse_interaction(tree_, Layout(layout_), cursor, viewport, renderer);
}

void UserInterface::operate(Renderer& renderer, Operation& operation) {
  if (root_.empty()) return;
  root_.widget().operate(tree_, Layout(layout_), renderer, operation);
  if (auto overlay = root_.widget().overlay(tree_, Layout(layout_), renderer, Vector{})) {
    Node node = overlay->layout(renderer, viewport_);
    overlay->operate(Layout(node), renderer, operation);
  }
}

std::optional<std::any> UserInterface::run_operation(std::unique_ptr<Operation> op, Renderer& renderer) {
  return operation::run(std::move(op), [&](Operation& o) { operate(renderer, o); });
}

}  // namespace tarvik::ui
