#pragma once
// The canvas: a widget whose program keeps its own state in the widget tree and
// draws vector geometry (filled and stroked paths, text) into a frame of its size.
// A `canvas::Cache` keeps recorded geometry until it is cleared or the size changes.
#include <atomic>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <variant>
#include <vector>

#include "tarvik/ui/widget.h"

namespace tarvik::ui::canvas {

struct Text {
  std::string content;
  Point position;
  Color color = Color::black();
  float size = 16;
  std::optional<Font> font;  // absent: the default font
  float line_height = 1.2f;
  Alignment align_x = Alignment::Start;  // Start: `position` is the left edge; End: the right edge
  Alignment align_y = Alignment::Start;  // Start: `position` is the top; Center: the middle
  friend bool operator==(const Text&, const Text&) = default;
};

struct FillItem {
  Path path;
  Fill fill;
  friend bool operator==(const FillItem&, const FillItem&) = default;
};
struct StrokeItem {
  Path path;
  Stroke stroke;
  friend bool operator==(const StrokeItem&, const StrokeItem&) = default;
};
using Item = std::variant<FillItem, StrokeItem, Text>;

// Recorded drawing, in coordinates relative to the canvas's top left corner.
struct Geometry {
  std::vector<Item> items;
};

class Frame {
 public:
  explicit Frame(Size size) : size_(size) {}
  Size size() const { return size_; }
  Point center() const { return {size_.width / 2, size_.height / 2}; }

  void fill(Path path, Fill fill) { geometry_.items.emplace_back(FillItem{std::move(path), std::move(fill)}); }
  void fill(Path path, PathPaint paint) { fill(std::move(path), Fill{std::move(paint), FillRule::NonZero}); }
  void fill_rectangle(Point top_left, Size size, PathPaint paint) {
    fill(Path::rectangle(top_left, size), std::move(paint));
  }
  void stroke(Path path, Stroke stroke) {
    geometry_.items.emplace_back(StrokeItem{std::move(path), std::move(stroke)});
  }
  void fill_text(Text text) { geometry_.items.emplace_back(std::move(text)); }

  Geometry into_geometry() { return std::move(geometry_); }

 private:
  Size size_;
  Geometry geometry_;
};

// Keeps one recording for one size. Drawing through it records again only after
// `clear()` or when the size differs from the recorded one. It is a cell that a
// draw may fill through a const reference; use it from one thread.
class Cache {
 public:
  Cache();
  // The geometry for `size`, recorded by `draw_fn` when nothing fits.
  const Geometry& draw(Size size, const std::function<void(Frame&)>& draw_fn) const;
  void clear() const { recorded_.reset(); }
  bool empty() const { return !recorded_.has_value(); }
  std::optional<Size> size() const;
  std::uint64_t group() const { return group_; }
  // How many times it has recorded (for tests and probes).
  std::size_t recordings() const { return recordings_; }

 private:
  std::uint64_t group_;
  mutable std::optional<std::pair<Size, Geometry>> recorded_;
  mutable std::size_t recordings_ = 0;
};

// What a canvas runs. The state it makes lives in the widget tree while a canvas with
// a program of the same tag stays at the same place.
class Program {
 public:
  virtual ~Program() = default;
  virtual Tag tag() const { return Tag::stateless(); }
  virtual ui::State state() const { return {}; }
  virtual void update(ui::State& /*state*/, const Event& /*event*/, const Rectangle& /*bounds*/,
                      mouse::Cursor /*cursor*/, Shell& /*shell*/) {}
  virtual std::vector<Geometry> draw(const ui::State& state, Renderer& renderer, const Theme& theme,
                                     const Rectangle& bounds, mouse::Cursor cursor) const = 0;
  virtual mouse::Interaction mouse_interaction(const ui::State& /*state*/, const Rectangle& /*bounds*/,
                                               mouse::Cursor /*cursor*/) const {
    return mouse::Interaction::None;
  }
};

// A program whose state is an S: implement `draw_with` (and `update_with`,
// `interaction_with` where needed).
template <class S>
class ProgramOf : public Program {
 public:
  Tag tag() const override { return Tag::of<S>(); }
  ui::State state() const override { return ui::State::make(initial_state()); }
  virtual S initial_state() const { return S{}; }
  virtual void update_with(S& /*state*/, const Event& /*event*/, const Rectangle& /*bounds*/,
                           mouse::Cursor /*cursor*/, Shell& /*shell*/) {}
  virtual std::vector<Geometry> draw_with(const S& state, Renderer& renderer, const Theme& theme,
                                          const Rectangle& bounds, mouse::Cursor cursor) const = 0;
  virtual mouse::Interaction interaction_with(const S& /*state*/, const Rectangle& /*bounds*/,
                                              mouse::Cursor /*cursor*/) const {
    return mouse::Interaction::None;
  }

  void update(ui::State& state, const Event& e, const Rectangle& b, mouse::Cursor c, Shell& s) final {
    if (S* st = state.get<S>()) update_with(*st, e, b, c, s);
  }
  std::vector<Geometry> draw(const ui::State& state, Renderer& r, const Theme& t, const Rectangle& b,
                             mouse::Cursor c) const final {
    const S* st = state.get<S>();
    return st != nullptr ? draw_with(*st, r, t, b, c) : std::vector<Geometry>{};
  }
  mouse::Interaction mouse_interaction(const ui::State& state, const Rectangle& b, mouse::Cursor c) const final {
    const S* st = state.get<S>();
    return st != nullptr ? interaction_with(*st, b, c) : mouse::Interaction::None;
  }
};

// Draws geometry with its origin at `origin`.
void draw_geometry(Renderer& renderer, const Geometry& geometry, Point origin);

}  // namespace tarvik::ui::canvas

namespace tarvik::ui {

class Canvas final : public Widget {
 public:
  explicit Canvas(std::shared_ptr<canvas::Program> program) : program_(std::move(program)) {}
  Canvas&& width(Length w) && { width_ = w; return std::move(*this); }
  Canvas&& height(Length h) && { height_ = h; return std::move(*this); }

  Lengths size() const override { return {width_, height_}; }
  Node layout(Tree&, Renderer&, const Limits& limits) override {
    return Node(limits.width(width_).height(height_).resolve(width_, height_, Size{0, 0}));
  }
  Tag tag() const override { return program_->tag(); }
  State state() const override { return program_->state(); }
  mouse::Interaction mouse_interaction(const Tree& tree, Layout layout, mouse::Cursor cursor,
                                       const Rectangle& viewport, Renderer& renderer) const override;
  void update(Tree& tree, const Event& event, Layout layout, mouse::Cursor cursor, Renderer& renderer,
              Clipboard& clipboard, Shell& shell, const Rectangle& viewport) override;
  void draw(const Tree& tree, Renderer& renderer, const Theme& theme, const Style& style, Layout layout,
            mouse::Cursor cursor, const Rectangle& viewport) const override;

 private:
  std::shared_ptr<canvas::Program> program_;
  Length width_ = Length::fill();
  Length height_ = Length::fill();
};

inline Canvas canvas_of(std::shared_ptr<canvas::Program> program) { return Canvas(std::move(program)); }

}  // namespace tarvik::ui
