#pragma once
// Widgets that draw above the window: the tooltip and the pick list with its menu.
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "tarvik/ui/widget.h"
#include "tarvik/ui/widgets/layout_widgets.h"
#include "tarvik/ui/wrapper.h"

namespace tarvik::ui {

// ---- Tooltip

enum class TooltipPosition : std::uint8_t { Top, Bottom, Left, Right, FollowCursor };

struct TooltipState {
  std::optional<Point> hovered_at;  // window position of the pointer while over the content
};

// Shows `tip` beside its content, without delay, while the pointer is over the
// content. The tip keeps `gap` from the content, has `padding` around it and stays
// inside the window (`snap_within_viewport`, on by default).
class Tooltip final : public StatefulWrapper {
 public:
  Tooltip(Element content, Element tip, TooltipPosition position)
      : StatefulWrapper(std::move(content)), tip_(std::move(tip)), position_(position) {}
  Tooltip&& gap(float g) && { gap_ = g; return std::move(*this); }
  Tooltip&& padding(float p) && { padding_ = p; return std::move(*this); }
  Tooltip&& snap_within_viewport(bool s) && { snap_ = s; return std::move(*this); }
  Tooltip&& style(ContainerStyleFn f) && { style_ = std::move(f); return std::move(*this); }

  Tag tag() const override { return Tag::of<TooltipState>(); }
  State state() const override { return State::make(TooltipState{}); }
  // The content's tree is child 0, the tip's child 1.
  std::vector<Tree> children() const override;
  void diff(Tree& tree) override;
  std::unique_ptr<Overlay> overlay(Tree& tree, Layout layout, Renderer& renderer, Vector translation) override;
  void update(Tree& tree, const Event& event, Layout layout, mouse::Cursor cursor, Renderer& renderer,
              Clipboard& clipboard, Shell& shell, const Rectangle& viewport) override;

 private:
  Element tip_;
  TooltipPosition position_;
  float gap_ = 0;
  float padding_ = 0;
  bool snap_ = true;
  ContainerStyleFn style_;
};

inline Tooltip tooltip(Element content, Element tip, TooltipPosition position) {
  return Tooltip(std::move(content), std::move(tip), position);
}

// Where a tip of `tip` size goes for an anchor, before and after keeping it inside
// `window` (the tip never leaves the window while it fits in it).
Rectangle place_tooltip(TooltipPosition position, const Rectangle& anchor, Point cursor, Size tip, float gap,
                        Size window, bool snap);

// ---- Pick list

enum class PickListStatus : std::uint8_t { Active, Hovered, Opened };

struct PickListStyle {
  Color text_color = Color::hex(0xececf1);
  Color placeholder_color = Color::hex(0x8e8e9c);
  Color handle_color = Color::hex(0xececf1);
  Background background = Color::hex(0x16161c);
  Border border{Color::hex(0x34343f), 1, Radius::all(4)};
};

struct MenuStyle {
  Background background = Color::hex(0x16161c);
  Border border{Color::hex(0x34343f), 1, Radius::all(4)};
  Color text_color = Color::hex(0xececf1);
  Color selected_text_color = Color::white();
  Background selected_background = Color::hex(0x5b8cff);
  Shadow shadow;
};

using PickListStyleFn = std::function<PickListStyle(const Theme&, PickListStatus)>;
using MenuStyleFn = std::function<MenuStyle(const Theme&)>;

PickListStyle default_pick_list_style(const Theme& theme, PickListStatus status);
MenuStyle default_menu_style(const Theme& theme);

struct PickListState {
  bool open = false;
  std::optional<std::size_t> hovered;  // menu entry under the pointer or chosen with the keys
  bool field_hovered = false;
};

// A field that shows the chosen option (or a placeholder) and opens a menu of the
// options below it (above it when there is no room below). Choosing an option
// publishes `on_select(option)` and closes the menu; a press outside, or Escape, closes it.
class PickList final : public Widget {
 public:
  PickList(std::vector<std::string> options, std::optional<std::string> selected,
           std::function<Message(std::string)> on_select)
      : options_(std::move(options)), selected_(std::move(selected)), on_select_(std::move(on_select)) {}
  PickList&& placeholder(std::string p) && { placeholder_ = std::move(p); return std::move(*this); }
  PickList&& width(Length w) && { width_ = w; return std::move(*this); }
  PickList&& padding(Padding p) && { padding_ = p; return std::move(*this); }
  PickList&& text_size(float s) && { text_size_ = s; return std::move(*this); }
  PickList&& style(PickListStyleFn f) && { style_ = std::move(f); return std::move(*this); }
  PickList&& menu_style(MenuStyleFn f) && { menu_style_ = std::move(f); return std::move(*this); }
  PickList&& on_open(Message m) && { on_open_ = std::move(m); return std::move(*this); }
  PickList&& on_close(Message m) && { on_close_ = std::move(m); return std::move(*this); }

  Lengths size() const override { return {width_, Length::shrink()}; }
  Node layout(Tree& tree, Renderer& renderer, const Limits& limits) override;
  Tag tag() const override { return Tag::of<PickListState>(); }
  State state() const override { return State::make(PickListState{}); }
  mouse::Interaction mouse_interaction(const Tree& tree, Layout layout, mouse::Cursor cursor,
                                       const Rectangle& viewport, Renderer& renderer) const override;
  std::unique_ptr<Overlay> overlay(Tree& tree, Layout layout, Renderer& renderer, Vector translation) override;
  void update(Tree& tree, const Event& event, Layout layout, mouse::Cursor cursor, Renderer& renderer,
              Clipboard& clipboard, Shell& shell, const Rectangle& viewport) override;
  void draw(const Tree& tree, Renderer& renderer, const Theme& theme, const Style& style, Layout layout,
            mouse::Cursor cursor, const Rectangle& viewport) const override;

  PickListStatus status(const PickListState& state, Layout layout, mouse::Cursor cursor) const;

 private:
  friend class PickListMenu;
  float row_height(Renderer& renderer) const;

  std::vector<std::string> options_;
  std::optional<std::string> selected_;
  std::function<Message(std::string)> on_select_;
  std::string placeholder_;
  Length width_ = Length::shrink();
  Padding padding_{5, 10, 5, 10};
  std::optional<float> text_size_;
  PickListStyleFn style_;
  MenuStyleFn menu_style_;
  std::optional<Message> on_open_;
  std::optional<Message> on_close_;
};

inline PickList pick_list(std::vector<std::string> options, std::optional<std::string> selected,
                          std::function<Message(std::string)> on_select) {
  return PickList(std::move(options), std::move(selected), std::move(on_select));
}

}  // namespace tarvik::ui
