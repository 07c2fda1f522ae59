#include "tarvik/ui/widgets/layout_widgets.h"

#include <cmath>

namespace tarvik::ui {

namespace {

// Shared walks over a list of children, stopping at the shortest of the three lists.
std::size_t common(const std::vector<Element>& c, const Tree& t, Layout l) {
  return std::min({c.size(), t.children.size(), l.child_count()});
}

void operate_children(std::vector<Element>& children, Tree& tree, Layout layout, Renderer& renderer,
                      Operation& operation) {
  operation.container(nullptr, layout.bounds());
  operation.traverse([&](Operation& op) {
    std::size_t n = common(children, tree, layout);
    for (std::size_t i = 0; i < n; ++i) children[i].widget().operate(tree.children[i], layout.child(i), renderer, op);
  });
}

void update_children(std::vector<Element>& children, Tree& tree, const Event& event, Layout layout,
                     mouse::Cursor cursor, Renderer& renderer, Clipboard& clipboard, Shell& shell,
                     const Rectangle& viewport) {
  std::size_t n = common(children, tree, layout);
  for (std::size_t i = 0; i < n; ++i) {
    children[i].widget().update(tree.children[i], event, layout.child(i), cursor, renderer, clipboard, shell,
                                viewport);
  }
}

void draw_children(const std::vector<Element>& children, const Tree& tree, Renderer& renderer, const Theme& theme,
                   const Style& style, Layout layout, mouse::Cursor cursor, const Rectangle& viewport) {
  std::size_t n = common(children, tree, layout);
  for (std::size_t i = 0; i < n; ++i) {
    Layout child = layout.child(i);
    if (!child.bounds().intersects(viewport)) continue;
    children[i].widget().draw(tree.children[i], renderer, theme, style, child, cursor, viewport);
  }
}

}  // namespace

// ---- Flex

Node Flex::layout(Tree& tree, Renderer& renderer, const Limits& limits) {
  return flex_layout(axis_, renderer, limits, width_, height_, padding_, spacing_, align_, children_, tree.children);
}

void Flex::operate(Tree& tree, Layout layout, Renderer& renderer, Operation& operation) {
  operate_children(children_, tree, layout, renderer, operation);
}

void Flex::update(Tree& tree, const Event& event, Layout layout, mouse::Cursor cursor, Renderer& renderer,
                  Clipboard& clipboard, Shell& shell, const Rectangle& viewport) {
  update_children(children_, tree, event, layout, cursor, renderer, clipboard, shell, viewport);
}

void Flex::draw(const Tree& tree, Renderer& renderer, const Theme& theme, const Style& style, Layout layout,
                mouse::Cursor cursor, const Rectangle& viewport) const {
  draw_children(children_, tree, renderer, theme, style, layout, cursor, viewport);
}

// ---- Wrap

Node Wrap::layout(Tree& tree, Renderer& renderer, const Limits& limits) {
  const Limits own = limits.width(width_);
  const float max_width = own.max.width;
  const std::size_t n = std::min(children_.size(), tree.children.size());
  std::vector<Node> nodes(n);
  float x = 0, y = 0, line_height = 0, widest = 0;
  std::size_t line_start = 0;

  auto finish_line = [&](std::size_t end) {
    for (std::size_t j = line_start; j < end; ++j) {
      nodes[j].align(Alignment::Start, align_, Size{0, line_height});
    }
  };

  for (std::size_t i = 0; i < n; ++i) {
    Limits child{{0, 0}, {max_width, kInfinity}, true, true};
    nodes[i] = children_[i].widget().layout(tree.children[i], renderer, child);
    const Size s = nodes[i].size;
    if (x > 0 && x + s.width > max_width) {
      finish_line(i);
      widest = std::max(widest, x - spacing_);
      y += line_height + line_spacing_;
      x = 0;
      line_height = 0;
      line_start = i;
    }
    nodes[i].move_to({x, y});
    x += s.width + spacing_;
    line_height = std::max(line_height, s.height);
  }
  finish_line(n);
  if (n > 0) widest = std::max(widest, x - spacing_);
  Size intrinsic{widest, n > 0 ? y + line_height : 0};
  return Node(own.resolve(width_, Length::shrink(), intrinsic), std::move(nodes));
}

void Wrap::operate(Tree& tree, Layout layout, Renderer& renderer, Operation& operation) {
  operate_children(children_, tree, layout, renderer, operation);
}

void Wrap::update(Tree& tree, const Event& event, Layout layout, mouse::Cursor cursor, Renderer& renderer,
                  Clipboard& clipboard, Shell& shell, const Rectangle& viewport) {
  update_children(children_, tree, event, layout, cursor, renderer, clipboard, shell, viewport);
}

void Wrap::draw(const Tree& tree, Renderer& renderer, const Theme& theme, const Style& style, Layout layout,
                mouse::Cursor cursor, const Rectangle& viewport) const {
  draw_children(children_, tree, renderer, theme, style, layout, cursor, viewport);
}

// ---- Container

void draw_box(Renderer& renderer, const Rectangle& bounds, const std::optional<Background>& background,
              const Border& border, const Shadow& shadow) {
  bool has_border = border.width > 0 && border.color.a > 0;
  bool has_shadow = shadow.color.a > 0;
  if (!background && !has_border && !has_shadow) return;
  Quad q{bounds, border, shadow};
  renderer.fill_quad(q, background.value_or(Background{Color::transparent()}));
}

Container::Container(Element content) : content_(std::move(content)) {
  Lengths hint = content_.widget().size_hint();
  width_ = hint.width.is_fill() ? Length::fill() : Length::shrink();
  height_ = hint.height.is_fill() ? Length::fill() : Length::shrink();
}

std::vector<Tree> Container::children() const {
  std::vector<Tree> out;
  out.emplace_back(content_);
  return out;
}

void Container::diff(Tree& tree) { tree.diff_children(std::span<Element>(&content_, 1)); }

Node Container::layout(Tree& tree, Renderer& renderer, const Limits& limits) {
  const Limits own = limits.loose().max_width(max_width_).max_height(max_height_).width(width_).height(height_);
  Limits inner = own.shrink(padding_).loose();
  Node child = content_.widget().layout(tree.children.at(0), renderer, inner);
  Size intrinsic = child.size.expand(padding_.horizontal(), padding_.vertical());
  Size size = own.resolve(width_, height_, intrinsic);
  Size room{std::max(0.f, size.width - padding_.horizontal()), std::max(0.f, size.height - padding_.vertical())};
  child.move_to({padding_.left, padding_.top}).align(align_x_, align_y_, room);
  std::vector<Node> kids;
  kids.push_back(std::move(child));
  return Node(size, std::move(kids));
}

mouse::Interaction Container::mouse_interaction(const Tree& tree, Layout layout, mouse::Cursor cursor,
                                                const Rectangle& viewport, Renderer& renderer) const {
  return content_.widget().mouse_interaction(tree.children.at(0), layout.child(0), cursor, viewport, renderer);
}

std::unique_ptr<Overlay> Container::overlay(Tree& tree, Layout layout, Renderer& renderer, Vector translation) {
  return content_.widget().overlay(tree.children.at(0), layout.child(0), renderer, translation);
}

void Container::operate(Tree& tree, Layout layout, Renderer& renderer, Operation& operation) {
  operation.container(id_ ? &*id_ : nullptr, layout.bounds());
  operation.traverse([&](Operation& op) {
    content_.widget().operate(tree.children.at(0), layout.child(0), renderer, op);
  });
}

void Container::update(Tree& tree, const Event& event, Layout layout, mouse::Cursor cursor, Renderer& renderer,
                       Clipboard& clipboard, Shell& shell, const Rectangle& viewport) {
  content_.widget().update(tree.children.at(0), event, layout.child(0), cursor, renderer, clipboard, shell, viewport);
}

void Container::draw(const Tree& tree, Renderer& renderer, const Theme& theme, const Style& style, Layout layout,
                     mouse::Cursor cursor, const Rectangle& viewport) const {
  const Rectangle bounds = layout.bounds();
  Style inner = style;
  if (style_) {
    ContainerStyle s = style_(theme);
    draw_box(renderer, bounds, s.background, s.border, s.shadow);
    if (s.text_color) inner.text_color = *s.text_color;
  }
  if (clip_) {
    Rectangle visible = bounds.intersection(viewport);
    if (visible.empty()) return;
    renderer.with_layer(bounds, [&] {
      content_.widget().draw(tree.children.at(0), renderer, theme, inner, layout.child(0), cursor, visible);
    });
  } else {
    content_.widget().draw(tree.children.at(0), renderer, theme, inner, layout.child(0), cursor, viewport);
  }
}

// ---- Stack

Lengths Stack::size() const {
  Lengths base = layers_.empty() ? Lengths{Length::shrink(), Length::shrink()} : layers_[0].widget().size_hint();
  return {width_.value_or(base.width), height_.value_or(base.height)};
}

Node Stack::layout(Tree& tree, Renderer& renderer, const Limits& limits) {
  const Lengths sz = size();
  const Limits own = limits.width(sz.width).height(sz.height);
  const std::size_t n = std::min(layers_.size(), tree.children.size());
  if (n == 0) return Node(own.resolve(sz.width, sz.height, Size{0, 0}));
  std::vector<Node> nodes;
  nodes.reserve(n);
  nodes.push_back(layers_[0].widget().layout(tree.children[0], renderer, own));
  const Size size = own.resolve(sz.width, sz.height, nodes[0].size);
  const Limits rest = Limits::up_to(size);
  for (std::size_t i = 1; i < n; ++i) nodes.push_back(layers_[i].widget().layout(tree.children[i], renderer, rest));
  return Node(size, std::move(nodes));
}

mouse::Interaction Stack::mouse_interaction(const Tree& tree, Layout layout, mouse::Cursor cursor,
                                            const Rectangle& viewport, Renderer& renderer) const {
  std::size_t n = common(layers_, tree, layout);
  for (std::size_t i = n; i-- > 0;) {
    auto it = layers_[i].widget().mouse_interaction(tree.children[i], layout.child(i), cursor, viewport, renderer);
    if (it != mouse::Interaction::None) return it;
  }
  return mouse::Interaction::None;
}

void Stack::operate(Tree& tree, Layout layout, Renderer& renderer, Operation& operation) {
  operate_children(layers_, tree, layout, renderer, operation);
}

void Stack::update(Tree& tree, const Event& event, Layout layout, mouse::Cursor cursor, Renderer& renderer,
                   Clipboard& clipboard, Shell& shell, const Rectangle& viewport) {
  // The top layer sees the event first; once a layer captures it, the layers below
  // do not see it.
  std::size_t n = common(layers_, tree, layout);
  for (std::size_t i = n; i-- > 0;) {
    layers_[i].widget().update(tree.children[i], event, layout.child(i), cursor, renderer, clipboard, shell,
                               viewport);
    if (shell.is_event_captured()) return;
  }
}

void Stack::draw(const Tree& tree, Renderer& renderer, const Theme& theme, const Style& style, Layout layout,
                 mouse::Cursor cursor, const Rectangle& viewport) const {
  draw_children(layers_, tree, renderer, theme, style, layout, cursor, viewport);
}

// ---- Rule

void Rule::draw(const Tree&, Renderer& renderer, const Theme& theme, const Style&, Layout layout, mouse::Cursor,
                const Rectangle&) const {
  Color c = color_ ? color_(theme) : theme.palette.text.scale_alpha(0.12f);
  renderer.fill_quad(Quad{layout.bounds(), {}, {}}, Background{c});
}

}  // namespace tarvik::ui
