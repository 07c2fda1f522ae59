#include "tarvik/ui/user_interface.h"

namespace tarvik::ui {

namespace {

// The overlays of a frame, each with its layout: the widgets' overlay first, then
// each one's own nested overlay above it.
struct OverlayLayers {
  std::vector<std::unique_ptr<Overlay>> overlays;
  std::vector<std::unique_ptr<Node>> nodes;

  OverlayLayers(std::unique_ptr<Overlay> top, Renderer& renderer, Size window) {
    constexpr int kDeepest = 8;
    for (int depth = 0; top && depth < kDeepest; ++depth) {
      nodes.push_back(std::make_unique<Node>(top->layout(renderer, window)));
      auto nested = top->overlay(Layout(*nodes.back()), renderer);
      overlays.push_back(std::move(top));
      top = std::move(nested);
    }
  }
  ~OverlayLayers() {
    // A nested overlay may refer to the one below it: the uppermost goes first.
    while (!overlays.empty()) overlays.pop_back();
  }
  OverlayLayers(const OverlayLayers&) = delete;
  OverlayLayers& operator=(const OverlayLayers&) = delete;
  bool empty() const { return overlays.empty(); }
  std::size_t size() const { return overlays.size(); }
  Layout layout(std::size_t i) const { return Layout(*nodes[i]); }
  bool is_over(std::size_t i, Renderer& r, Point p) { return overlays[i]->is_over(layout(i), r, p); }
  bool any_over(Renderer& r, mouse::Cursor cursor) {
    auto p = cursor.position();
    if (!p) return false;
    for (std::size_t i = 0; i < size(); ++i) {
      if (is_over(i, r, *p)) return true;
    }
    return false;
  }
};

}  // namespace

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

    // Overlays lie above everything: they see the event first (the uppermost first),
    // and while the pointer is over one, the content beneath sees it levitating.
    OverlayLayers layers(root_.widget().overlay(tree_, Layout(layout_), renderer, Vector{}), renderer, viewport_);
    if (!layers.empty()) {
      const bool over = layers.any_over(renderer, cursor);
      for (std::size_t i = layers.size(); i-- > 0 && !shell.is_event_captured();) {
        layers.overlays[i]->update(event, layers.layout(i), cursor, renderer, clipboard, shell);
      }
      if (over) base_cursor = cursor.levitate();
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
  OverlayLayers layers(root_.widget().overlay(tree_, Layout(layout_), renderer, Vector{}), renderer, viewport_);
  mouse::Cursor base_cursor = layers.any_over(renderer, cursor) ? cursor.levitate() : cursor;
  root_.widget().draw(tree_, renderer, theme, style, Layout(layout_), base_cursor, viewport);
  for (std::size_t i = 0; i < layers.size(); ++i) {
    layers.overlays[i]->draw(renderer, theme, style, layers.layout(i), cursor);
  }
}

mouse::Interaction UserInterface::mouse_interaction(mouse::Cursor cursor, Renderer& renderer) {
  if (root_.empty()) return mouse::Interaction::None;
  const Rectangle viewport{0, 0, viewport_.width, viewport_.height};
  OverlayLayers layers(root_.widget().overlay(tree_, Layout(layout_), renderer, Vector{}), renderer, viewport_);
  if (auto p = cursor.position()) {
    for (std::size_t i = layers.size(); i-- > 0;) {
      if (layers.is_over(i, renderer, *p)) return layers.overlays[i]->mouse_interaction(layers.layout(i), cursor, renderer);
    }
  }
  return root_.widget().mouse_interaction(tree_, Layout(layout_), cursor, viewport, renderer);
}

void UserInterface::operate(Renderer& renderer, Operation& operation) {
  if (root_.empty()) return;
  root_.widget().operate(tree_, Layout(layout_), renderer, operation);
  OverlayLayers layers(root_.widget().overlay(tree_, Layout(layout_), renderer, Vector{}), renderer, viewport_);
  for (std::size_t i = 0; i < layers.size(); ++i) layers.overlays[i]->operate(layers.layout(i), renderer, operation);
}

std::optional<std::any> UserInterface::run_operation(std::unique_ptr<Operation> op, Renderer& renderer) {
  return operation::run(std::move(op), [&](Operation& o) { operate(renderer, o); });
}

}  // namespace tarvik::ui
