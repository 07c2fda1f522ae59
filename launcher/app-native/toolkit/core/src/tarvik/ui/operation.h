#pragma once
// Operations walk the widget tree: every widget reports itself (as a container, a
// focusable, a scrollable, a text input, a text or a custom value) and lets the
// operation traverse its children. Focus, scrolling and accessibility are built on it.
#include <any>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <typeinfo>
#include <variant>

#include "tarvik/ui/geometry.h"

namespace tarvik::ui {

// A widget identifier set by views (`.id("sidebar")`).
class Id {
 public:
  Id() = default;
  explicit Id(std::string name) : name_(std::move(name)) {}
  // An identifier no view can spell.
  static Id unique();
  const std::string& name() const { return name_; }
  friend bool operator==(const Id&, const Id&) = default;

 private:
  std::string name_;
};

// What a focusable widget lets an operation do with its state.
class Focusable {
 public:
  virtual ~Focusable() = default;
  virtual bool is_focused() const = 0;
  virtual void focus() = 0;
  virtual void unfocus() = 0;
};

// Offsets of a scrollable: relative (0 = start, 1 = end) or absolute pixels.
struct RelativeOffset {
  float x = 0;
  float y = 0;
  friend bool operator==(const RelativeOffset&, const RelativeOffset&) = default;
};
struct AbsoluteOffset {
  float x = 0;
  float y = 0;
  friend bool operator==(const AbsoluteOffset&, const AbsoluteOffset&) = default;
};

class ScrollableControl {
 public:
  virtual ~ScrollableControl() = default;
  virtual void snap_to(RelativeOffset offset) = 0;
  virtual void scroll_to(AbsoluteOffset offset) = 0;
  virtual void scroll_by(AbsoluteOffset delta, const Rectangle& bounds, const Rectangle& content_bounds) = 0;
};

class TextInputControl {
 public:
  virtual ~TextInputControl() = default;
  virtual void move_cursor_to_front() = 0;
  virtual void move_cursor_to_end() = 0;
  virtual void move_cursor_to(std::size_t position) = 0;
  virtual void select_all() = 0;
  virtual std::string_view text() const { return {}; }
  // For input methods: whether it has the keyboard focus, where its cursor is drawn
  // (window coordinates) and the cursor's position in the text.
  virtual bool has_focus() const { return false; }
  virtual Rectangle cursor_rectangle() const { return {}; }
  virtual std::size_t cursor_position() const { return 0; }
};

// A value of any type that a widget hands to an operation, which may read and write it.
class CustomValue {
 public:
  template <class T>
  explicit CustomValue(T& value) : ptr_(&value), type_(&typeid(T)) {}
  template <class T>
  T* get() const {
    return *type_ == typeid(T) ? static_cast<T*>(ptr_) : nullptr;
  }

 private:
  void* ptr_;
  const std::type_info* type_;
};

class Operation;

// What an operation yields when the walk is over: nothing, a value, or another
// operation to run over the tree next.
struct Outcome {
  std::variant<std::monostate, std::any, std::unique_ptr<Operation>> value;
  static Outcome none() { return {}; }
  static Outcome some(std::any v) { return Outcome{std::move(v)}; }
  static Outcome chain(std::unique_ptr<Operation> next) { return Outcome{std::move(next)}; }
};

class Operation {
 public:
  virtual ~Operation() = default;
  // Children of the reporting widget are operated inside `children`.
  virtual void traverse(const std::function<void(Operation&)>& children) { children(*this); }
  virtual void container(const Id* /*id*/, const Rectangle& /*bounds*/) {}
  virtual void focusable(const Id* /*id*/, const Rectangle& /*bounds*/, Focusable& /*state*/) {}
  virtual void scrollable(const Id* /*id*/, const Rectangle& /*bounds*/, const Rectangle& /*content_bounds*/,
                          Vector /*translation*/, ScrollableControl& /*state*/) {}
  virtual void text_input(const Id* /*id*/, const Rectangle& /*bounds*/, TextInputControl& /*state*/) {}
  virtual void text(const Id* /*id*/, const Rectangle& /*bounds*/, std::string_view /*text*/) {}
  virtual void custom(const Id* /*id*/, const Rectangle& /*bounds*/, CustomValue /*value*/) {}
  virtual Outcome finish() { return Outcome::none(); }
};

namespace operation {

// Focuses the focusable with `id` and unfocuses every other one.
std::unique_ptr<Operation> focus(Id id);
// Moves the focus to the next (previous) focusable in tree order, wrapping around;
// with nothing focused, the first (last) one.
std::unique_ptr<Operation> focus_next();
std::unique_ptr<Operation> focus_previous();
// Focuses the first focusable inside the container with `id`.
std::unique_ptr<Operation> focus_within(Id container);
// Unfocuses everything.
std::unique_ptr<Operation> unfocus_all();
// Yields the id of the focused widget (std::optional<Id> in the outcome; an empty Id
// when the focused widget has none).
std::unique_ptr<Operation> find_focused();
// Scrolls every scrollable around the widget with `id` so that the widget is shown.
std::unique_ptr<Operation> reveal(Id id);
std::unique_ptr<Operation> snap_to(Id scrollable, RelativeOffset offset);
std::unique_ptr<Operation> scroll_to(Id scrollable, AbsoluteOffset offset);
std::unique_ptr<Operation> scroll_by(Id scrollable, AbsoluteOffset delta);

// Runs `op` over `run_once` (which operates the root once) until it stops chaining;
// returns the final outcome's value, if any.
std::optional<std::any> run(std::unique_ptr<Operation> op, const std::function<void(Operation&)>& run_once);

}  // namespace operation

}  // namespace tarvik::ui
