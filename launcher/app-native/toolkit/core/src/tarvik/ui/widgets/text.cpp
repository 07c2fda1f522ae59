#include "tarvik/ui/widgets/text.h"

namespace tarvik::ui {

Tag Text::tag() const { return Tag::of<TextState>(); }
State Text::state() const { return State::make(TextState{}); }

Node Text::layout(Tree& tree, Renderer& renderer, const Limits& limits) {
  const Limits own = limits.width(width_).height(height_);
  TextSystem& ts = renderer.text_system();
  TextSpec spec;
  spec.content = content_;
  spec.font = font_.value_or(ts.default_font());
  spec.size = size_.value_or(ts.default_size());
  spec.line_height = line_height_;
  spec.bounds = own.max;
  spec.align_x = align_x_;
  spec.wrapping = wrapping_;
  auto paragraph = ts.layout(spec);
  Size size = own.resolve(width_, height_, paragraph->min_bounds());
  tree.state_as<TextState>().paragraph = std::move(paragraph);
  return Node(size);
}

void Text::operate(Tree&, Layout layout, Renderer&, Operation& operation) {
  operation.text(nullptr, layout.bounds(), content_);
}

void Text::draw(const Tree& tree, Renderer& renderer, const Theme& theme, const Style& style, Layout layout,
                mouse::Cursor, const Rectangle& viewport) const {
  const auto& p = tree.state_as<TextState>().paragraph;
  if (!p) return;
  const Rectangle b = layout.bounds();
  const Size m = p->min_bounds();
  auto offset = [](Alignment a, float room, float own) {
    if (a == Alignment::Center) return (room - own) / 2.f;
    if (a == Alignment::End) return room - own;
    return 0.f;
  };
  Point pos{b.x + offset(align_x_, b.width, m.width), b.y + offset(align_y_, b.height, m.height)};
  Color c = color_ ? *color_ : (style_ ? style_(theme) : style.text_color);
  renderer.fill_paragraph(p, pos, c, b.intersection(viewport));
}

}  // namespace tarvik::ui
