#pragma once
// Text entry on Qt's text document: a single-line input and a multi-line editor with
// selection, clipboard, word moves, undo and input-method composition.
#include <QTextCursor>
#include <QTextDocument>
#include <functional>
#include <memory>
#include <optional>
#include <string>

#include "tarvik/ui/widget.h"

namespace tarvik::ui::qt {

enum class TextInputStatus : std::uint8_t { Active, Hovered, Focused, FocusedHovered, Disabled };

struct TextInputStyle {
  Background background = Color::hex(0x16161c);
  Border border{Color::hex(0x34343f), 1, Radius::all(4)};
  Color icon = Color::hex(0x8e8e9c);
  Color placeholder = Color::hex(0x8e8e9c);
  Color value = Color::hex(0xececf1);
  Color selection = Color::hex(0x5b8cff, 0.4f);
};

using TextInputStyleFn = std::function<TextInputStyle(const Theme&, TextInputStatus)>;
TextInputStyle default_text_input_style(const Theme& theme, TextInputStatus status);

// The editing state both widgets keep in the tree: the document with its undo
// history, the cursor and selection, the focus and the input method's preedit.
struct TextEditState final : Focusable, TextInputControl {
  TextEditState();
  TextEditState(TextEditState&&) noexcept;
  ~TextEditState() override;

  std::unique_ptr<QTextDocument> document;
  QTextCursor cursor;
  bool focused = false;
  bool hovered = false;
  bool selecting = false;  // the left button is down and drags a selection
  std::string preedit;
  std::optional<std::size_t> preedit_cursor;  // in bytes of `preedit`
  std::optional<std::string> synced;          // the last value the view gave
  Rectangle cursor_rect;                      // window coordinates, for input methods

  std::string value() const;
  // Replaces the text when the view gives a value it has not given before.
  void sync(const std::string& value);

  bool is_focused() const override { return focused; }
  void focus() override;
  void unfocus() override;
  void move_cursor_to_front() override;
  void move_cursor_to_end() override;
  void move_cursor_to(std::size_t position) override;  // in UTF-16 units of the text
  void select_all() override;
  std::string_view text() const override;
  bool has_focus() const override { return focused; }
  Rectangle cursor_rectangle() const override { return cursor_rect; }
  std::size_t cursor_position() const override { return static_cast<std::size_t>(cursor.position()); }

 private:
  mutable std::string text_cache_;
};

// A single line. `on_input` receives the whole new value after every change (typing,
// deleting, pasting, undo, an input method's commit); `on_submit` is sent on Enter,
// also when the field is blank. Without `on_input` the field is disabled.
class TextInput final : public Widget {
 public:
  TextInput(std::string placeholder, std::string value)
      : placeholder_(std::move(placeholder)), value_(std::move(value)) {}
  TextInput&& on_input(std::function<Message(std::string)> f) && { on_input_ = std::move(f); return std::move(*this); }
  TextInput&& on_submit(Message m) && { on_submit_ = std::move(m); return std::move(*this); }
  TextInput&& id(Id i) && { id_ = std::move(i); return std::move(*this); }
  TextInput&& width(Length w) && { width_ = w; return std::move(*this); }
  TextInput&& padding(Padding p) && { padding_ = p; return std::move(*this); }
  TextInput&& size(float s) && { size_ = s; return std::move(*this); }
  TextInput&& font(Font f) && { font_ = std::move(f); return std::move(*this); }
  TextInput&& style(TextInputStyleFn f) && { style_ = std::move(f); return std::move(*this); }

  Lengths size() const override { return {width_, Length::shrink()}; }
  Node layout(Tree& tree, Renderer& renderer, const Limits& limits) override;
  Tag tag() const override { return Tag::of<TextEditState>(); }
  State state() const override { return State::make(TextEditState{}); }
  mouse::Interaction mouse_interaction(const Tree& tree, Layout layout, mouse::Cursor cursor,
                                       const Rectangle& viewport, Renderer& renderer) const override;
  void operate(Tree& tree, Layout layout, Renderer& renderer, Operation& operation) override;
  void update(Tree& tree, const Event& event, Layout layout, mouse::Cursor cursor, Renderer& renderer,
              Clipboard& clipboard, Shell& shell, const Rectangle& viewport) override;
  void draw(const Tree& tree, Renderer& renderer, const Theme& theme, const Style& style, Layout layout,
            mouse::Cursor cursor, const Rectangle& viewport) const override;

 private:
  std::string placeholder_;
  std::string value_;
  std::function<Message(std::string)> on_input_;
  std::optional<Message> on_submit_;
  std::optional<Id> id_;
  Length width_ = Length::fill();
  Padding padding_ = Padding::all(5);
  std::optional<float> size_;
  std::optional<Font> font_;
  TextInputStyleFn style_;
};

inline TextInput text_input(std::string placeholder, std::string value) {
  return TextInput(std::move(placeholder), std::move(value));
}

// Several lines, wrapped at the widget's width. Enter starts a new line; `on_edit`
// receives the whole text after every change.
class TextEditor final : public Widget {
 public:
  explicit TextEditor(std::string value) : value_(std::move(value)) {}
  TextEditor&& placeholder(std::string p) && { placeholder_ = std::move(p); return std::move(*this); }
  TextEditor&& on_edit(std::function<Message(std::string)> f) && { on_edit_ = std::move(f); return std::move(*this); }
  TextEditor&& id(Id i) && { id_ = std::move(i); return std::move(*this); }
  TextEditor&& height(Length h) && { height_ = h; return std::move(*this); }
  TextEditor&& padding(Padding p) && { padding_ = p; return std::move(*this); }
  TextEditor&& size(float s) && { size_ = s; return std::move(*this); }
  TextEditor&& style(TextInputStyleFn f) && { style_ = std::move(f); return std::move(*this); }

  Lengths size() const override { return {Length::fill(), height_}; }
  Node layout(Tree& tree, Renderer& renderer, const Limits& limits) override;
  Tag tag() const override { return Tag::of<TextEditState>(); }
  State state() const override { return State::make(TextEditState{}); }
  mouse::Interaction mouse_interaction(const Tree& tree, Layout layout, mouse::Cursor cursor,
                                       const Rectangle& viewport, Renderer& renderer) const override;
  void operate(Tree& tree, Layout layout, Renderer& renderer, Operation& operation) override;
  void update(Tree& tree, const Event& event, Layout layout, mouse::Cursor cursor, Renderer& renderer,
              Clipboard& clipboard, Shell& shell, const Rectangle& viewport) override;
  void draw(const Tree& tree, Renderer& renderer, const Theme& theme, const Style& style, Layout layout,
            mouse::Cursor cursor, const Rectangle& viewport) const override;

 private:
  std::string value_;
  std::string placeholder_;
  std::function<Message(std::string)> on_edit_;
  std::optional<Id> id_;
  Length height_ = Length::shrink();
  Padding padding_ = Padding::all(5);
  std::optional<float> size_;
  TextInputStyleFn style_;
};

inline TextEditor text_editor(std::string value) { return TextEditor(std::move(value)); }

}  // namespace tarvik::ui::qt
