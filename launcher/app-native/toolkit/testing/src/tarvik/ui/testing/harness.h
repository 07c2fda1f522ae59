#pragma once
// The headless harness: sets views into a kept tree, lays them out, records what
// they draw and feeds them synthetic pointer, key and wheel events, with a fake clock.
#include <memory>
#include <string>
#include <vector>

#include "tarvik/clock.h"
#include "tarvik/ui/display_list.h"
#include "tarvik/ui/testing/fake_text.h"
#include "tarvik/ui/user_interface.h"

namespace tarvik::ui::testing {

class Harness {
 public:
  // With no text system, a FakeTextSystem is used. While the harness lives, its fake
  // clock is the process's default clock, so widgets that read the time see it.
  explicit Harness(Size viewport = {800, 600}, TextSystem* text = nullptr);
  ~Harness() = default;
  Harness(const Harness&) = delete;
  Harness& operator=(const Harness&) = delete;

  // Builds the next frame: the kept tree is diffed against `root` and laid out.
  void view(Element root);
  void resize(Size viewport);
  const Node& layout() const { return ui_.layout(); }
  std::string layout_dump() const { return dump_layout(ui_.layout()); }
  // Records one frame (the previous recording is replaced).
  const DisplayList& draw(const Theme& theme = Theme::dark_theme());

  // Pointer.
  void move_to(Point p);
  void leave();
  void press(mouse::Button b = mouse::Button::Left);
  void release(mouse::Button b = mouse::Button::Left);
  void click(Point p, mouse::Button b = mouse::Button::Left);
  void wheel_lines(float x, float y);
  void wheel_pixels(float x, float y);
  // Keyboard.
  void key(keyboard::Named named, keyboard::Modifiers modifiers = {});
  void key_text(const std::string& text, keyboard::Modifiers modifiers = {});
  // An input method's composition: a preedit shown at the cursor, then the commit.
  void input_method_preedit(const std::string& text);
  void input_method_commit(const std::string& text);
  // A redraw-request event stamped with the fake clock's time.
  void redraw_event();
  void event(const Event& e);

  mouse::Cursor cursor() const;
  mouse::Interaction interaction() { return ui_.mouse_interaction(cursor(), list_); }
  const std::vector<Message>& messages() const { return messages_; }
  std::vector<Message> take_messages();
  // Merged redraw request of every event since the last `take_redraw`.
  RedrawRequest take_redraw();
  EventStatus last_status() const { return last_status_; }

  std::optional<std::any> operate(std::unique_ptr<Operation> op) { return ui_.run_operation(std::move(op), list_); }
  void operate_with(Operation& op) { ui_.operate(list_, op); }

  FakeClock& clock() { return clock_; }
  UserInterface& ui() { return ui_; }
  TextSystem& text() { return *text_; }
  Clipboard& clipboard() { return clipboard_; }
  const DisplayList& display_list() const { return list_; }

 private:
  FakeTextSystem own_text_;
  TextSystem* text_;
  DisplayList list_;
  UserInterface ui_;
  Size viewport_;
  Point pointer_{};
  bool pointer_inside_ = false;
  MemoryClipboard clipboard_;
  FakeClock clock_;
  ScopedDefaultClock use_clock_{clock_};  // widgets that read the time see the fake one
  std::vector<Message> messages_;
  RedrawRequest redraw_ = RedrawRequest::wait();
  EventStatus last_status_ = EventStatus::Ignored;
};

}  // namespace tarvik::ui::testing
