#pragma once
// The widget interface with its twelve operations, the element that owns one widget,
// the clipboard interface and the overlay interface.
#include <concepts>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "tarvik/ui/event.h"
#include "tarvik/ui/layout.h"
#include "tarvik/ui/message.h"
#include "tarvik/ui/operation.h"
#include "tarvik/ui/renderer.h"
#include "tarvik/ui/shell.h"
#include "tarvik/ui/theme.h"
#include "tarvik/ui/tree.h"

namespace tarvik::ui {

class Clipboard {
 public:
  virtual ~Clipboard() = default;
  virtual std::optional<std::string> read() = 0;
  virtual void write(std::string text) = 0;
};

// For tests and for places without a system clipboard: keeps the text in memory.
class MemoryClipboard final : public Clipboard {
 public:
  std::optional<std::string> read() override { return text_; }
  void write(std::string text) override { text_ = std::move(text); }

 private:
  std::optional<std::string> text_;
};

// Content drawn above the whole window (menus, tooltips), offered by a widget.
class Overlay {
 public:
  virtual ~Overlay() = default;
  // Laid out against the whole window.
  virtual Node layout(Renderer& renderer, Size window) = 0;
  virtual void draw(Renderer& renderer, const Theme& theme, const Style& style, Layout layout,
                    mouse::Cursor cursor) = 0;
  virtual void update(const Event& /*event*/, Layout /*layout*/, mouse::Cursor /*cursor*/, Renderer& /*renderer*/,
                      Clipboard& /*clipboard*/, Shell& /*shell*/) {}
  virtual mouse::Interaction mouse_interaction(Layout /*layout*/, mouse::Cursor /*cursor*/,
                                               Renderer& /*renderer*/) {
    return mouse::Interaction::None;
  }
  virtual void operate(Layout /*layout*/, Renderer& /*renderer*/, Operation& /*operation*/) {}
  // Whether the pointer at `p` is over the overlay (the content beneath then sees a
  // levitating cursor).
  virtual bool is_over(Layout layout, Renderer& /*renderer*/, Point p) { return layout.bounds().contains(p); }
  // An overlay of its own, above it (a submenu), laid out against the window too.
  virtual std::unique_ptr<Overlay> overlay(Layout /*layout*/, Renderer& /*renderer*/) { return nullptr; }
  // Its stacking index among overlays: higher lies above.
  virtual float index() const { return 1.f; }
};

// Several overlays as one; the later ones lie above the earlier ones.
std::unique_ptr<Overlay> overlay_group(std::vector<std::unique_ptr<Overlay>> overlays);

class Widget {
 public:
  virtual ~Widget() = default;

  // 1. How much room the widget asks for.
  virtual Lengths size() const = 0;
  // 2. What it expects to take once laid out (a container of fill content fills).
  virtual Lengths size_hint() const { return size(); }
  // 3. Lays the widget (and its children) out within the limits.
  virtual Node layout(Tree& tree, Renderer& renderer, const Limits& limits) = 0;
  // 4, 5. The kind of state it keeps and the initial state.
  virtual Tag tag() const { return Tag::stateless(); }
  virtual State state() const { return {}; }
  // 6. Initial trees of its children.
  virtual std::vector<Tree> children() const { return {}; }
  // 7. Brings the kept tree in line with this widget's children.
  virtual void diff(Tree& tree) { tree.children.clear(); }
  // 8. The pointer shape over it.
  virtual mouse::Interaction mouse_interaction(const Tree& /*tree*/, Layout /*layout*/, mouse::Cursor /*cursor*/,
                                               const Rectangle& /*viewport*/, Renderer& /*renderer*/) const {
    return mouse::Interaction::None;
  }
  // 9. Content it wants drawn above the window.
  virtual std::unique_ptr<Overlay> overlay(Tree& /*tree*/, Layout /*layout*/, Renderer& /*renderer*/,
                                           Vector /*translation*/) {
    return nullptr;
  }
  // 10. Reports itself to an operation and lets it traverse its children.
  virtual void operate(Tree& /*tree*/, Layout /*layout*/, Renderer& /*renderer*/, Operation& /*operation*/) {}
  // 11. Reacts to an event.
  virtual void update(Tree& /*tree*/, const Event& /*event*/, Layout /*layout*/, mouse::Cursor /*cursor*/,
                      Renderer& /*renderer*/, Clipboard& /*clipboard*/, Shell& /*shell*/,
                      const Rectangle& /*viewport*/) {}
  // 12. Draws itself.
  virtual void draw(const Tree& tree, Renderer& renderer, const Theme& theme, const Style& style, Layout layout,
                    mouse::Cursor cursor, const Rectangle& viewport) const = 0;
};

// Owns one widget. Views return elements; containers own their children's elements.
class Element {
 public:
  Element() = default;
  template <class W>
    requires std::derived_from<std::decay_t<W>, Widget>
  Element(W&& widget)  // NOLINT: any widget is an element
      : widget_(std::make_unique<std::decay_t<W>>(std::forward<W>(widget))) {}
  explicit Element(std::unique_ptr<Widget> widget) : widget_(std::move(widget)) {}

  Widget& widget() { return *widget_; }
  const Widget& widget() const { return *widget_; }
  bool empty() const { return widget_ == nullptr; }

  // Turns the messages this element publishes into other messages (a page's
  // messages into the application's).
  Element map(std::function<Message(Message)> f) &&;

 private:
  std::unique_ptr<Widget> widget_;
};

// Helpers for widgets with a list of children.
std::vector<Tree> trees_of(const std::vector<Element>& children);
mouse::Interaction greatest_interaction(const std::vector<Element>& children, const Tree& tree, Layout layout,
                                        mouse::Cursor cursor, const Rectangle& viewport, Renderer& renderer);
std::unique_ptr<Overlay> gather_overlays(std::vector<Element>& children, Tree& tree, Layout layout,
                                         Renderer& renderer, Vector translation);

}  // namespace tarvik::ui
