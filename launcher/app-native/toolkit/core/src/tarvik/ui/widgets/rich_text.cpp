#include "tarvik/ui/widgets/rich_text.h"

#include <algorithm>

namespace tarvik::ui {

std::string RichText::plain_text() const {
  std::string out;
  for (const auto& s : spans_) out += s.text;
  return out;
}

namespace {
// Splits a span's text into words that keep their trailing spaces; a new line is a
// piece of its own ("\n").
std::vector<std::string> pieces_of(const std::string& text) {
  std::vector<std::string> out;
  std::string cur;
  bool in_space = false;
  for (char c : text) {
    if (c == '\n') {
      if (!cur.empty()) out.push_back(cur);
      out.emplace_back("\n");
      cur.clear();
      in_space = false;
      continue;
    }
    const bool space = c == ' ' || c == '\t';
    if (!space && in_space) {
      out.push_back(cur);
      cur.clear();
    }
    cur.push_back(space ? ' ' : c);
    in_space = space;
  }
  if (!cur.empty()) out.push_back(cur);
  return out;
}
}  // namespace

Node RichText::layout(Tree& tree, Renderer& renderer, const Limits& limits) {
  auto& state = tree.state_as<RichTextState>();
  state.fragments.clear();
  TextSystem& ts = renderer.text_system();
  const Limits own = limits.width(width_);
  const float max_w = wrap_ ? own.max.width : kInfinity;
  const Font base = font_.value_or(ts.default_font());
  const float base_size = size_.value_or(ts.default_size());

  float x = 0, y = 0, line_h = base_size * line_height_, widest = 0;
  std::size_t line_start = 0;
  auto end_line = [&] {
    // Bottom-align the pieces of a line on its tallest one.
    for (std::size_t i = line_start; i < state.fragments.size(); ++i) {
      auto& b = state.fragments[i].bounds;
      b.y = y + (line_h - b.height);
    }
    widest = std::max(widest, x);
    y += line_h;
    x = 0;
    line_h = base_size * line_height_;
    line_start = state.fragments.size();
  };
  for (std::size_t si = 0; si < spans_.size(); ++si) {
    const Span& span = spans_[si];
    Font f = span.font.value_or(span.code && style_.code_font ? *style_.code_font : base);
    if (span.strong) f.weight = std::max<std::uint16_t>(f.weight, 600);
    if (span.emphasis) f.italic = true;
    const float size = span.size.value_or(base_size);
    const float pad = span.code ? style_.code_padding.horizontal() : 0;
    for (const std::string& piece : pieces_of(span.text)) {
      if (piece == "\n") {
        end_line();
        continue;
      }
      TextSpec spec;
      spec.content = piece;
      spec.font = f;
      spec.size = size;
      spec.line_height = line_height_;
      spec.wrapping = Wrapping::None;
      auto para = ts.layout(spec);
      Size m = para->min_bounds();
      const float w = m.width + pad;
      if (x > 0 && x + w > max_w) end_line();
      line_h = std::max(line_h, m.height);
      state.fragments.push_back(RichFragment{si, Rectangle{x, y, w, m.height}, std::move(para)});
      x += w;
    }
  }
  if (x > 0 || state.fragments.size() > line_start) end_line();
  if (spans_.empty()) y = 0;
  return Node(own.resolve(width_, Length::shrink(), Size{widest, y}));
}

std::optional<std::size_t> RichText::link_at(const RichTextState& state, Layout layout, mouse::Cursor cursor) const {
  auto p = cursor.position_in(layout.bounds());
  if (!p) return std::nullopt;
  for (const auto& f : state.fragments) {
    if (f.span < spans_.size() && spans_[f.span].link && f.bounds.contains(*p)) return f.span;
  }
  return std::nullopt;
}

mouse::Interaction RichText::mouse_interaction(const Tree& tree, Layout layout, mouse::Cursor cursor,
                                               const Rectangle&, Renderer&) const {
  if (on_link_ && link_at(tree.state_as<RichTextState>(), layout, cursor)) return mouse::Interaction::Pointer;
  return mouse::Interaction::None;
}

void RichText::operate(Tree&, Layout layout, Renderer&, Operation& operation) {
  operation.text(nullptr, layout.bounds(), plain_text());
}

void RichText::update(Tree& tree, const Event& event, Layout layout, mouse::Cursor cursor, Renderer&, Clipboard&,
                      Shell& shell, const Rectangle&) {
  if (!on_link_) return;
  auto& state = tree.state_as<RichTextState>();
  if (const auto* press = event.as<mouse::ButtonPressed>(); press && press->button == mouse::Button::Left) {
    state.pressed_span = link_at(state, layout, cursor);
    if (state.pressed_span) shell.capture_event();
  } else if (const auto* rel = event.as<mouse::ButtonReleased>(); rel && rel->button == mouse::Button::Left) {
    auto at = link_at(state, layout, cursor);
    if (state.pressed_span && at && spans_[*at].link == spans_[*state.pressed_span].link) {
      shell.publish(on_link_(*spans_[*at].link));
      shell.capture_event();
    }
    state.pressed_span.reset();
  } else if (event.is<mouse::CursorMoved>() || event.is<mouse::CursorLeft>()) {
    auto at = link_at(state, layout, cursor);
    if (at != state.hovered_span) shell.request_redraw();
    state.hovered_span = at;
  }
}

void RichText::draw(const Tree& tree, Renderer& renderer, const Theme& theme, const Style& style, Layout layout,
                    mouse::Cursor, const Rectangle& viewport) const {
  const auto& state = tree.state_as<RichTextState>();
  const Rectangle b = layout.bounds();
  const Rectangle clip = b.expanded(2).intersection(viewport);
  for (const auto& f : state.fragments) {
    if (f.span >= spans_.size()) continue;
    const Span& span = spans_[f.span];
    const Rectangle at = f.bounds.translated({b.x, b.y});
    if (!at.intersects(viewport)) continue;
    Color color = span.color.value_or(style.text_color);
    if (span.link) color = span.color.value_or(style_.link_color.value_or(theme.palette.primary));
    if (span.code) {
      renderer.fill_quad(Quad{at, style_.code_border, {}}, style_.code_background);
      if (style_.code_color) color = *style_.code_color;
    }
    const float pad = span.code ? style_.code_padding.left : 0;
    renderer.fill_paragraph(f.paragraph, {at.x + pad, at.y}, color, clip);
    const float size = span.size.value_or(f.paragraph->spec().size);
    const float thick = std::max(1.f, size / 14.f);
    if (span.strikethrough) {
      renderer.fill_quad(Quad{{at.x, at.y + at.height * 0.55f, at.width, thick}, {}, {}}, color);
    }
    if (span.link && state.hovered_span == f.span) {
      renderer.fill_quad(Quad{{at.x, at.bottom() - thick, at.width, thick}, {}, {}}, color);
    }
  }
}

}  // namespace tarvik::ui
