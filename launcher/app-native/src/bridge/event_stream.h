#pragma once
// The back end's events, followed for the whole life of the window: every event published
// after the stream began reaches the update function as one `SessionEvent` message, with its
// texts in the current language.
#include <chrono>
#include <functional>

#include "bridge/backend_cell.h"
#include "tarvik/clock.h"
#include "tarvik/json_io.h"
#include "tarvik/ui/subscription.h"

namespace tarvik::app {

inline constexpr std::size_t kEventChannelSize = 64;
// How long an ended stream rests before it starts again while the back end exists.
inline constexpr std::chrono::seconds kEventStreamRestart{2};

// The event as the window shows it: "words" resolved into "phase", "message" and "error"
// put into the current language (their English is dropped). A non-object passes unchanged.
Json localize_backend_event(Json event);

// Where the stream hands its events: `send` waits while the receiver is full and answers
// false once the receiver is gone; `wait_for_stop` waits up to `d` and answers whether the
// receiver is gone.
class EventSink {
 public:
  virtual ~EventSink() = default;
  virtual bool send(Json event) = 0;
  virtual bool wait_for_stop(std::chrono::nanoseconds d) = 0;
};

// Follows the back end's events into `sink` until the receiver is gone. Without a back end
// it ends at once. A run that ends while the back end exists (its queue's lock broken)
// starts again after `kEventStreamRestart` on `clock`; the first such end is told to `log`
// (standard error when empty).
void run_backend_event_stream(const BackendCell& cell, EventSink& sink, Clock& clock,
                              const std::function<void(std::string_view)>& log = {});

// The subscription source: the stream above behind the 64-event channel.
ui::Subscription backend_event_subscription(const BackendCell& cell, Clock& clock);

}  // namespace tarvik::app
