#include "tarvik/ui/testing/harness.h"

namespace tarvik::ui::testing {

Harness::Harness(Size viewport, TextSystem* text)
    : text_(text != nullptr ? text : &own_text_), list_(*text_), viewport_(viewport) {}

void Harness::view(Element root) { ui_.rebuild(std::move(root), viewport_, list_); }

void Harness::resize(Size viewport) {
  viewport_ = viewport;
  ui_.relayout(viewport, list_);
}

const DisplayList& Harness::draw(const Theme& theme) {
  list_.clear();
  ui_.draw(list_, theme, Style{theme.palette.text}, cursor());
  return list_;
}

mouse::Cursor Harness::cursor() const {
  return pointer_inside_ ? mouse::Cursor::available(pointer_) : mouse::Cursor::unavailable();
}

void Harness::event(const Event& e) {
  auto result = ui_.update(std::span<const Event>(&e, 1), cursor(), list_, clipboard_);
  for (auto& m : result.messages) messages_.push_back(std::move(m));
  redraw_.merge(result.redraw);
  last_status_ = result.statuses.empty() ? EventStatus::Ignored : result.statuses.front();
}

void Harness::move_to(Point p) {
  pointer_ = p;
  pointer_inside_ = true;
  event(make_event(mouse::CursorMoved{p}));
}

void Harness::leave() {
  pointer_inside_ = false;
  event(make_event(mouse::CursorLeft{}));
}

void Harness::press(mouse::Button b) { event(make_event(mouse::ButtonPressed{b})); }
void Harness::release(mouse::Button b) { event(make_event(mouse::ButtonReleased{b})); }

void Harness::click(Point p, mouse::Button b) {
  move_to(p);
  press(b);
  release(b);
}

void Harness::wheel_lines(float x, float y) {
  event(make_event(mouse::WheelScrolled{{mouse::ScrollDelta::Unit::Lines, x, y}}));
}

void Harness::wheel_pixels(float x, float y) {
  event(make_event(mouse::WheelScrolled{{mouse::ScrollDelta::Unit::Pixels, x, y}}));
}

void Harness::key(keyboard::Named named, keyboard::Modifiers modifiers) {
  event(make_event(keyboard::KeyPressed{keyboard::Key::named_key(named), modifiers, {}, false}));
  event(make_event(keyboard::KeyReleased{keyboard::Key::named_key(named), modifiers}));
}

void Harness::key_text(const std::string& text, keyboard::Modifiers modifiers) {
  event(make_event(keyboard::KeyPressed{keyboard::Key::character(text), modifiers, text, false}));
  event(make_event(keyboard::KeyReleased{keyboard::Key::character(text), modifiers}));
}

void Harness::input_method_preedit(const std::string& text) {
  event(make_event(keyboard::InputMethod{keyboard::InputMethod::Kind::Preedit, text, text.size()}));
}

void Harness::input_method_commit(const std::string& text) {
  event(make_event(keyboard::InputMethod{keyboard::InputMethod::Kind::Commit, text, std::nullopt}));
}

void Harness::redraw_event() { event(make_event(window::RedrawRequested{clock_.monotonic_now()})); }

std::vector<Message> Harness::take_messages() {
  std::vector<Message> out;
  out.swap(messages_);
  return out;
}

RedrawRequest Harness::take_redraw() {
  RedrawRequest r = redraw_;
  redraw_ = RedrawRequest::wait();
  return r;
}

}  // namespace tarvik::ui::testing
