#pragma once
// One window's element tree: keeps the widget state tree across view rebuilds, lays
// the root out, hands events to widgets (overlays first), draws and runs operations.
#include <optional>
#include <span>
#include <vector>

#include "tarvik/ui/widget.h"

namespace tarvik::ui {

class UserInterface {
 public:
  struct UpdateResult {
    std::vector<Message> messages;
    std::vector<EventStatus> statuses;  // one per event
    RedrawRequest redraw;
    bool layout_invalidated = false;
    bool widgets_invalidated = false;
  };

  UserInterface() = default;

  // Puts a freshly built view in place: the kept tree is diffed against it by
  // position and tag, then the view is laid out for `viewport`.
  void rebuild(Element root, Size viewport, Renderer& renderer);
  // Lays the current view out again (after a resize or an invalidated layout).
  void relayout(Size viewport, Renderer& renderer);

  UpdateResult update(std::span<const Event> events, mouse::Cursor cursor, Renderer& renderer,
                      Clipboard& clipboard);
  void draw(Renderer& renderer, const Theme& theme, const Style& style, mouse::Cursor cursor);
  mouse::Interaction mouse_interaction(mouse::Cursor cursor, Renderer& renderer);
  void operate(Renderer& renderer, Operation& operation);
  // Runs an operation and whatever it chains into; returns its final value.
  std::optional<std::any> run_operation(std::unique_ptr<Operation> op, Renderer& renderer);

  bool has_root() const { return !root_.empty(); }
  const Node& layout() const { return layout_; }
  Tree& tree() { return tree_; }
  Size viewport() const { return viewport_; }

 private:
  Element root_;
  Tree tree_;
  bool has_tree_ = false;
  Node layout_;
  Size viewport_;
};

}  // namespace tarvik::ui
