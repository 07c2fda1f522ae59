#include "tarvik/ui/widgets/overlays.h"

#include <algorithm>

namespace tarvik::ui {

// ---- Tooltip

Rectangle place_tooltip(TooltipPosition position, const Rectangle& a, Point cursor, Size tip, float gap, Size window,
                        bool snap) {
  Rectangle r{0, 0, tip.width, tip.height};
  switch (position) {
    case TooltipPosition::Top:
      r.x = a.x + (a.width - tip.width) / 2, r.y = a.y - gap - tip.height;
      break;
    case TooltipPosition::Bottom:
      r.x = a.x + (a.width - tip.width) / 2, r.y = a.bottom() + gap;
      break;
    case TooltipPosition::Left:
      r.x = a.x - gap - tip.width, r.y = a.y + (a.height - tip.height) / 2;
      break;
    case TooltipPosition::Right:
      r.x = a.right() + gap, r.y = a.y + (a.height - tip.height) / 2;
      break;
    case TooltipPosition::FollowCursor:
      r.x = cursor.x, r.y = cursor.y - gap - tip.height;
      break;
  }
  if (snap) {
    // Right and bottom edges first, so a tip larger than the window keeps its top left in view.
    r.x = std::max(0.f, std::min(r.x, window.width - r.width));
    r.y = std::max(0.f, std::min(r.y, window.height - r.height));
  }
  return r;
}

std::vector<Tree> Tooltip::children() const {
  std::vector<Tree> out;
  out.emplace_back(content());
  out.emplace_back(tip_);
  return out;
}

void Tooltip::diff(Tree& tree) {
  Element* kids[] = {&content(), &tip_};
  tree.diff_children(std::span<Element* const>(kids, 2));
}

void Tooltip::update(Tree& tree, const Event& event, Layout layout, mouse::Cursor cursor, Renderer& renderer,
                     Clipboard& clipboard, Shell& shell, const Rectangle& viewport) {
  StatefulWrapper::update(tree, event, layout, cursor, renderer, clipboard, shell, viewport);
  auto& state = tree.state_as<TooltipState>();
  std::optional<Point> now = cursor.position_over(layout.bounds());
  if (now && !viewport.contains(*now)) now.reset();
  if (now.has_value() != state.hovered_at.has_value() ||
      (now && position_ == TooltipPosition::FollowCursor && *now != *state.hovered_at)) {
    shell.request_redraw();
  }
  state.hovered_at = now;
}

namespace {

class TooltipOverlay final : public Overlay {
 public:
  TooltipOverlay(Element& tip, Tree& tree, Rectangle anchor, Point cursor, TooltipPosition position, float gap,
                 float padding, bool snap, const ContainerStyleFn& style)
      : tip_(tip), tree_(tree), anchor_(anchor), cursor_(cursor), position_(position), gap_(gap),
        padding_(padding), snap_(snap), style_(style) {}

  Node layout(Renderer& renderer, Size window) override {
    Limits limits = Limits::up_to(window).shrink(Padding::all(padding_));
    Node content = tip_.widget().layout(tree_, renderer, limits.loose());
    content.move_to({padding_, padding_});
    Size size = content.size.expand(2 * padding_, 2 * padding_);
    Rectangle at = place_tooltip(position_, anchor_, cursor_, size, gap_, window, snap_);
    std::vector<Node> kids;
    kids.push_back(std::move(content));
    Node node(size, std::move(kids));
    node.move_to(at.position());
    return node;
  }
  void draw(Renderer& renderer, const Theme& theme, const Style& style, Layout layout,
            mouse::Cursor cursor) override {
    ContainerStyle s = style_ ? style_(theme) : ContainerStyle{};
    draw_box(renderer, layout.bounds(), s.background, s.border, s.shadow);
    Style inner{s.text_color.value_or(style.text_color)};
    const Rectangle window{-kInfinity / 2, -kInfinity / 2, kInfinity, kInfinity};
    tip_.widget().draw(tree_, renderer, theme, inner, layout.child(0), cursor, window);
  }
  // The pointer passes through a tooltip.
  bool is_over(Layout, Renderer&, Point) override { return false; }

 private:
  Element& tip_;
  Tree& tree_;
  Rectangle anchor_;
  Point cursor_;
  TooltipPosition position_;
  float gap_;
  float padding_;
  bool snap_;
  const ContainerStyleFn& style_;
};

}  // namespace

std::unique_ptr<Overlay> Tooltip::overlay(Tree& tree, Layout layout, Renderer& renderer, Vector translation) {
  auto inner = StatefulWrapper::overlay(tree, layout, renderer, translation);
  const auto& state = tree.state_as<TooltipState>();
  if (!state.hovered_at) return inner;
  auto tip = std::make_unique<TooltipOverlay>(tip_, tree.children.at(1), layout.bounds().translated(translation),
                                              *state.hovered_at + translation, position_, gap_, padding_, snap_,
                                              style_);
  if (!inner) return tip;
  std::vector<std::unique_ptr<Overlay>> both;
  both.push_back(std::move(inner));
  both.push_back(std::move(tip));
  return overlay_group(std::move(both));
}

// ---- Pick list

PickListStyle default_pick_list_style(const Theme& theme, PickListStatus status) {
  PickListStyle s;
  s.text_color = theme.palette.text;
  s.handle_color = theme.palette.text;
  s.placeholder_color = theme.palette.text.scale_alpha(0.55f);
  s.background = theme.palette.background;
  s.border = Border{theme.palette.text.scale_alpha(0.25f), 1, Radius::all(4)};
  if (status != PickListStatus::Active) s.border.color = theme.palette.primary;
  return s;
}

MenuStyle default_menu_style(const Theme& theme) {
  MenuStyle s;
  s.background = theme.palette.background;
  s.border = Border{theme.palette.text.scale_alpha(0.25f), 1, Radius::all(4)};
  s.text_color = theme.palette.text;
  s.selected_text_color = Color::white();
  s.selected_background = theme.palette.primary;
  return s;
}

namespace {
TextSpec pick_spec(Renderer& renderer, std::string content, std::optional<float> size) {
  TextSpec spec;
  spec.content = std::move(content);
  spec.font = renderer.text_system().default_font();
  spec.size = size.value_or(renderer.text_system().default_size());
  spec.wrapping = Wrapping::None;
  return spec;
}
constexpr const char* kHandle = "\u25BE";  // small down-pointing triangle
}  // namespace

float PickList::row_height(Renderer& renderer) const {
  const float size = text_size_.value_or(renderer.text_system().default_size());
  return size * 1.3f + padding_.vertical();
}

Node PickList::layout(Tree&, Renderer& renderer, const Limits& limits) {
  float widest = renderer.text_system().layout(pick_spec(renderer, placeholder_, text_size_))->min_bounds().width;
  for (const auto& o : options_) {
    widest = std::max(widest, renderer.text_system().layout(pick_spec(renderer, o, text_size_))->min_bounds().width);
  }
  const float size = text_size_.value_or(renderer.text_system().default_size());
  Size intrinsic{widest + size + padding_.horizontal(), row_height(renderer)};
  const Limits own = limits.width(width_).height(Length::shrink());
  return Node(own.resolve(width_, Length::shrink(), intrinsic));
}

PickListStatus PickList::status(const PickListState& state, Layout layout, mouse::Cursor cursor) const {
  if (state.open) return PickListStatus::Opened;
  if (cursor.is_over(layout.bounds())) return PickListStatus::Hovered;
  return PickListStatus::Active;
}

mouse::Interaction PickList::mouse_interaction(const Tree&, Layout layout, mouse::Cursor cursor, const Rectangle&,
                                               Renderer&) const {
  return cursor.is_over(layout.bounds()) ? mouse::Interaction::Pointer : mouse::Interaction::None;
}

void PickList::update(Tree& tree, const Event& event, Layout layout, mouse::Cursor cursor, Renderer&, Clipboard&,
                      Shell& shell, const Rectangle&) {
  auto& state = tree.state_as<PickListState>();
  if (const auto* press = event.as<mouse::ButtonPressed>()) {
    if (press->button == mouse::Button::Left && cursor.is_over(layout.bounds())) {
      state.open = !state.open;
      if (state.open) {
        state.hovered.reset();
        for (std::size_t i = 0; i < options_.size(); ++i) {
          if (selected_ && options_[i] == *selected_) state.hovered = i;
        }
        if (on_open_) shell.publish(*on_open_);
      } else if (on_close_) {
        shell.publish(*on_close_);
      }
      shell.capture_event();
      shell.request_redraw();
    }
  } else if (event.is<mouse::CursorMoved>() || event.is<mouse::CursorLeft>()) {
    const bool over = cursor.is_over(layout.bounds());
    if (over != state.field_hovered) shell.request_redraw();
    state.field_hovered = over;
  }
}

void PickList::draw(const Tree& tree, Renderer& renderer, const Theme& theme, const Style&, Layout layout,
                    mouse::Cursor cursor, const Rectangle& viewport) const {
  const auto& state = tree.state_as<PickListState>();
  const PickListStatus st = status(state, layout, cursor);
  const PickListStyle s = style_ ? style_(theme, st) : default_pick_list_style(theme, st);
  const Rectangle b = layout.bounds();
  renderer.fill_quad(Quad{b, s.border, {}}, s.background);
  const Rectangle inner = b.shrunk(padding_);
  const bool has_value = selected_.has_value();
  auto para = renderer.text_system().layout(pick_spec(renderer, has_value ? *selected_ : placeholder_, text_size_));
  const Rectangle clip = inner.intersection(viewport);
  renderer.fill_paragraph(para, {inner.x, inner.y + (inner.height - para->min_bounds().height) / 2},
                          has_value ? s.text_color : s.placeholder_color, clip);
  auto handle = renderer.text_system().layout(pick_spec(renderer, kHandle, text_size_));
  renderer.fill_paragraph(handle,
                          {inner.right() - handle->min_bounds().width,
                           inner.y + (inner.height - handle->min_bounds().height) / 2},
                          s.handle_color, b.intersection(viewport));
}

class PickListMenu final : public Overlay {
 public:
  PickListMenu(PickList& owner, PickListState& state, Rectangle field) : owner_(owner), state_(state), field_(field) {}

  Node layout(Renderer& renderer, Size window) override {
    row_ = owner_.row_height(renderer);
    const float height = row_ * static_cast<float>(owner_.options_.size());
    const float below = window.height - field_.bottom(), above = field_.y;
    float y = field_.bottom();
    float h = std::min(height, std::max(0.f, below));
    if (height > below && above > below) {
      h = std::min(height, above);
      y = field_.y - h;
    }
    Node node(Size{field_.width, h});
    node.move_to({field_.x, y});
    return node;
  }

  void draw(Renderer& renderer, const Theme& theme, const Style&, Layout layout, mouse::Cursor) override {
    const MenuStyle s = owner_.menu_style_ ? owner_.menu_style_(theme) : default_menu_style(theme);
    const Rectangle b = layout.bounds();
    renderer.fill_quad(Quad{b, s.border, s.shadow}, s.background);
    LayerScope clip(renderer, b);
    for (std::size_t i = 0; i < owner_.options_.size(); ++i) {
      Rectangle row{b.x, b.y + row_ * static_cast<float>(i), b.width, row_};
      if (row.y >= b.bottom()) break;
      const bool lit = state_.hovered == i;
      if (lit) renderer.fill_quad(Quad{row.shrunk(Padding::all(s.border.width)), {}, {}}, s.selected_background);
      auto para = renderer.text_system().layout(pick_spec(renderer, owner_.options_[i], owner_.text_size_));
      const Rectangle inner = row.shrunk(owner_.padding_);
      renderer.fill_paragraph(para, {inner.x, inner.y + (inner.height - para->min_bounds().height) / 2},
                              lit ? s.selected_text_color : s.text_color, row.intersection(b));
    }
  }

  void update(const Event& event, Layout layout, mouse::Cursor cursor, Renderer&, Clipboard&, Shell& shell) override {
    const Rectangle b = layout.bounds();
    auto index_at = [&](Point p) -> std::optional<std::size_t> {
      if (!b.contains(p) || row_ <= 0) return std::nullopt;
      auto i = static_cast<std::size_t>((p.y - b.y) / row_);
      if (i >= owner_.options_.size()) return std::nullopt;
      return i;
    };
    if (event.is<mouse::CursorMoved>()) {
      if (auto p = cursor.position()) {
        if (auto i = index_at(*p); i && state_.hovered != i) {
          state_.hovered = i;
          shell.request_redraw();
        }
      }
    } else if (const auto* press = event.as<mouse::ButtonPressed>()) {
      auto p = cursor.position();
      if (p && b.contains(*p)) {
        if (auto i = index_at(*p)) choose(*i, shell);
        shell.capture_event();
      } else if (!(p && field_.contains(*p))) {
        // A press elsewhere closes the menu and goes on to what lies beneath; a
        // press on the field is left to the field, which closes it.
        close(shell);
      }
      (void)press;
    } else if (const auto* key = event.as<keyboard::KeyPressed>()) {
      const auto n = owner_.options_.size();
      switch (key->key.named) {
        case keyboard::Named::Escape: close(shell); shell.capture_event(); break;
        case keyboard::Named::ArrowDown:
          if (n > 0) state_.hovered = state_.hovered ? std::min(*state_.hovered + 1, n - 1) : 0;
          shell.capture_event();
          shell.request_redraw();
          break;
        case keyboard::Named::ArrowUp:
          if (n > 0) state_.hovered = state_.hovered && *state_.hovered > 0 ? *state_.hovered - 1 : 0;
          shell.capture_event();
          shell.request_redraw();
          break;
        case keyboard::Named::Enter:
          if (state_.hovered && *state_.hovered < n) choose(*state_.hovered, shell);
          shell.capture_event();
          break;
        default: break;
      }
    }
  }

  mouse::Interaction mouse_interaction(Layout layout, mouse::Cursor cursor, Renderer&) override {
    return cursor.is_over(layout.bounds()) ? mouse::Interaction::Pointer : mouse::Interaction::None;
  }

 private:
  void choose(std::size_t i, Shell& shell) {
    state_.open = false;
    state_.hovered.reset();
    shell.publish(owner_.on_select_(owner_.options_[i]));
    shell.request_redraw();
  }
  void close(Shell& shell) {
    state_.open = false;
    if (owner_.on_close_) shell.publish(*owner_.on_close_);
    shell.request_redraw();
  }

  PickList& owner_;
  PickListState& state_;
  Rectangle field_;
  float row_ = 0;
};

std::unique_ptr<Overlay> PickList::overlay(Tree& tree, Layout layout, Renderer&, Vector translation) {
  auto& state = tree.state_as<PickListState>();
  if (!state.open || options_.empty()) return nullptr;
  return std::make_unique<PickListMenu>(*this, state, layout.bounds().translated(translation));
}

}  // namespace tarvik::ui
