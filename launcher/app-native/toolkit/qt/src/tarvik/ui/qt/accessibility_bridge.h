#pragma once
// The accessibility bridge on Qt: serves the tree updates the toolkit builds to
// assistive technology through QAccessibleInterface (AT-SPI on Linux), turns client
// actions into queued requests followed by a redraw, and notices when an assistive
// client becomes active.
#include <QAccessible>
#include <QPointer>
#include <QWindow>
#include <functional>
#include <map>
#include <optional>

#include "tarvik/ui/accessibility.h"

namespace tarvik::ui::qt {

class AccessibilityBridge {
 public:
  // Until the first update the window shows a placeholder tree: one window node.
  explicit AccessibilityBridge(QWindow& window);
  ~AccessibilityBridge();
  AccessibilityBridge(const AccessibilityBridge&) = delete;
  AccessibilityBridge& operator=(const AccessibilityBridge&) = delete;

  // Replaces the tree with a complete update and tells clients what changed.
  void update(const a11y::TreeUpdate& update);
  void set_window_focused(bool focused);

  // The window's interface (the tree's root) and any node's.
  QAccessibleInterface* root();
  QAccessibleInterface* node(a11y::NodeId id);

  QWindow& window() const { return *window_; }
  const a11y::TreeUpdate& tree() const { return tree_; }
  const a11y::Node* find(a11y::NodeId id) const;
  std::optional<a11y::NodeId> parent_of(a11y::NodeId id) const;
  bool window_focused() const { return window_focused_; }
  // Device-independent pixels per layout unit (the window node's transform).
  double scale() const;

  // The bridge of a window, if it has one.
  static AccessibilityBridge* of(const QObject* window);

 private:
  QPointer<QWindow> window_;
  a11y::TreeUpdate tree_;
  std::map<a11y::NodeId, a11y::NodeId> parents_;
  std::map<a11y::NodeId, QAccessible::Id> registered_;
  bool window_focused_ = false;
};

// Once per process (needs a QGuiApplication; later calls do nothing): the interface
// factory for windows with a bridge, and the activation observer (an active client
// sets `screen_reader_active` and calls `on_active`). The request queue's waker is
// set apart, with `a11y::requests().set_waker`.
void install_accessibility(std::function<void()> on_active);

}  // namespace tarvik::ui::qt
