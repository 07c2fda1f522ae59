#pragma once
// A piece of text.
#include <functional>
#include <optional>
#include <string>

#include "tarvik/ui/widget.h"

namespace tarvik::ui {

class Text final : public Widget {
 public:
  explicit Text(std::string content) : content_(std::move(content)) {}
  Text&& size(float px) && { size_ = px; return std::move(*this); }
  Text&& line_height(float relative) && { line_height_ = relative; return std::move(*this); }
  Text&& font(Font f) && { font_ = std::move(f); return std::move(*this); }
  Text&& width(Length w) && { width_ = w; return std::move(*this); }
  Text&& height(Length h) && { height_ = h; return std::move(*this); }
  Text&& align_x(Alignment a) && { align_x_ = a; return std::move(*this); }
  Text&& align_y(Alignment a) && { align_y_ = a; return std::move(*this); }
  Text&& wrapping(Wrapping w) && { wrapping_ = w; return std::move(*this); }
  Text&& color(Color c) && { color_ = c; return std::move(*this); }
  Text&& style(std::function<Color(const Theme&)> f) && { style_ = std::move(f); return std::move(*this); }

  Lengths size() const override { return {width_, height_}; }
  Node layout(Tree& tree, Renderer& renderer, const Limits& limits) override;
  Tag tag() const override;
  State state() const override;
  void operate(Tree& tree, Layout layout, Renderer& renderer, Operation& operation) override;
  void draw(const Tree& tree, Renderer& renderer, const Theme& theme, const Style& style, Layout layout,
            mouse::Cursor cursor, const Rectangle& viewport) const override;

  const std::string& content() const { return content_; }

 private:
  std::string content_;
  std::optional<float> size_;
  float line_height_ = 1.3f;
  std::optional<Font> font_;
  Length width_ = Length::shrink();
  Length height_ = Length::shrink();
  Alignment align_x_ = Alignment::Start;
  Alignment align_y_ = Alignment::Start;
  Wrapping wrapping_ = Wrapping::Word;
  std::optional<Color> color_;
  std::function<Color(const Theme&)> style_;
};

inline Text text(std::string content) { return Text(std::move(content)); }

// What the text widget keeps between layout and drawing.
struct TextState {
  std::shared_ptr<const Paragraph> paragraph;
};

}  // namespace tarvik::ui
