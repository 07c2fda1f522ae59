#pragma once
// Layout widgets: row, column, wrapping row, container, stack, space and rule.
#include <functional>
#include <optional>
#include <vector>

#include "tarvik/ui/flex.h"
#include "tarvik/ui/widget.h"

namespace tarvik::ui {

template <class... E>
std::vector<Element> elements(E&&... items) {
  std::vector<Element> v;
  v.reserve(sizeof...(items));
  (v.emplace_back(std::forward<E>(items)), ...);
  return v;
}

// Children side by side (row) or one above the other (column).
class Flex : public Widget {
 public:
  Flex(Axis axis, std::vector<Element> children) : axis_(axis), children_(std::move(children)) {}

  Lengths size() const override { return {width_, height_}; }
  Node layout(Tree& tree, Renderer& renderer, const Limits& limits) override;
  std::vector<Tree> children() const override { return trees_of(children_); }
  void diff(Tree& tree) override { tree.diff_children(std::span<Element>(children_)); }
  mouse::Interaction mouse_interaction(const Tree& tree, Layout layout, mouse::Cursor cursor,
                                       const Rectangle& viewport, Renderer& renderer) const override {
    return greatest_interaction(children_, tree, layout, cursor, viewport, renderer);
  }
  std::unique_ptr<Overlay> overlay(Tree& tree, Layout layout, Renderer& renderer, Vector translation) override {
    return gather_overlays(children_, tree, layout, renderer, translation);
  }
  void operate(Tree& tree, Layout layout, Renderer& renderer, Operation& operation) override;
  void update(Tree& tree, const Event& event, Layout layout, mouse::Cursor cursor, Renderer& renderer,
              Clipboard& clipboard, Shell& shell, const Rectangle& viewport) override;
  void draw(const Tree& tree, Renderer& renderer, const Theme& theme, const Style& style, Layout layout,
            mouse::Cursor cursor, const Rectangle& viewport) const override;

  void push(Element e) { children_.push_back(std::move(e)); }

 protected:
  Axis axis_;
  std::vector<Element> children_;
  Length width_ = Length::shrink();
  Length height_ = Length::shrink();
  Padding padding_;
  float spacing_ = 0;
  Alignment align_ = Alignment::Start;
};

template <class Self>
class FlexBuilder : public Flex {
 public:
  using Flex::Flex;
  Self&& spacing(float s) && { spacing_ = s; return self(); }
  Self&& padding(Padding p) && { padding_ = p; return self(); }
  Self&& padding(float p) && { padding_ = Padding::all(p); return self(); }
  Self&& width(Length w) && { width_ = w; return self(); }
  Self&& height(Length h) && { height_ = h; return self(); }
  Self&& align_items(Alignment a) && { align_ = a; return self(); }
  Self&& push(Element e) && { children_.push_back(std::move(e)); return self(); }

 private:
  Self&& self() { return static_cast<Self&&>(*this); }
};

class Row final : public FlexBuilder<Row> {
 public:
  explicit Row(std::vector<Element> children = {}) : FlexBuilder(Axis::Horizontal, std::move(children)) {}
};

class Column final : public FlexBuilder<Column> {
 public:
  explicit Column(std::vector<Element> children = {}) : FlexBuilder(Axis::Vertical, std::move(children)) {}
};

template <class... E>
Row row(E&&... items) { return Row(elements(std::forward<E>(items)...)); }
template <class... E>
Column column(E&&... items) { return Column(elements(std::forward<E>(items)...)); }

// A row that moves its children onto further lines when they do not fit.
class Wrap final : public Widget {
 public:
  explicit Wrap(std::vector<Element> children) : children_(std::move(children)) {}
  Wrap&& spacing(float s) && { spacing_ = s; if (!line_spacing_set_) line_spacing_ = s; return std::move(*this); }
  Wrap&& line_spacing(float s) && { line_spacing_ = s; line_spacing_set_ = true; return std::move(*this); }
  Wrap&& width(Length w) && { width_ = w; return std::move(*this); }
  Wrap&& align_items(Alignment a) && { align_ = a; return std::move(*this); }

  Lengths size() const override { return {width_, Length::shrink()}; }
  Node layout(Tree& tree, Renderer& renderer, const Limits& limits) override;
  std::vector<Tree> children() const override { return trees_of(children_); }
  void diff(Tree& tree) override { tree.diff_children(std::span<Element>(children_)); }
  mouse::Interaction mouse_interaction(const Tree& tree, Layout layout, mouse::Cursor cursor,
                                       const Rectangle& viewport, Renderer& renderer) const override {
    return greatest_interaction(children_, tree, layout, cursor, viewport, renderer);
  }
  std::unique_ptr<Overlay> overlay(Tree& tree, Layout layout, Renderer& renderer, Vector translation) override {
    return gather_overlays(children_, tree, layout, renderer, translation);
  }
  void operate(Tree& tree, Layout layout, Renderer& renderer, Operation& operation) override;
  void update(Tree& tree, const Event& event, Layout layout, mouse::Cursor cursor, Renderer& renderer,
              Clipboard& clipboard, Shell& shell, const Rectangle& viewport) override;
  void draw(const Tree& tree, Renderer& renderer, const Theme& theme, const Style& style, Layout layout,
            mouse::Cursor cursor, const Rectangle& viewport) const override;

 private:
  std::vector<Element> children_;
  float spacing_ = 0;
  float line_spacing_ = 0;
  bool line_spacing_set_ = false;
  Length width_ = Length::fill();
  Alignment align_ = Alignment::Start;
};

template <class... E>
Wrap wrap(E&&... items) { return Wrap(elements(std::forward<E>(items)...)); }

struct ContainerStyle {
  std::optional<Color> text_color;
  std::optional<Background> background;
  Border border;
  Shadow shadow;
};

using ContainerStyleFn = std::function<ContainerStyle(const Theme&)>;

// Draws the background, border and shadow of a box.
void draw_box(Renderer& renderer, const Rectangle& bounds, const std::optional<Background>& background,
              const Border& border, const Shadow& shadow);

// One child with padding, alignment, an optional maximum size, clipping, an id and a style.
class Container final : public Widget {
 public:
  explicit Container(Element content);
  Container&& padding(Padding p) && { padding_ = p; return std::move(*this); }
  Container&& padding(float p) && { padding_ = Padding::all(p); return std::move(*this); }
  Container&& width(Length w) && { width_ = w; return std::move(*this); }
  Container&& height(Length h) && { height_ = h; return std::move(*this); }
  Container&& max_width(float w) && { max_width_ = w; return std::move(*this); }
  Container&& max_height(float h) && { max_height_ = h; return std::move(*this); }
  Container&& align_x(Alignment a) && { align_x_ = a; return std::move(*this); }
  Container&& align_y(Alignment a) && { align_y_ = a; return std::move(*this); }
  Container&& center() && { align_x_ = align_y_ = Alignment::Center; return std::move(*this); }
  Container&& clip(bool c) && { clip_ = c; return std::move(*this); }
  Container&& id(Id i) && { id_ = std::move(i); return std::move(*this); }
  Container&& style(ContainerStyleFn f) && { style_ = std::move(f); return std::move(*this); }

  Lengths size() const override { return {width_, height_}; }
  Node layout(Tree& tree, Renderer& renderer, const Limits& limits) override;
  std::vector<Tree> children() const override;
  void diff(Tree& tree) override;
  mouse::Interaction mouse_interaction(const Tree& tree, Layout layout, mouse::Cursor cursor,
                                       const Rectangle& viewport, Renderer& renderer) const override;
  std::unique_ptr<Overlay> overlay(Tree& tree, Layout layout, Renderer& renderer, Vector translation) override;
  void operate(Tree& tree, Layout layout, Renderer& renderer, Operation& operation) override;
  void update(Tree& tree, const Event& event, Layout layout, mouse::Cursor cursor, Renderer& renderer,
              Clipboard& clipboard, Shell& shell, const Rectangle& viewport) override;
  void draw(const Tree& tree, Renderer& renderer, const Theme& theme, const Style& style, Layout layout,
            mouse::Cursor cursor, const Rectangle& viewport) const override;

 private:
  Element content_;
  Padding padding_;
  Length width_;
  Length height_;
  float max_width_ = kInfinity;
  float max_height_ = kInfinity;
  Alignment align_x_ = Alignment::Start;
  Alignment align_y_ = Alignment::Start;
  bool clip_ = false;
  std::optional<Id> id_;
  ContainerStyleFn style_;
};

inline Container container(Element content) { return Container(std::move(content)); }

// Layers drawn on top of each other; the first one sets the size.
class Stack final : public Widget {
 public:
  explicit Stack(std::vector<Element> layers) : layers_(std::move(layers)) {}
  Stack&& width(Length w) && { width_ = w; return std::move(*this); }
  Stack&& height(Length h) && { height_ = h; return std::move(*this); }

  Lengths size() const override;
  Node layout(Tree& tree, Renderer& renderer, const Limits& limits) override;
  std::vector<Tree> children() const override { return trees_of(layers_); }
  void diff(Tree& tree) override { tree.diff_children(std::span<Element>(layers_)); }
  mouse::Interaction mouse_interaction(const Tree& tree, Layout layout, mouse::Cursor cursor,
                                       const Rectangle& viewport, Renderer& renderer) const override;
  std::unique_ptr<Overlay> overlay(Tree& tree, Layout layout, Renderer& renderer, Vector translation) override {
    return gather_overlays(layers_, tree, layout, renderer, translation);
  }
  void operate(Tree& tree, Layout layout, Renderer& renderer, Operation& operation) override;
  void update(Tree& tree, const Event& event, Layout layout, mouse::Cursor cursor, Renderer& renderer,
              Clipboard& clipboard, Shell& shell, const Rectangle& viewport) override;
  void draw(const Tree& tree, Renderer& renderer, const Theme& theme, const Style& style, Layout layout,
            mouse::Cursor cursor, const Rectangle& viewport) const override;

 private:
  std::vector<Element> layers_;
  std::optional<Length> width_;
  std::optional<Length> height_;
};

template <class... E>
Stack stack(E&&... items) { return Stack(elements(std::forward<E>(items)...)); }

// Empty room.
class Space final : public Widget {
 public:
  Space(Length w, Length h) : width_(w), height_(h) {}
  static Space with_width(Length w) { return Space(w, Length::shrink()); }
  static Space with_height(Length h) { return Space(Length::shrink(), h); }
  Lengths size() const override { return {width_, height_}; }
  Node layout(Tree&, Renderer&, const Limits& limits) override {
    return Node(limits.width(width_).height(height_).resolve(width_, height_, Size{0, 0}));
  }
  void draw(const Tree&, Renderer&, const Theme&, const Style&, Layout, mouse::Cursor,
            const Rectangle&) const override {}

 private:
  Length width_;
  Length height_;
};

// A thin line across its parent: horizontal (full width, `thickness` high) or vertical.
class Rule final : public Widget {
 public:
  static Rule horizontal(float thickness) { return Rule(true, thickness); }
  static Rule vertical(float thickness) { return Rule(false, thickness); }
  Rule&& color(std::function<Color(const Theme&)> f) && { color_ = std::move(f); return std::move(*this); }

  Lengths size() const override {
    return horizontal_ ? Lengths{Length::fill(), Length::fixed(thickness_)}
                       : Lengths{Length::fixed(thickness_), Length::fill()};
  }
  Node layout(Tree&, Renderer&, const Limits& limits) override {
    Lengths s = size();
    return Node(limits.width(s.width).height(s.height).resolve(s.width, s.height, Size{0, 0}));
  }
  void draw(const Tree& tree, Renderer& renderer, const Theme& theme, const Style& style, Layout layout,
            mouse::Cursor cursor, const Rectangle& viewport) const override;

 private:
  Rule(bool horizontal, float thickness) : horizontal_(horizontal), thickness_(thickness) {}
  bool horizontal_;
  float thickness_;
  std::function<Color(const Theme&)> color_;
};

}  // namespace tarvik::ui
