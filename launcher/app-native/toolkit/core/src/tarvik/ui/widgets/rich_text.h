#pragma once
// Text of several spans with their own looks (strong, emphasis, strike-through,
// inline code, colour, size) and links. A click on a link (press and release on the
// same link) publishes `on_link(address)`.
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "tarvik/ui/widget.h"

namespace tarvik::ui {

struct Span {
  std::string text;
  std::optional<std::string> link;
  bool strong = false;
  bool emphasis = false;
  bool strikethrough = false;
  bool code = false;
  std::optional<float> size;
  std::optional<Font> font;
  std::optional<Color> color;
  friend bool operator==(const Span&, const Span&) = default;
};

struct RichTextStyle {
  std::optional<Color> link_color;             // absent: the theme's primary colour
  Background code_background = Color::hex(0xffffff, 0.08f);
  Border code_border{Color::transparent(), 0, Radius::all(2)};
  Padding code_padding{0, 2, 0, 2};
  std::optional<Color> code_color;
  std::optional<Font> code_font;  // absent: the base font
};

// One placed piece of a rich text (a word with its trailing spaces, or less).
struct RichFragment {
  std::size_t span = 0;
  Rectangle bounds;  // relative to the widget
  std::shared_ptr<const Paragraph> paragraph;
};

struct RichTextState {
  std::vector<RichFragment> fragments;
  std::optional<std::size_t> pressed_span;  // a link span pressed and not yet released
  std::optional<std::size_t> hovered_span;
};

class RichText final : public Widget {
 public:
  explicit RichText(std::vector<Span> spans) : spans_(std::move(spans)) {}
  RichText&& size(float s) && { size_ = s; return std::move(*this); }
  RichText&& line_height(float l) && { line_height_ = l; return std::move(*this); }
  RichText&& font(Font f) && { font_ = std::move(f); return std::move(*this); }
  RichText&& width(Length w) && { width_ = w; return std::move(*this); }
  RichText&& wrap(bool w) && { wrap_ = w; return std::move(*this); }
  RichText&& style(RichTextStyle s) && { style_ = std::move(s); return std::move(*this); }
  RichText&& on_link(std::function<Message(std::string)> f) && { on_link_ = std::move(f); return std::move(*this); }

  Lengths size() const override { return {width_, Length::shrink()}; }
  Node layout(Tree& tree, Renderer& renderer, const Limits& limits) override;
  Tag tag() const override { return Tag::of<RichTextState>(); }
  State state() const override { return State::make(RichTextState{}); }
  mouse::Interaction mouse_interaction(const Tree& tree, Layout layout, mouse::Cursor cursor,
                                       const Rectangle& viewport, Renderer& renderer) const override;
  void operate(Tree& tree, Layout layout, Renderer& renderer, Operation& operation) override;
  void update(Tree& tree, const Event& event, Layout layout, mouse::Cursor cursor, Renderer& renderer,
              Clipboard& clipboard, Shell& shell, const Rectangle& viewport) override;
  void draw(const Tree& tree, Renderer& renderer, const Theme& theme, const Style& style, Layout layout,
            mouse::Cursor cursor, const Rectangle& viewport) const override;

  const std::vector<Span>& spans() const { return spans_; }
  // The concatenated text of every span.
  std::string plain_text() const;

 private:
  std::optional<std::size_t> link_at(const RichTextState& state, Layout layout, mouse::Cursor cursor) const;

  std::vector<Span> spans_;
  std::optional<float> size_;
  float line_height_ = 1.3f;
  std::optional<Font> font_;
  Length width_ = Length::shrink();
  bool wrap_ = true;
  RichTextStyle style_;
  std::function<Message(std::string)> on_link_;
};

inline RichText rich_text(std::vector<Span> spans) { return RichText(std::move(spans)); }

}  // namespace tarvik::ui
