#pragma once
// Two-state and ranged controls: toggler, checkbox, slider and progress bar.
#include <functional>
#include <optional>
#include <string>

#include "tarvik/ui/widget.h"

namespace tarvik::ui {

// ---- Toggler

enum class TogglerStatus : std::uint8_t { Active, Hovered, Disabled };

struct TogglerStyle {
  Color background = Color::hex(0x34343f);  // the track
  float background_border_width = 0;
  Color background_border_color = Color::transparent();
  Color foreground = Color::white();  // the knob
  float foreground_border_width = 0;
  Color foreground_border_color = Color::transparent();
  std::optional<Color> text_color;
  std::optional<float> border_radius;  // unset: fully round ends
  float padding_ratio = 0.1f;          // room between track edge and knob, relative to the height
};

using TogglerStyleFn = std::function<TogglerStyle(const Theme&, TogglerStatus, bool toggled)>;
TogglerStyle default_toggler_style(const Theme& theme, TogglerStatus status, bool toggled);

struct TogglerState {
  bool hovered = false;
};

// A switch. Its layout node has the track as its first child (the label, when there
// is one, comes second), so wrappers can find the track.
class Toggler final : public Widget {
 public:
  explicit Toggler(bool toggled) : toggled_(toggled) {}
  Toggler&& label(std::string l) && { label_ = std::move(l); return std::move(*this); }
  Toggler&& on_toggle(std::function<Message(bool)> f) && { on_toggle_ = std::move(f); return std::move(*this); }
  Toggler&& size(float s) && { size_ = s; return std::move(*this); }
  Toggler&& text_size(float s) && { text_size_ = s; return std::move(*this); }
  Toggler&& spacing(float s) && { spacing_ = s; return std::move(*this); }
  Toggler&& width(Length w) && { width_ = w; return std::move(*this); }
  Toggler&& style(TogglerStyleFn f) && { style_ = std::move(f); return std::move(*this); }

  Lengths size() const override { return {width_, Length::shrink()}; }
  Node layout(Tree& tree, Renderer& renderer, const Limits& limits) override;
  Tag tag() const override { return Tag::of<TogglerState>(); }
  State state() const override { return State::make(TogglerState{}); }
  mouse::Interaction mouse_interaction(const Tree& tree, Layout layout, mouse::Cursor cursor,
                                       const Rectangle& viewport, Renderer& renderer) const override;
  void update(Tree& tree, const Event& event, Layout layout, mouse::Cursor cursor, Renderer& renderer,
              Clipboard& clipboard, Shell& shell, const Rectangle& viewport) override;
  void draw(const Tree& tree, Renderer& renderer, const Theme& theme, const Style& style, Layout layout,
            mouse::Cursor cursor, const Rectangle& viewport) const override;

 private:
  bool toggled_;
  std::optional<std::string> label_;
  std::function<Message(bool)> on_toggle_;
  float size_ = 16;  // track height
  std::optional<float> text_size_;
  float spacing_ = 8;
  Length width_ = Length::shrink();
  TogglerStyleFn style_;
};

inline Toggler toggler(bool toggled) { return Toggler(toggled); }

// ---- Checkbox

enum class CheckboxStatus : std::uint8_t { Active, Hovered, Disabled };

struct CheckboxStyle {
  Background background = Color::transparent();
  Color icon_color = Color::white();
  Border border{Color::hex(0x8e8e9c), 1, Radius::all(2)};
  std::optional<Color> text_color;
};

using CheckboxStyleFn = std::function<CheckboxStyle(const Theme&, CheckboxStatus, bool checked)>;
CheckboxStyle default_checkbox_style(const Theme& theme, CheckboxStatus status, bool checked);

// A box with a check mark and a label. Without `on_toggle` it shows its value and
// does not react to clicks.
class Checkbox final : public Widget {
 public:
  Checkbox(std::string label, bool checked) : label_(std::move(label)), checked_(checked) {}
  Checkbox&& on_toggle(std::function<Message(bool)> f) && { on_toggle_ = std::move(f); return std::move(*this); }
  Checkbox&& size(float s) && { size_ = s; return std::move(*this); }
  Checkbox&& text_size(float s) && { text_size_ = s; return std::move(*this); }
  Checkbox&& spacing(float s) && { spacing_ = s; return std::move(*this); }
  Checkbox&& icon(std::string glyph) && { icon_ = std::move(glyph); return std::move(*this); }
  Checkbox&& style(CheckboxStyleFn f) && { style_ = std::move(f); return std::move(*this); }

  Lengths size() const override { return {Length::shrink(), Length::shrink()}; }
  Node layout(Tree& tree, Renderer& renderer, const Limits& limits) override;
  mouse::Interaction mouse_interaction(const Tree& tree, Layout layout, mouse::Cursor cursor,
                                       const Rectangle& viewport, Renderer& renderer) const override;
  void update(Tree& tree, const Event& event, Layout layout, mouse::Cursor cursor, Renderer& renderer,
              Clipboard& clipboard, Shell& shell, const Rectangle& viewport) override;
  void draw(const Tree& tree, Renderer& renderer, const Theme& theme, const Style& style, Layout layout,
            mouse::Cursor cursor, const Rectangle& viewport) const override;

 private:
  std::string label_;
  bool checked_;
  std::function<Message(bool)> on_toggle_;
  float size_ = 16;
  std::optional<float> text_size_;
  float spacing_ = 8;
  std::string icon_ = "\u2713";  // check mark
  CheckboxStyleFn style_;
};

inline Checkbox checkbox(std::string label, bool checked) { return Checkbox(std::move(label), checked); }

// ---- Slider

enum class SliderStatus : std::uint8_t { Active, Hovered, Dragged };

struct SliderStyle {
  Color rail_filled = Color::hex(0x5b8cff);
  Color rail_empty = Color::hex(0x34343f);
  float rail_width = 4;
  Color handle = Color::white();
  float handle_radius = 7;
  Color handle_border = Color::transparent();
  float handle_border_width = 0;
};

using SliderStyleFn = std::function<SliderStyle(const Theme&, SliderStatus)>;
SliderStyle default_slider_style(const Theme& theme, SliderStatus status);

struct SliderState {
  bool dragging = false;
};

// A value in [min, max], moved by dragging along the rail in whole steps. Values are
// kept inside the range and on the step grid counted from `min`.
class Slider final : public Widget {
 public:
  Slider(float min, float max, float value, std::function<Message(float)> on_change)
      : min_(min), max_(max), value_(value), on_change_(std::move(on_change)) {}
  Slider&& step(float s) && { step_ = s; return std::move(*this); }
  Slider&& on_release(Message m) && { on_release_ = std::move(m); return std::move(*this); }
  Slider&& width(Length w) && { width_ = w; return std::move(*this); }
  Slider&& height(float h) && { height_ = h; return std::move(*this); }
  Slider&& style(SliderStyleFn f) && { style_ = std::move(f); return std::move(*this); }

  Lengths size() const override { return {width_, Length::fixed(height_)}; }
  Node layout(Tree& tree, Renderer& renderer, const Limits& limits) override;
  Tag tag() const override { return Tag::of<SliderState>(); }
  State state() const override { return State::make(SliderState{}); }
  mouse::Interaction mouse_interaction(const Tree& tree, Layout layout, mouse::Cursor cursor,
                                       const Rectangle& viewport, Renderer& renderer) const override;
  void update(Tree& tree, const Event& event, Layout layout, mouse::Cursor cursor, Renderer& renderer,
              Clipboard& clipboard, Shell& shell, const Rectangle& viewport) override;
  void draw(const Tree& tree, Renderer& renderer, const Theme& theme, const Style& style, Layout layout,
            mouse::Cursor cursor, const Rectangle& viewport) const override;

  // The value at x within `bounds`, snapped to the step grid and kept in range.
  float value_at(const Rectangle& bounds, float x) const;

 private:
  float min_;
  float max_;
  float value_;
  std::function<Message(float)> on_change_;
  float step_ = 1;
  std::optional<Message> on_release_;
  Length width_ = Length::fill();
  float height_ = 16;
  SliderStyleFn style_;
};

inline Slider slider(float min, float max, float value, std::function<Message(float)> on_change) {
  return Slider(min, max, value, std::move(on_change));
}

// ---- Progress bar

struct ProgressBarStyle {
  Background background = Color::hex(0x34343f);
  Background bar = Color::hex(0x5b8cff);
  Border border{Color::transparent(), 0, Radius::all(4)};
};

using ProgressBarStyleFn = std::function<ProgressBarStyle(const Theme&)>;
ProgressBarStyle default_progress_bar_style(const Theme& theme);

class ProgressBar final : public Widget {
 public:
  ProgressBar(float min, float max, float value) : min_(min), max_(max), value_(value) {}
  ProgressBar&& length(Length l) && { length_ = l; return std::move(*this); }
  ProgressBar&& girth(float g) && { girth_ = g; return std::move(*this); }
  ProgressBar&& style(ProgressBarStyleFn f) && { style_ = std::move(f); return std::move(*this); }

  Lengths size() const override { return {length_, Length::fixed(girth_)}; }
  Node layout(Tree& tree, Renderer& renderer, const Limits& limits) override;
  void draw(const Tree& tree, Renderer& renderer, const Theme& theme, const Style& style, Layout layout,
            mouse::Cursor cursor, const Rectangle& viewport) const override;
  // The filled share, 0 to 1 (0 for an empty or reversed range, or a NaN value).
  float fraction() const;

 private:
  float min_;
  float max_;
  float value_;
  Length length_ = Length::fill();
  float girth_ = 8;
  ProgressBarStyleFn style_;
};

inline ProgressBar progress_bar(float min, float max, float value) { return ProgressBar(min, max, value); }

}  // namespace tarvik::ui
