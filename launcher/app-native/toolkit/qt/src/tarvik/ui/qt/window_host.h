#pragma once
// One native window: turns Qt's input into toolkit events, keeps the window's user
// interface, and paints what changed through the raster backend.
#include <QBackingStore>
#include <QTimer>
#include <QInputMethodEvent>
#include <QWindow>
#include <memory>
#include <optional>

#include "tarvik/ui/display_list.h"
#include "tarvik/ui/qt/accessibility_bridge.h"
#include "tarvik/ui/qt/gpu.h"
#include "tarvik/ui/qt/raster.h"
#include "tarvik/ui/task.h"
#include "tarvik/ui/user_interface.h"

namespace tarvik::ui::qt {

class Runtime;
class QtTextSystem;

class WindowHost final : public QWindow {
 public:
  WindowHost(Runtime& runtime, WindowId id, QtTextSystem& text, const WindowOp& settings);
  ~WindowHost() override;

  WindowId id() const { return id_; }
  UserInterface& ui() { return ui_; }
  DisplayList& renderer() { return current_; }
  float scale() const { return scale_; }
  Size logical_size() const;
  mouse::Cursor cursor() const;

  // Puts a new view in place (title, scale and theme already applied).
  void set_view(Element root, float scale, const Theme& theme, const std::string& title);
  void relayout();
  void request_redraw(const RedrawRequest& r, Clock& clock);
  // Records the frame and paints only what differs from the last one.
  void draw_frame();
  Screenshot capture();
  // The renderer chosen when the window was made (see gpu.h).
  RendererKind renderer_kind() const { return kind_; }
  AccessibilityBridge& accessibility() { return accessibility_; }
  // The bridge's window node. A plain QWindow has no accessibility root, so without this the
  // application's node lists no windows and clients never reach the tree.
  QAccessibleInterface* accessibleRoot() const override;
  void apply_interaction();

 protected:
  bool event(QEvent* e) override;
  void exposeEvent(QExposeEvent* e) override;
  void resizeEvent(QResizeEvent* e) override;
  void mouseMoveEvent(QMouseEvent* e) override;
  void mousePressEvent(QMouseEvent* e) override;
  void mouseReleaseEvent(QMouseEvent* e) override;
  void wheelEvent(QWheelEvent* e) override;
  void keyPressEvent(QKeyEvent* e) override;
  void keyReleaseEvent(QKeyEvent* e) override;
  void focusInEvent(QFocusEvent* e) override;
  void focusOutEvent(QFocusEvent* e) override;

 private:
  Point to_logical(QPointF p) const;
  void input_method(QInputMethodEvent* e);
  void input_method_query(QInputMethodQueryEvent* e);
  void track_modifiers(Qt::KeyboardModifiers m);

  Runtime& runtime_;
  WindowId id_;
  QBackingStore store_;
  DisplayList current_;
  DisplayList previous_;
  bool have_previous_ = false;
  float painted_scale_ = 0;
  Color painted_background_;
  RasterBackend backend_;
  RendererKind kind_ = RendererKind::Software;
  std::unique_ptr<GpuRenderer> gpu_;
  bool gpu_failed_ = false;
  AccessibilityBridge accessibility_;
  UserInterface ui_;
  Theme theme_;
  float scale_ = 1;
  Point pointer_{};
  bool pointer_inside_ = false;
  keyboard::Modifiers modifiers_;
  QTimer at_timer_;
  std::optional<Instant> at_;
};

// What a window's accessibility root (A11yRoot) needs of the window: delivery of tree
// updates to its bridge, and its dots per inch divided by 96.
A11yTreeBuilder::Deliver accessibility_delivery(WindowId window);
float accessibility_dpi_scale(WindowId window);
void request_redraw_of_all_windows();

}  // namespace tarvik::ui::qt
