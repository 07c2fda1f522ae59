#include "tarvik/ui/widgets/toggles.h"

#include <algorithm>
#include <cmath>

namespace tarvik::ui {

namespace {
TextSpec label_spec(Renderer& renderer, const std::string& content, std::optional<float> size) {
  TextSpec spec;
  spec.content = content;
  spec.font = renderer.text_system().default_font();
  spec.size = size.value_or(renderer.text_system().default_size());
  spec.wrapping = Wrapping::None;
  return spec;
}
bool left_press_over(const Event& event, mouse::Cursor cursor, const Rectangle& b) {
  const auto* press = event.as<mouse::ButtonPressed>();
  return press != nullptr && press->button == mouse::Button::Left && cursor.is_over(b);
}
}  // namespace

// ---- Toggler

TogglerStyle default_toggler_style(const Theme& theme, TogglerStatus status, bool toggled) {
  TogglerStyle s;
  s.background = toggled ? theme.palette.primary : theme.palette.text.scale_alpha(0.25f);
  if (status == TogglerStatus::Hovered) s.background = s.background.mix(Color::white(), 0.1f);
  s.foreground = toggled ? Color::white() : theme.palette.text;
  if (status == TogglerStatus::Disabled) {
    s.background = s.background.scale_alpha(0.5f);
    s.foreground = s.foreground.scale_alpha(0.5f);
  }
  return s;
}

Node Toggler::layout(Tree&, Renderer& renderer, const Limits& limits) {
  const Size track{2 * size_, size_};
  std::vector<Node> kids;
  kids.emplace_back(track);
  Size intrinsic = track;
  if (label_) {
    auto para = renderer.text_system().layout(label_spec(renderer, *label_, text_size_));
    Size m = para->min_bounds();
    Node label(m);
    label.move_to({track.width + spacing_, std::max(0.f, (size_ - m.height) / 2)});
    intrinsic = {track.width + spacing_ + m.width, std::max(size_, m.height)};
    kids.back().move_to({0, std::max(0.f, (m.height - size_) / 2)});
    kids.push_back(std::move(label));
  }
  const Limits own = limits.width(width_);
  return Node(own.resolve(width_, Length::shrink(), intrinsic), std::move(kids));
}

mouse::Interaction Toggler::mouse_interaction(const Tree&, Layout layout, mouse::Cursor cursor, const Rectangle&,
                                              Renderer&) const {
  if (!cursor.is_over(layout.bounds())) return mouse::Interaction::None;
  return on_toggle_ ? mouse::Interaction::Pointer : mouse::Interaction::NotAllowed;
}

void Toggler::update(Tree& tree, const Event& event, Layout layout, mouse::Cursor cursor, Renderer&, Clipboard&,
                     Shell& shell, const Rectangle&) {
  auto& state = tree.state_as<TogglerState>();
  if (on_toggle_ && left_press_over(event, cursor, layout.bounds())) {
    shell.publish(on_toggle_(!toggled_));
    shell.capture_event();
    return;
  }
  const bool over = cursor.is_over(layout.bounds());
  if (over != state.hovered) shell.request_redraw();
  state.hovered = over;
}

void Toggler::draw(const Tree&, Renderer& renderer, const Theme& theme, const Style& style, Layout layout,
                   mouse::Cursor cursor, const Rectangle& viewport) const {
  TogglerStatus st = !on_toggle_                        ? TogglerStatus::Disabled
                     : cursor.is_over(layout.bounds()) ? TogglerStatus::Hovered
                                                       : TogglerStatus::Active;
  TogglerStyle s = style_ ? style_(theme, st, toggled_) : default_toggler_style(theme, st, toggled_);
  const Rectangle track = layout.child(0).bounds();
  const float radius = s.border_radius.value_or(track.height / 2);
  renderer.fill_quad(Quad{track, Border{s.background_border_color, s.background_border_width, Radius::all(radius)}, {}},
                     s.background);
  const float pad = std::clamp(s.padding_ratio, 0.f, 0.45f) * track.height;
  const float knob = track.height - 2 * pad;
  const float x = toggled_ ? track.right() - pad - knob : track.x + pad;
  const float knob_radius = s.border_radius ? std::max(0.f, *s.border_radius - pad) : knob / 2;
  renderer.fill_quad(Quad{{x, track.y + pad, knob, knob},
                          Border{s.foreground_border_color, s.foreground_border_width, Radius::all(knob_radius)},
                          {}},
                     s.foreground);
  if (label_ && layout.child_count() > 1) {
    auto para = renderer.text_system().layout(label_spec(renderer, *label_, text_size_));
    const Rectangle lb = layout.child(1).bounds();
    renderer.fill_paragraph(para, lb.position(), s.text_color.value_or(style.text_color), lb.intersection(viewport));
  }
}

// ---- Checkbox

CheckboxStyle default_checkbox_style(const Theme& theme, CheckboxStatus status, bool checked) {
  CheckboxStyle s;
  s.background = checked ? Background{theme.palette.primary} : Background{Color::transparent()};
  s.border = Border{checked ? theme.palette.primary : theme.palette.text.scale_alpha(0.5f), 1, Radius::all(2)};
  s.icon_color = Color::white();
  if (status == CheckboxStatus::Hovered) s.border.color = theme.palette.primary;
  if (status == CheckboxStatus::Disabled) s.icon_color = s.icon_color.scale_alpha(0.5f);
  return s;
}

Node Checkbox::layout(Tree&, Renderer& renderer, const Limits& limits) {
  std::vector<Node> kids;
  kids.emplace_back(Size{size_, size_});
  Size intrinsic{size_, size_};
  auto para = renderer.text_system().layout(label_spec(renderer, label_, text_size_));
  Size m = para->min_bounds();
  if (!label_.empty()) {
    Node label(m);
    label.move_to({size_ + spacing_, std::max(0.f, (size_ - m.height) / 2)});
    kids.back().move_to({0, std::max(0.f, (m.height - size_) / 2)});
    intrinsic = {size_ + spacing_ + m.width, std::max(size_, m.height)};
    kids.push_back(std::move(label));
  }
  return Node(limits.resolve(Length::shrink(), Length::shrink(), intrinsic), std::move(kids));
}

mouse::Interaction Checkbox::mouse_interaction(const Tree&, Layout layout, mouse::Cursor cursor, const Rectangle&,
                                               Renderer&) const {
  return on_toggle_ && cursor.is_over(layout.bounds()) ? mouse::Interaction::Pointer : mouse::Interaction::None;
}

void Checkbox::update(Tree&, const Event& event, Layout layout, mouse::Cursor cursor, Renderer&, Clipboard&,
                      Shell& shell, const Rectangle&) {
  if (on_toggle_ && left_press_over(event, cursor, layout.bounds())) {
    shell.publish(on_toggle_(!checked_));
    shell.capture_event();
  }
}

void Checkbox::draw(const Tree&, Renderer& renderer, const Theme& theme, const Style& style, Layout layout,
                    mouse::Cursor cursor, const Rectangle& viewport) const {
  CheckboxStatus st = !on_toggle_                        ? CheckboxStatus::Disabled
                      : cursor.is_over(layout.bounds()) ? CheckboxStatus::Hovered
                                                        : CheckboxStatus::Active;
  CheckboxStyle s = style_ ? style_(theme, st, checked_) : default_checkbox_style(theme, st, checked_);
  const Rectangle box = layout.child(0).bounds();
  renderer.fill_quad(Quad{box, s.border, {}}, s.background);
  if (checked_) {
    auto glyph = renderer.text_system().layout(label_spec(renderer, icon_, size_ * 0.8f));
    Size g = glyph->min_bounds();
    renderer.fill_paragraph(glyph, {box.x + (box.width - g.width) / 2, box.y + (box.height - g.height) / 2},
                            s.icon_color, box.intersection(viewport));
  }
  if (layout.child_count() > 1) {
    auto para = renderer.text_system().layout(label_spec(renderer, label_, text_size_));
    const Rectangle lb = layout.child(1).bounds();
    renderer.fill_paragraph(para, lb.position(), s.text_color.value_or(style.text_color), lb.intersection(viewport));
  }
}

// ---- Slider

SliderStyle default_slider_style(const Theme& theme, SliderStatus status) {
  SliderStyle s;
  s.rail_filled = theme.palette.primary;
  s.rail_empty = theme.palette.text.scale_alpha(0.25f);
  s.handle = status == SliderStatus::Active ? theme.palette.text : Color::white();
  return s;
}

Node Slider::layout(Tree&, Renderer&, const Limits& limits) {
  return Node(limits.width(width_).resolve(width_, Length::fixed(height_), Size{0, height_}));
}

float Slider::value_at(const Rectangle& b, float x) const {
  if (!(max_ > min_)) return min_;
  const float t = b.width > 0 ? std::clamp((x - b.x) / b.width, 0.f, 1.f) : 0.f;
  float v = min_ + t * (max_ - min_);
  if (step_ > 0) v = min_ + std::round((v - min_) / step_) * step_;
  return std::clamp(v, min_, max_);
}

mouse::Interaction Slider::mouse_interaction(const Tree& tree, Layout layout, mouse::Cursor cursor, const Rectangle&,
                                             Renderer&) const {
  if (tree.state_as<SliderState>().dragging) return mouse::Interaction::Grabbing;
  return cursor.is_over(layout.bounds()) ? mouse::Interaction::Grab : mouse::Interaction::None;
}

void Slider::update(Tree& tree, const Event& event, Layout layout, mouse::Cursor cursor, Renderer&, Clipboard&,
                    Shell& shell, const Rectangle&) {
  auto& state = tree.state_as<SliderState>();
  const Rectangle b = layout.bounds();
  auto change = [&](Point p) {
    const float v = value_at(b, p.x);
    if (v != value_) shell.publish(on_change_(v));
  };
  if (left_press_over(event, cursor, b)) {
    state.dragging = true;
    change(*cursor.position());
    shell.capture_event();
  } else if (event.is<mouse::CursorMoved>() && state.dragging) {
    // While dragging, the pointer may leave the rail; its raw position still counts.
    if (cursor.kind() != mouse::Cursor::Kind::Unavailable) change(cursor.raw_point());
    shell.capture_event();
  } else if (const auto* r = event.as<mouse::ButtonReleased>(); r && r->button == mouse::Button::Left &&
                                                                state.dragging) {
    state.dragging = false;
    if (on_release_) shell.publish(*on_release_);
    shell.capture_event();
  }
}

void Slider::draw(const Tree& tree, Renderer& renderer, const Theme& theme, const Style&, Layout layout,
                  mouse::Cursor cursor, const Rectangle&) const {
  const auto& state = tree.state_as<SliderState>();
  const Rectangle b = layout.bounds();
  SliderStatus st = state.dragging                ? SliderStatus::Dragged
                    : cursor.is_over(b) ? SliderStatus::Hovered
                                        : SliderStatus::Active;
  SliderStyle s = style_ ? style_(theme, st) : default_slider_style(theme, st);
  const float t = max_ > min_ ? std::clamp((value_ - min_) / (max_ - min_), 0.f, 1.f) : 0.f;
  const float cx = b.x + t * b.width, cy = b.y + b.height / 2;
  const Radius rr = Radius::all(s.rail_width / 2);
  renderer.fill_quad(Quad{{b.x, cy - s.rail_width / 2, cx - b.x, s.rail_width}, Border{{}, 0, rr}, {}}, s.rail_filled);
  renderer.fill_quad(Quad{{cx, cy - s.rail_width / 2, b.right() - cx, s.rail_width}, Border{{}, 0, rr}, {}},
                     s.rail_empty);
  const float r = s.handle_radius;
  renderer.fill_quad(Quad{{cx - r, cy - r, 2 * r, 2 * r}, Border{s.handle_border, s.handle_border_width, Radius::all(r)}, {}},
                     s.handle);
}

// ---- Progress bar

ProgressBarStyle default_progress_bar_style(const Theme& theme) {
  ProgressBarStyle s;
  s.background = theme.palette.text.scale_alpha(0.15f);
  s.bar = theme.palette.primary;
  return s;
}

float ProgressBar::fraction() const {
  if (!(max_ > min_) || std::isnan(value_)) return 0.f;
  return std::clamp((value_ - min_) / (max_ - min_), 0.f, 1.f);
}

Node ProgressBar::layout(Tree&, Renderer&, const Limits& limits) {
  return Node(limits.width(length_).resolve(length_, Length::fixed(girth_), Size{0, girth_}));
}

void ProgressBar::draw(const Tree&, Renderer& renderer, const Theme& theme, const Style&, Layout layout,
                       mouse::Cursor, const Rectangle&) const {
  ProgressBarStyle s = style_ ? style_(theme) : default_progress_bar_style(theme);
  const Rectangle b = layout.bounds();
  renderer.fill_quad(Quad{b, s.border, {}}, s.background);
  const float w = b.width * fraction();
  if (w > 0) renderer.fill_quad(Quad{{b.x, b.y, w, b.height}, Border{{}, 0, s.border.radius}, {}}, s.bar);
}

}  // namespace tarvik::ui
