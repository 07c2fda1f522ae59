#pragma once
// A widget that wraps exactly one content element and forwards every operation to
// it with the same tree and layout. Wrappers override only what they change.
#include "tarvik/ui/widget.h"

namespace tarvik::ui {

class Wrapper : public Widget {
 public:
  explicit Wrapper(Element content) : content_(std::move(content)) {}

  Lengths size() const override { return content_.widget().size(); }
  Lengths size_hint() const override { return content_.widget().size_hint(); }
  Node layout(Tree& tree, Renderer& renderer, const Limits& limits) override {
    return content_.widget().layout(tree, renderer, limits);
  }
  Tag tag() const override { return content_.widget().tag(); }
  State state() const override { return content_.widget().state(); }
  std::vector<Tree> children() const override { return content_.widget().children(); }
  void diff(Tree& tree) override { content_.widget().diff(tree); }
  mouse::Interaction mouse_interaction(const Tree& tree, Layout layout, mouse::Cursor cursor,
                                       const Rectangle& viewport, Renderer& renderer) const override {
    return content_.widget().mouse_interaction(tree, layout, cursor, viewport, renderer);
  }
  std::unique_ptr<Overlay> overlay(Tree& tree, Layout layout, Renderer& renderer, Vector translation) override {
    return content_.widget().overlay(tree, layout, renderer, translation);
  }
  void operate(Tree& tree, Layout layout, Renderer& renderer, Operation& operation) override {
    content_.widget().operate(tree, layout, renderer, operation);
  }
  void update(Tree& tree, const Event& event, Layout layout, mouse::Cursor cursor, Renderer& renderer,
              Clipboard& clipboard, Shell& shell, const Rectangle& viewport) override {
    content_.widget().update(tree, event, layout, cursor, renderer, clipboard, shell, viewport);
  }
  void draw(const Tree& tree, Renderer& renderer, const Theme& theme, const Style& style, Layout layout,
            mouse::Cursor cursor, const Rectangle& viewport) const override {
    content_.widget().draw(tree, renderer, theme, style, layout, cursor, viewport);
  }

 protected:
  Element& content() { return content_; }
  const Element& content() const { return content_; }

 private:
  Element content_;
};

// A wrapper that keeps state of its own: its tree has the content's tree as its
// only child. Subclasses give `tag()` and `state()`.
class StatefulWrapper : public Wrapper {
 public:
  using Wrapper::Wrapper;
  std::vector<Tree> children() const override;
  void diff(Tree& tree) override;
  Node layout(Tree& tree, Renderer& renderer, const Limits& limits) override;
  mouse::Interaction mouse_interaction(const Tree& tree, Layout layout, mouse::Cursor cursor,
                                       const Rectangle& viewport, Renderer& renderer) const override;
  std::unique_ptr<Overlay> overlay(Tree& tree, Layout layout, Renderer& renderer, Vector translation) override;
  void operate(Tree& tree, Layout layout, Renderer& renderer, Operation& operation) override;
  void update(Tree& tree, const Event& event, Layout layout, mouse::Cursor cursor, Renderer& renderer,
              Clipboard& clipboard, Shell& shell, const Rectangle& viewport) override;
  void draw(const Tree& tree, Renderer& renderer, const Theme& theme, const Style& style, Layout layout,
            mouse::Cursor cursor, const Rectangle& viewport) const override;
};

}  // namespace tarvik::ui
