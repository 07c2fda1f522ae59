#pragma once
// Input and window events, the pointer (cursor) as a widget sees it, and mouse interactions.
#include <chrono>
#include <cstdint>
#include <optional>
#include <string>
#include <variant>

#include "tarvik/ui/geometry.h"

namespace tarvik::ui {

using Instant = std::chrono::steady_clock::time_point;
using WindowId = std::uint64_t;

namespace mouse {

enum class Button : std::uint8_t { Left, Right, Middle, Back, Forward, Other };

// A wheel turn in lines (a notched wheel) or in pixels (a touchpad).
struct ScrollDelta {
  enum class Unit : std::uint8_t { Lines, Pixels };
  Unit unit = Unit::Lines;
  float x = 0;
  float y = 0;
};

struct CursorMoved { Point position; };
struct CursorEntered {};
struct CursorLeft {};
struct ButtonPressed { Button button = Button::Left; };
struct ButtonReleased { Button button = Button::Left; };
struct WheelScrolled { ScrollDelta delta; };

using Event = std::variant<CursorMoved, CursorEntered, CursorLeft, ButtonPressed, ButtonReleased, WheelScrolled>;

// The pointer: over the window and free to act (available), over the window but
// covered by a layer above this widget (levitating), or not over it at all.
class Cursor {
 public:
  enum class Kind : std::uint8_t { Available, Levitating, Unavailable };
  static Cursor available(Point p) { return Cursor(Kind::Available, p); }
  static Cursor levitating(Point p) { return Cursor(Kind::Levitating, p); }
  static Cursor unavailable() { return Cursor(Kind::Unavailable, {}); }

  Kind kind() const { return kind_; }
  // The position, only when the cursor is available.
  std::optional<Point> position() const {
    if (kind_ == Kind::Available) return point_;
    return std::nullopt;
  }
  std::optional<Point> position_over(const Rectangle& r) const {
    auto p = position();
    if (p && r.contains(*p)) return p;
    return std::nullopt;
  }
  bool is_over(const Rectangle& r) const { return position_over(r).has_value(); }
  std::optional<Point> position_in(const Rectangle& r) const {
    auto p = position_over(r);
    if (p) return Point{p->x - r.x, p->y - r.y};
    return std::nullopt;
  }
  Cursor levitate() const { return kind_ == Kind::Available ? levitating(point_) : *this; }
  Cursor land() const { return kind_ == Kind::Levitating ? available(point_) : *this; }
  Cursor translated(Vector v) const { return kind_ == Kind::Unavailable ? *this : Cursor(kind_, point_ + v); }
  // The raw point whatever the kind (meaningless when unavailable).
  Point raw_point() const { return point_; }

 private:
  Cursor(Kind k, Point p) : kind_(k), point_(p) {}
  Kind kind_ = Kind::Unavailable;
  Point point_{};
};

// The pointer shape a widget asks for. The order matters: where several widgets
// answer, the greatest one wins.
enum class Interaction : std::uint8_t {
  None,
  Idle,
  Pointer,
  Grab,
  Text,
  Crosshair,
  Working,
  Grabbing,
  ResizingHorizontally,
  ResizingVertically,
  ResizingDiagonalUp,
  ResizingDiagonalDown,
  NotAllowed,
  ZoomIn,
  ZoomOut,
  Move,
  Copy,
  Help,
};

}  // namespace mouse

namespace keyboard {

struct Modifiers {
  bool shift = false;
  bool control = false;
  bool alt = false;
  bool logo = false;
  friend bool operator==(const Modifiers&, const Modifiers&) = default;
};

enum class Named : std::uint16_t {
  None,  // a character key; its text is in `text`
  Enter,
  Space,
  Tab,
  Escape,
  Backspace,
  Delete,
  Insert,
  ArrowUp,
  ArrowDown,
  ArrowLeft,
  ArrowRight,
  Home,
  End,
  PageUp,
  PageDown,
  Shift,
  Control,
  Alt,
  Super,
  F1, F2, F3, F4, F5, F6, F7, F8, F9, F10, F11, F12,
};

struct Key {
  Named named = Named::None;
  std::string text;  // the character(s) for a character key
  friend bool operator==(const Key&, const Key&) = default;
  static Key named_key(Named n) { return {n, {}}; }
  static Key character(std::string t) { return {Named::None, std::move(t)}; }
};

struct KeyPressed {
  Key key;
  Modifiers modifiers;
  std::string text;  // what the key types, if anything
  bool repeat = false;
};
struct KeyReleased {
  Key key;
  Modifiers modifiers;
};
struct ModifiersChanged { Modifiers modifiers; };

// Text composed by an input method: a preedit (shown, not yet typed, with its
// cursor in bytes) replaces the previous preedit; a commit types its text and ends
// the composition.
struct InputMethod {
  enum class Kind : std::uint8_t { Preedit, Commit };
  Kind kind = Kind::Commit;
  std::string text;
  std::optional<std::size_t> cursor;
};

using Event = std::variant<KeyPressed, KeyReleased, ModifiersChanged, InputMethod>;

}  // namespace keyboard

namespace window {

struct RedrawRequested { Instant now; };  // before each drawn frame, with the frame's time
struct Opened { Point position; Size size; };
struct Closed {};
struct CloseRequested {};
struct Resized { Size size; };
struct Moved { Point position; };
struct Focused {};
struct Unfocused {};
struct FileHovered { std::string path; };
struct FileDropped { std::string path; };
struct FilesHoveredLeft {};

using Event = std::variant<RedrawRequested, Opened, Closed, CloseRequested, Resized, Moved, Focused, Unfocused,
                           FileHovered, FileDropped, FilesHoveredLeft>;

}  // namespace window

// One event as widgets and subscriptions receive it.
struct Event {
  std::variant<mouse::Event, keyboard::Event, window::Event> value;

  template <class T>
  const T* as() const {
    if constexpr (std::is_constructible_v<mouse::Event, T> && !std::is_same_v<T, mouse::Event>) {
      if (auto* m = std::get_if<mouse::Event>(&value)) return std::get_if<T>(m);
      return nullptr;
    } else if constexpr (std::is_constructible_v<keyboard::Event, T> && !std::is_same_v<T, keyboard::Event>) {
      if (auto* k = std::get_if<keyboard::Event>(&value)) return std::get_if<T>(k);
      return nullptr;
    } else {
      if (auto* w = std::get_if<window::Event>(&value)) return std::get_if<T>(w);
      return nullptr;
    }
  }
  template <class T>
  bool is() const { return as<T>() != nullptr; }
};

template <class T>
Event make_event(T e) {
  if constexpr (std::is_constructible_v<mouse::Event, T>) {
    return Event{mouse::Event{std::move(e)}};
  } else if constexpr (std::is_constructible_v<keyboard::Event, T>) {
    return Event{keyboard::Event{std::move(e)}};
  } else {
    return Event{window::Event{std::move(e)}};
  }
}

enum class EventStatus : std::uint8_t { Ignored, Captured };

}  // namespace tarvik::ui
