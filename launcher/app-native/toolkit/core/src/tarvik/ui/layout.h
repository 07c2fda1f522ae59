#pragma once
// Lengths, layout limits, layout nodes and the read-only layout view handed to widgets.
#include <cstdint>
#include <string>
#include <vector>

#include "tarvik/ui/geometry.h"

namespace tarvik::ui {

// How much room an element asks for along one axis.
struct Length {
  enum class Kind : std::uint8_t { Fill, FillPortion, Shrink, Fixed };
  Kind kind = Kind::Shrink;
  float value = 0;  // the portion for FillPortion, the pixels for Fixed

  static constexpr Length fill() { return {Kind::Fill, 1}; }
  static constexpr Length portion(std::uint16_t p) { return {Kind::FillPortion, static_cast<float>(p)}; }
  static constexpr Length shrink() { return {Kind::Shrink, 0}; }
  static constexpr Length fixed(float px) { return {Kind::Fixed, px}; }

  // The share of the remaining room this length takes; 0 for shrink and fixed.
  std::uint16_t fill_factor() const {
    switch (kind) {
      case Kind::Fill: return 1;
      case Kind::FillPortion: return static_cast<std::uint16_t>(value);
      default: return 0;
    }
  }
  bool is_fill() const { return fill_factor() != 0; }
  friend bool operator==(const Length&, const Length&) = default;
};

// Implicit conversion from a pixel amount, as views write `.width(120)`.
inline Length px(float v) { return Length::fixed(v); }

struct Lengths {
  Length width;
  Length height;
  friend bool operator==(const Lengths&, const Lengths&) = default;
};

// The room a widget may take. `compressed` marks an axis on which fill lengths
// count as shrink, because the parent measures its content along it (a scrollable).
struct Limits {
  Size min{0, 0};
  Size max{kInfinity, kInfinity};
  bool compress_width = false;
  bool compress_height = false;

  static Limits exact(Size s) { return {s, s, false, false}; }
  static Limits up_to(Size s) { return {{0, 0}, s, false, false}; }

  Limits loose() const { return {{0, 0}, max, compress_width, compress_height}; }
  Limits width(Length w) const;
  Limits height(Length h) const;
  Limits max_width(float w) const;
  Limits max_height(float h) const;
  Limits min_width(float w) const;
  Limits min_height(float h) const;
  Limits shrink(const Padding& p) const;
  Limits compressed(bool width_axis, bool height_axis) const {
    return {min, max, width_axis, height_axis};
  }
  // The final size for the given lengths and the content's own (intrinsic) size.
  Size resolve(Length w, Length h, Size intrinsic) const;
  friend bool operator==(const Limits&, const Limits&) = default;
};

// The computed layout of one element: its size, its position relative to its
// parent, and the nodes of its children.
struct Node {
  Size size;
  Point position;
  std::vector<Node> children;

  Node() = default;
  explicit Node(Size s) : size(s) {}
  Node(Size s, std::vector<Node> c) : size(s), children(std::move(c)) {}

  Rectangle bounds() const { return Rectangle::from(position, size); }
  Node& move_to(Point p) {
    position = p;
    return *this;
  }
  Node& translate(Vector v) {
    position = position + v;
    return *this;
  }
  // Places this node inside `space` (whose origin is this node's current position).
  Node& align(Alignment horizontal, Alignment vertical, Size space);
};

// A node with the absolute offset of its parent: what widgets receive.
class Layout {
 public:
  Layout() = default;
  Layout(const Node* node, Vector offset) : node_(node), offset_(offset) {}
  explicit Layout(const Node& root) : node_(&root) {}

  Rectangle bounds() const {
    return {node_->position.x + offset_.x, node_->position.y + offset_.y, node_->size.width, node_->size.height};
  }
  Point position() const { return bounds().position(); }
  std::size_t child_count() const { return node_->children.size(); }
  Layout child(std::size_t i) const {
    return Layout(&node_->children[i], Vector{offset_.x + node_->position.x, offset_.y + node_->position.y});
  }
  const Node& node() const { return *node_; }
  bool valid() const { return node_ != nullptr; }
  // The same node seen shifted by v (a scrolled content).
  Layout shifted(Vector v) const { return Layout(node_, offset_ + v); }

 private:
  const Node* node_ = nullptr;
  Vector offset_{};
};

// One line per node, indented by depth: "x,y wxh" with absolute positions.
std::string dump_layout(const Node& root);

}  // namespace tarvik::ui
