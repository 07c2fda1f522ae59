#pragma once
// Interactive widgets: button, mouse area, and the responsive wrapper.
#include <functional>
#include <optional>

#include "tarvik/ui/widget.h"
#include "tarvik/ui/widgets/layout_widgets.h"
#include "tarvik/ui/wrapper.h"

namespace tarvik::ui {

enum class ButtonStatus : std::uint8_t { Active, Hovered, Pressed, Disabled };

struct ButtonStyle {
  std::optional<Background> background;
  Color text_color = Color::hex(0xececf1);
  Border border;
  Shadow shadow;
};

using ButtonStyleFn = std::function<ButtonStyle(const Theme&, ButtonStatus)>;

ButtonStyle default_button_style(const Theme& theme, ButtonStatus status);

struct ButtonState {
  bool pressed = false;
  std::optional<ButtonStatus> last_status;
};

// Publishes its message on a left release inside it after a left press inside it.
// A button without a message is disabled.
class Button final : public Widget {
 public:
  explicit Button(Element content);
  Button&& on_press(Message m) && { on_press_ = std::move(m); return std::move(*this); }
  Button&& on_press_maybe(std::optional<Message> m) && { on_press_ = std::move(m); return std::move(*this); }
  Button&& width(Length w) && { width_ = w; return std::move(*this); }
  Button&& height(Length h) && { height_ = h; return std::move(*this); }
  Button&& padding(Padding p) && { padding_ = p; return std::move(*this); }
  Button&& padding(float p) && { padding_ = Padding::all(p); return std::move(*this); }
  Button&& clip(bool c) && { clip_ = c; return std::move(*this); }
  Button&& style(ButtonStyleFn f) && { style_ = std::move(f); return std::move(*this); }

  Lengths size() const override { return {width_, height_}; }
  Node layout(Tree& tree, Renderer& renderer, const Limits& limits) override;
  Tag tag() const override { return Tag::of<ButtonState>(); }
  State state() const override { return State::make(ButtonState{}); }
  std::vector<Tree> children() const override;
  void diff(Tree& tree) override { tree.diff_children(std::span<Element>(&content_, 1)); }
  mouse::Interaction mouse_interaction(const Tree& tree, Layout layout, mouse::Cursor cursor,
                                       const Rectangle& viewport, Renderer& renderer) const override;
  std::unique_ptr<Overlay> overlay(Tree& tree, Layout layout, Renderer& renderer, Vector translation) override {
    return content_.widget().overlay(tree.children.at(0), layout.child(0), renderer, translation);
  }
  void operate(Tree& tree, Layout layout, Renderer& renderer, Operation& operation) override;
  void update(Tree& tree, const Event& event, Layout layout, mouse::Cursor cursor, Renderer& renderer,
              Clipboard& clipboard, Shell& shell, const Rectangle& viewport) override;
  void draw(const Tree& tree, Renderer& renderer, const Theme& theme, const Style& style, Layout layout,
            mouse::Cursor cursor, const Rectangle& viewport) const override;

  // The status the button shows for this state and pointer.
  ButtonStatus status(const ButtonState& state, Layout layout, mouse::Cursor cursor) const;

 private:
  Element content_;
  std::optional<Message> on_press_;
  Length width_;
  Length height_;
  Padding padding_{5, 10, 5, 10};
  bool clip_ = false;
  ButtonStyleFn style_;
};

inline Button button(Element content) { return Button(std::move(content)); }

struct MouseAreaState {
  bool hovered = false;
  bool left_pressed = false;
};

// Reports the pointer entering, leaving and pressing over its content, and sets the
// pointer shape over it.
class MouseArea final : public StatefulWrapper {
 public:
  explicit MouseArea(Element content) : StatefulWrapper(std::move(content)) {}
  MouseArea&& on_press(Message m) && { on_press_ = std::move(m); return std::move(*this); }
  MouseArea&& on_release(Message m) && { on_release_ = std::move(m); return std::move(*this); }
  MouseArea&& on_right_press(Message m) && { on_right_press_ = std::move(m); return std::move(*this); }
  MouseArea&& on_enter(Message m) && { on_enter_ = std::move(m); return std::move(*this); }
  MouseArea&& on_exit(Message m) && { on_exit_ = std::move(m); return std::move(*this); }
  MouseArea&& on_move(std::function<Message(Point)> f) && { on_move_ = std::move(f); return std::move(*this); }
  MouseArea&& interaction(mouse::Interaction i) && { interaction_ = i; return std::move(*this); }

  Tag tag() const override { return Tag::of<MouseAreaState>(); }
  State state() const override { return State::make(MouseAreaState{}); }
  mouse::Interaction mouse_interaction(const Tree& tree, Layout layout, mouse::Cursor cursor,
                                       const Rectangle& viewport, Renderer& renderer) const override;
  void update(Tree& tree, const Event& event, Layout layout, mouse::Cursor cursor, Renderer& renderer,
              Clipboard& clipboard, Shell& shell, const Rectangle& viewport) override;

 private:
  std::optional<Message> on_press_, on_release_, on_right_press_, on_enter_, on_exit_;
  std::function<Message(Point)> on_move_;
  std::optional<mouse::Interaction> interaction_;
};

inline MouseArea mouse_area(Element content) { return MouseArea(std::move(content)); }

// Builds its content at layout time from the size it receives.
class Responsive final : public Widget {
 public:
  explicit Responsive(std::function<Element(Size)> view) : view_(std::move(view)) {}
  Responsive&& width(Length w) && { width_ = w; return std::move(*this); }
  Responsive&& height(Length h) && { height_ = h; return std::move(*this); }

  Lengths size() const override { return {width_, height_}; }
  Node layout(Tree& tree, Renderer& renderer, const Limits& limits) override;
  std::vector<Tree> children() const override { return std::vector<Tree>(1); }
  void diff(Tree& tree) override {
    if (tree.children.size() != 1) tree.children.resize(1);
  }
  mouse::Interaction mouse_interaction(const Tree& tree, Layout layout, mouse::Cursor cursor,
                                       const Rectangle& viewport, Renderer& renderer) const override;
  std::unique_ptr<Overlay> overlay(Tree& tree, Layout layout, Renderer& renderer, Vector translation) override;
  void operate(Tree& tree, Layout layout, Renderer& renderer, Operation& operation) override;
  void update(Tree& tree, const Event& event, Layout layout, mouse::Cursor cursor, Renderer& renderer,
              Clipboard& clipboard, Shell& shell, const Rectangle& viewport) override;
  void draw(const Tree& tree, Renderer& renderer, const Theme& theme, const Style& style, Layout layout,
            mouse::Cursor cursor, const Rectangle& viewport) const override;

 private:
  std::function<Element(Size)> view_;
  Element content_;  // built by the last layout
  Length width_ = Length::fill();
  Length height_ = Length::fill();
};

inline Responsive responsive(std::function<Element(Size)> view) { return Responsive(std::move(view)); }

}  // namespace tarvik::ui
