#include "bridge/event_stream.h"

#include <array>
#include <cstdio>
#include <memory>
#include <string>

#include "app/messages.h"
#include "i18n/translation.h"

namespace tarvik::app {

Json localize_backend_event(Json event) {
  if (!event.is_object()) return event;
  auto words = event.find("words");
  if (words != event.end()) {
    if (auto phase = resolve_localized_text(current_language(), *words)) event["phase"] = std::move(*phase);
  }
  static constexpr std::array<std::string_view, 2> kKeys{"message", "error"};
  for (std::string_view key : kKeys) {
    auto it = event.find(key);
    if (it != event.end() && it->is_string()) *it = std::string(translate(it->get_ref<const std::string&>()));
  }
  return event;
}

namespace {

// How often a waiting stream looks whether its receiver is gone.
constexpr std::chrono::milliseconds kStopCheck{50};

enum class RunEnd { ReceiverGone, QueueBroken };

// One run over one reference to the queue, from its newest event on.
RunEnd follow_queue(BackendEventQueue& queue, EventSink& sink) {
  auto latest = current_event_cursor(queue);
  if (!latest) return RunEnd::QueueBroken;
  std::uint64_t cursor = *latest;
  for (;;) {
    // The ticket comes before the read: an event published after the read wakes the wait.
    const std::uint64_t ticket = queue.wake_ticket();
    auto events = read_backend_events(queue, cursor);
    if (!events) {
      // Too far behind, or a cursor the queue no longer knows: skip to the newest event.
      auto newest = current_event_cursor(queue);
      if (!newest) return RunEnd::QueueBroken;
      cursor = *newest;
      continue;
    }
    if (events->empty()) {
      while (!queue.wait_for_publish_since(ticket, kStopCheck))
        if (sink.wait_for_stop(std::chrono::nanoseconds{0})) return RunEnd::ReceiverGone;
      continue;
    }
    for (auto& event : *events) {
      cursor = event.sequence;
      if (!sink.send(localize_backend_event(std::move(event.event)))) return RunEnd::ReceiverGone;
    }
  }
}

class SenderSink final : public EventSink {
 public:
  explicit SenderSink(ui::Sender& sender) : sender_(sender) {}
  bool send(Json event) override { return sender_.send(Message(AppMsg::SessionEvent, std::move(event))); }
  bool wait_for_stop(std::chrono::nanoseconds d) override { return sender_.wait_for_stop(d); }

 private:
  ui::Sender& sender_;
};

}  // namespace

void run_backend_event_stream(const BackendCell& cell, EventSink& sink, Clock& clock,
                              const std::function<void(std::string_view)>& log) {
  bool told = false;
  for (;;) {
    std::optional<BackendSlotValue> slot;
    while (!(slot = cell.peek()))
      if (sink.wait_for_stop(kStopCheck)) return;
    if (!slot->handle) return;  // no back end: no events, for good
    // Keep the queue, not the back end.
    std::shared_ptr<BackendEventQueue> queue = slot->handle->state->event_queue;
    slot.reset();
    if (!queue || follow_queue(*queue, sink) == RunEnd::ReceiverGone) return;
    queue.reset();
    const Clock::Instant due = clock.monotonic_now() + kEventStreamRestart;
    if (!told) {
      told = true;
      constexpr std::string_view kNote = "Backend event stream ended: the event queue's lock is broken; starting again";
      if (log) log(kNote);
      else std::fprintf(stderr, "tarvik: %.*s\n", static_cast<int>(kNote.size()), kNote.data());
    }
    while (clock.monotonic_now() < due)
      if (sink.wait_for_stop(std::chrono::milliseconds(10))) return;
  }
}

ui::Subscription backend_event_subscription(const BackendCell& cell, Clock& clock) {
  return ui::Subscription::channel("backend-events", kEventChannelSize, [&cell, &clock](ui::Sender& sender) {
    SenderSink sink(sender);
    run_backend_event_stream(cell, sink, clock);
  });
}

}  // namespace tarvik::app
