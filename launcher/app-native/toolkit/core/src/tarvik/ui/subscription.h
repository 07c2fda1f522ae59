#pragma once
// Subscriptions: the outside sources the program listens to, returned after every
// update and compared by identity with what runs. A source that stays keeps running,
// a new one starts, one that is no longer returned stops.
#include <chrono>
#include <condition_variable>
#include <deque>
#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <thread>
#include <vector>

#include "tarvik/clock.h"
#include "tarvik/ui/event.h"
#include "tarvik/ui/message.h"

namespace tarvik::ui {

// The sending end of a bounded stream. `send` waits while the buffer is full and
// returns false once the subscription has stopped; a producer then returns.
class Sender {
 public:
  struct Channel;
  explicit Sender(std::shared_ptr<Channel> c) : channel_(std::move(c)) {}
  bool send(Message m);
  bool stopped() const;
  // Waits up to `d` for the stop; true when stopped. Producers that poll use it
  // instead of sleeping.
  bool wait_for_stop(std::chrono::nanoseconds d) const;

 private:
  std::shared_ptr<Channel> channel_;
};

class Subscription {
 public:
  enum class Kind : std::uint8_t { Every, At, Frames, Events, Channel };
  using Mapper = std::function<Message(Message)>;
  using EventFilter = std::function<std::optional<Message>(const Event&, EventStatus, WindowId)>;

  struct Recipe {
    Kind kind = Kind::Every;
    std::string identity;
    std::chrono::nanoseconds period{};
    Instant at{};
    Message message;
    std::function<Message(Instant)> on_time;  // Every and Frames
    EventFilter filter;
    std::size_t buffer = 0;
    std::function<void(Sender&)> producer;
    Mapper mapper;  // applied to everything the source yields
  };

  Subscription() = default;
  static Subscription none() { return {}; }
  static Subscription batch(std::vector<Subscription> parts);
  // A message every `period`, the first one a full period after the start. Two
  // timers with the same period and key are one source.
  static Subscription every(std::chrono::nanoseconds period, std::function<Message(Instant)> f,
                            std::string key = {});
  // One message at `when` (at once, when it has passed).
  static Subscription at(Instant when, Message m, std::string key = {});
  // A message for every drawn frame, with the frame's time.
  static Subscription frames(std::function<Message(Instant)> f, std::string key = {});
  // Window, keyboard and mouse events, with whether a widget captured them.
  static Subscription events(std::string key, EventFilter filter);
  // A bounded stream fed by `producer` on a thread of its own.
  static Subscription channel(std::string key, std::size_t buffer, std::function<void(Sender&)> producer);

  Subscription map(const Mapper& f) &&;
  const std::vector<Recipe>& recipes() const { return recipes_; }

 private:
  std::vector<Recipe> recipes_;
};

class SubscriptionTracker {
 public:
  // `wake` is called from producer threads when a stream has items.
  SubscriptionTracker(Clock& clock, std::function<void()> wake);
  ~SubscriptionTracker();
  SubscriptionTracker(const SubscriptionTracker&) = delete;
  SubscriptionTracker& operator=(const SubscriptionTracker&) = delete;

  void update(const Subscription& subscription);
  // Due timers and stream items.
  std::vector<Message> poll();
  std::vector<Message> frame(Instant now);
  std::vector<Message> event(const Event& event, EventStatus status, WindowId window);
  std::optional<Instant> next_deadline() const;
  bool wants_frames() const;
  std::size_t running() const { return running_.size(); }
  bool is_running(const std::string& identity) const { return running_.count(identity) != 0; }
  // How many times a source with this identity was started, for tests.
  std::size_t starts(const std::string& identity) const;

 private:
  struct Running;
  void stop(Running& r);

  Clock& clock_;
  std::function<void()> wake_;
  std::map<std::string, std::unique_ptr<Running>> running_;
  std::map<std::string, std::size_t> starts_;
};

}  // namespace tarvik::ui
