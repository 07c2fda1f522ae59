#pragma once
// A scroll area: shows part of its content and moves it with the wheel, the
// scroller and operations (scroll to, snap to).
#include <functional>
#include <optional>

#include "tarvik/ui/widget.h"

namespace tarvik::ui {

enum class ScrollDirection : std::uint8_t { Vertical, Horizontal, Both };

struct Scrollbar {
  float width = 10;           // the rail
  float scroller_width = 10;  // the thumb
  float margin = 0;
  friend bool operator==(const Scrollbar&, const Scrollbar&) = default;
};

// The visible part of a scrollable's content, as reported to views.
struct ScrollViewport {
  AbsoluteOffset absolute;
  RelativeOffset relative;
  Rectangle bounds;
  Rectangle content_bounds;
};

struct ScrollbarStyle {
  Color rail = Color::transparent();
  Color scroller = Color::white().scale_alpha(0.25f);
  Color scroller_active = Color::white().scale_alpha(0.4f);
  float radius = 4;
};

// Pixels a wheel line scrolls by.
inline constexpr float kScrollLinePixels = 60.f;

// Offsets are kept relative or absolute, as they were set: a relative offset
// (snap to the end) stays at the end when the content grows.
class ScrollableState final : public ScrollableControl {
 public:
  struct Offset {
    bool relative = false;
    float value = 0;
    float absolute(float viewport, float content) const;
  };

  void snap_to(RelativeOffset offset) override;
  void scroll_to(AbsoluteOffset offset) override;
  void scroll_by(AbsoluteOffset delta, const Rectangle& bounds, const Rectangle& content_bounds) override;

  Vector translation(const Rectangle& bounds, Size content) const;

  Offset x;
  Offset y;
  std::optional<float> grabbed_y;  // pointer distance from the scroller's top while dragging
  std::optional<float> grabbed_x;
  keyboard::Modifiers modifiers;
};

class Scrollable final : public Widget {
 public:
  explicit Scrollable(Element content) : content_(std::move(content)) {}
  Scrollable&& direction(ScrollDirection d) && { direction_ = d; return std::move(*this); }
  Scrollable&& id(Id i) && { id_ = std::move(i); return std::move(*this); }
  Scrollable&& width(Length w) && { width_ = w; return std::move(*this); }
  Scrollable&& height(Length h) && { height_ = h; return std::move(*this); }
  Scrollable&& vertical_bar(Scrollbar b) && { vbar_ = b; return std::move(*this); }
  Scrollable&& horizontal_bar(Scrollbar b) && { hbar_ = b; return std::move(*this); }
  // Gives the bars their own room beside the content, `spacing` away from it: the
  // content is laid out narrower (vertical bar) or lower (horizontal bar) by the bar's
  // width, margins and the spacing. Without it the bars are drawn over the content.
  Scrollable&& bars_beside(float spacing) && { beside_ = spacing; return std::move(*this); }
  Scrollable&& on_scroll(std::function<Message(const ScrollViewport&)> f) && {
    on_scroll_ = std::move(f);
    return std::move(*this);
  }
  Scrollable&& style(std::function<ScrollbarStyle(const Theme&)> f) && { style_ = std::move(f); return std::move(*this); }

  Lengths size() const override { return {width_, height_}; }
  Node layout(Tree& tree, Renderer& renderer, const Limits& limits) override;
  Tag tag() const override { return Tag::of<ScrollableState>(); }
  State state() const override { return State::make(ScrollableState{}); }
  std::vector<Tree> children() const override;
  void diff(Tree& tree) override { tree.diff_children(std::span<Element>(&content_, 1)); }
  mouse::Interaction mouse_interaction(const Tree& tree, Layout layout, mouse::Cursor cursor,
                                       const Rectangle& viewport, Renderer& renderer) const override;
  std::unique_ptr<Overlay> overlay(Tree& tree, Layout layout, Renderer& renderer, Vector translation) override;
  void operate(Tree& tree, Layout layout, Renderer& renderer, Operation& operation) override;
  void update(Tree& tree, const Event& event, Layout layout, mouse::Cursor cursor, Renderer& renderer,
              Clipboard& clipboard, Shell& shell, const Rectangle& viewport) override;
  void draw(const Tree& tree, Renderer& renderer, const Theme& theme, const Style& style, Layout layout,
            mouse::Cursor cursor, const Rectangle& viewport) const override;

 private:
  struct Bars {
    std::optional<Rectangle> v_rail, v_scroller, h_rail, h_scroller;
  };
  Bars bars(const ScrollableState& state, const Rectangle& bounds, Size content) const;
  bool vertical() const { return direction_ != ScrollDirection::Horizontal; }
  bool horizontal() const { return direction_ != ScrollDirection::Vertical; }
  void notify(const ScrollableState& state, const Rectangle& bounds, Size content, Shell& shell) const;
  // Room a bar laid out beside the content takes across it (0 for a bar drawn over it).
  float v_room() const;
  float h_room() const;
  // What is scrolled over: the content with the room of the bars beside it.
  Size extent(Layout layout) const;

  Element content_;
  ScrollDirection direction_ = ScrollDirection::Vertical;
  std::optional<Id> id_;
  Length width_ = Length::fill();
  Length height_ = Length::fill();
  Scrollbar vbar_;
  Scrollbar hbar_;
  std::optional<float> beside_;
  std::function<Message(const ScrollViewport&)> on_scroll_;
  std::function<ScrollbarStyle(const Theme&)> style_;
};

inline Scrollable scrollable(Element content) { return Scrollable(std::move(content)); }

}  // namespace tarvik::ui
