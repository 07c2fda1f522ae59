#pragma once
// What a widget's update may ask of the program: publish messages, request redraws,
// capture the event, invalidate the layout.
#include <vector>

#include "tarvik/ui/event.h"
#include "tarvik/ui/message.h"

namespace tarvik::ui {

// When the window wants to be drawn again.
class RedrawRequest {
 public:
  enum class Kind : std::uint8_t { Wait, NextFrame, At };
  RedrawRequest() = default;  // wait for events
  static RedrawRequest wait() { return {}; }
  static RedrawRequest next_frame() { return RedrawRequest(Kind::NextFrame, {}); }
  static RedrawRequest at(Instant t) { return RedrawRequest(Kind::At, t); }

  Kind kind() const { return kind_; }
  Instant instant() const { return at_; }

  // Merge rule: the next frame beats an instant, of two instants the earlier one
  // stays, and waiting is replaced by any request.
  void merge(const RedrawRequest& o) {
    if (o.kind_ == Kind::Wait || kind_ == Kind::NextFrame) return;
    if (o.kind_ == Kind::NextFrame || kind_ == Kind::Wait || o.at_ < at_) *this = o;
  }
  friend bool operator==(const RedrawRequest&, const RedrawRequest&) = default;

 private:
  RedrawRequest(Kind k, Instant t) : kind_(k), at_(t) {}
  Kind kind_ = Kind::Wait;
  Instant at_{};
};

class Shell {
 public:
  explicit Shell(std::vector<Message>& messages) : messages_(&messages) {}

  void publish(Message m) { messages_->push_back(std::move(m)); }
  void request_redraw() { redraw_.merge(RedrawRequest::next_frame()); }
  void request_redraw_at(Instant t) { redraw_.merge(RedrawRequest::at(t)); }
  void request_redraw(const RedrawRequest& r) { redraw_.merge(r); }
  void capture_event() { status_ = EventStatus::Captured; }
  void invalidate_layout() { layout_invalid_ = true; }
  void invalidate_widgets() { widgets_invalid_ = true; }

  bool is_event_captured() const { return status_ == EventStatus::Captured; }
  EventStatus event_status() const { return status_; }
  const RedrawRequest& redraw_request() const { return redraw_; }
  bool is_layout_invalid() const { return layout_invalid_; }
  bool are_widgets_invalid() const { return widgets_invalid_; }
  const std::vector<Message>& messages() const { return *messages_; }

  // Takes over everything but the messages of a nested shell.
  void merge(const Shell& other) {
    redraw_.merge(other.redraw_);
    if (other.is_event_captured()) capture_event();
    layout_invalid_ = layout_invalid_ || other.layout_invalid_;
    widgets_invalid_ = widgets_invalid_ || other.widgets_invalid_;
  }

 private:
  std::vector<Message>* messages_;
  RedrawRequest redraw_;
  EventStatus status_ = EventStatus::Ignored;
  bool layout_invalid_ = false;
  bool widgets_invalid_ = false;
};

}  // namespace tarvik::ui
