#include "tarvik/ui/subscription.h"

#include <cstdio>
#include <set>

namespace tarvik::ui {

struct Sender::Channel {
  std::mutex mu;
  std::condition_variable cv;
  std::deque<Message> items;
  std::size_t capacity = 1;
  bool closed = false;
  std::function<void()> wake;
};

bool Sender::send(Message m) {
  std::unique_lock lock(channel_->mu);
  channel_->cv.wait(lock, [&] { return channel_->closed || channel_->items.size() < channel_->capacity; });
  if (channel_->closed) return false;
  channel_->items.push_back(std::move(m));
  // Under the lock: once the source is stopped, no wake reaches the runtime, which
  // may be gone by then. Waking only posts a note, so holding the lock is cheap.
  if (channel_->wake) channel_->wake();
  return true;
}

bool Sender::stopped() const {
  std::lock_guard lock(channel_->mu);
  return channel_->closed;
}

bool Sender::wait_for_stop(std::chrono::nanoseconds d) const {
  std::unique_lock lock(channel_->mu);
  return channel_->cv.wait_for(lock, d, [&] { return channel_->closed; });
}

// ---- Subscription

Subscription Subscription::batch(std::vector<Subscription> parts) {
  Subscription s;
  for (auto& p : parts) {
    for (auto& r : p.recipes_) s.recipes_.push_back(std::move(r));
  }
  return s;
}

Subscription Subscription::every(std::chrono::nanoseconds period, std::function<Message(Instant)> f,
                                 std::string key) {
  Subscription s;
  Recipe r;
  r.kind = Kind::Every;
  r.identity = "every:" + std::to_string(period.count()) + ":" + key;
  r.period = std::max(period, std::chrono::nanoseconds{1});
  r.on_time = std::move(f);
  s.recipes_.push_back(std::move(r));
  return s;
}

Subscription Subscription::at(Instant when, Message m, std::string key) {
  Subscription s;
  Recipe r;
  r.kind = Kind::At;
  r.identity = "at:" + std::to_string(when.time_since_epoch().count()) + ":" + key;
  r.at = when;
  r.message = std::move(m);
  s.recipes_.push_back(std::move(r));
  return s;
}

Subscription Subscription::frames(std::function<Message(Instant)> f, std::string key) {
  Subscription s;
  Recipe r;
  r.kind = Kind::Frames;
  r.identity = "frames:" + key;
  r.on_time = std::move(f);
  s.recipes_.push_back(std::move(r));
  return s;
}

Subscription Subscription::events(std::string key, EventFilter filter) {
  Subscription s;
  Recipe r;
  r.kind = Kind::Events;
  r.identity = "events:" + key;
  r.filter = std::move(filter);
  s.recipes_.push_back(std::move(r));
  return s;
}

Subscription Subscription::channel(std::string key, std::size_t buffer, std::function<void(Sender&)> producer) {
  Subscription s;
  Recipe r;
  r.kind = Kind::Channel;
  r.identity = "channel:" + key;
  r.buffer = std::max<std::size_t>(buffer, 1);
  r.producer = std::move(producer);
  s.recipes_.push_back(std::move(r));
  return s;
}

Subscription Subscription::map(const Mapper& f) && {
  for (auto& r : recipes_) {
    if (r.mapper) {
      r.mapper = [inner = r.mapper, f](Message m) { return f(inner(std::move(m))); };
    } else {
      r.mapper = f;
    }
  }
  return std::move(*this);
}

// ---- Tracker

struct SubscriptionTracker::Running {
  Subscription::Recipe recipe;
  Instant next{};
  bool fired = false;
  std::shared_ptr<Sender::Channel> channel;
  std::thread thread;

  Message out(Message m) const { return recipe.mapper ? recipe.mapper(std::move(m)) : m; }
};

SubscriptionTracker::SubscriptionTracker(Clock& clock, std::function<void()> wake)
    : clock_(clock), wake_(std::move(wake)) {}

SubscriptionTracker::~SubscriptionTracker() {
  for (auto& [id, r] : running_) stop(*r);
}

void SubscriptionTracker::stop(Running& r) {
  if (!r.channel) return;
  {
    std::lock_guard lock(r.channel->mu);
    r.channel->closed = true;
    r.channel->wake = nullptr;
  }
  r.channel->cv.notify_all();
  // Producers return once their send fails; one stuck elsewhere must not block the
  // user interface, so the thread is let go. The channel outlives it.
  if (r.thread.joinable()) r.thread.detach();
}

std::size_t SubscriptionTracker::starts(const std::string& identity) const {
  auto it = starts_.find(identity);
  return it == starts_.end() ? 0 : it->second;
}

void SubscriptionTracker::update(const Subscription& subscription) {
  std::set<std::string> wanted;
  for (const auto& recipe : subscription.recipes()) {
    if (!wanted.insert(recipe.identity).second) continue;  // the same source twice runs once
    auto it = running_.find(recipe.identity);
    if (it != running_.end()) {
      // Same source: keep it running, with the newest way of making messages.
      it->second->recipe.on_time = recipe.on_time;
      it->second->recipe.filter = recipe.filter;
      it->second->recipe.mapper = recipe.mapper;
      it->second->recipe.message = recipe.message;
      continue;
    }
    auto r = std::make_unique<Running>();
    r->recipe = recipe;
    ++starts_[recipe.identity];
    switch (recipe.kind) {
      case Subscription::Kind::Every: r->next = clock_.monotonic_now() + recipe.period; break;
      case Subscription::Kind::At: r->next = recipe.at; break;
      case Subscription::Kind::Channel: {
        r->channel = std::make_shared<Sender::Channel>();
        r->channel->capacity = recipe.buffer;
        r->channel->wake = wake_;
        auto channel = r->channel;
        auto producer = recipe.producer;
        r->thread = std::thread([channel, producer] {
          Sender sender(channel);
          try {
            producer(sender);
          } catch (const std::exception& e) {
            std::fprintf(stderr, "tarvik: stream source failed: %s\n", e.what());
          } catch (...) {
            std::fprintf(stderr, "tarvik: stream source failed\n");
          }
        });
        break;
      }
      case Subscription::Kind::Frames:
      case Subscription::Kind::Events: break;
    }
    running_.emplace(recipe.identity, std::move(r));
  }
  for (auto it = running_.begin(); it != running_.end();) {
    if (wanted.count(it->first) == 0) {
      stop(*it->second);
      it = running_.erase(it);
    } else {
      ++it;
    }
  }
}

std::vector<Message> SubscriptionTracker::poll() {
  std::vector<Message> out;
  const Instant now = clock_.monotonic_now();
  for (auto& [id, r] : running_) {
    switch (r->recipe.kind) {
      case Subscription::Kind::Every:
        if (r->next <= now) {
          out.push_back(r->out(r->recipe.on_time(now)));
          // Missed ticks are not made up: the next one follows on the same grid.
          auto behind = (now - r->next) / r->recipe.period;
          r->next += r->recipe.period * (behind + 1);
        }
        break;
      case Subscription::Kind::At:
        if (!r->fired && r->next <= now) {
          r->fired = true;
          out.push_back(r->out(r->recipe.message));
        }
        break;
      case Subscription::Kind::Channel: {
        std::deque<Message> items;
        {
          std::lock_guard lock(r->channel->mu);
          items.swap(r->channel->items);
        }
        r->channel->cv.notify_all();
        for (auto& m : items) out.push_back(r->out(std::move(m)));
        break;
      }
      case Subscription::Kind::Frames:
      case Subscription::Kind::Events: break;
    }
  }
  return out;
}

std::vector<Message> SubscriptionTracker::frame(Instant now) {
  std::vector<Message> out;
  for (auto& [id, r] : running_) {
    if (r->recipe.kind == Subscription::Kind::Frames) out.push_back(r->out(r->recipe.on_time(now)));
  }
  return out;
}

std::vector<Message> SubscriptionTracker::event(const Event& event, EventStatus status, WindowId window) {
  std::vector<Message> out;
  for (auto& [id, r] : running_) {
    if (r->recipe.kind != Subscription::Kind::Events) continue;
    if (auto m = r->recipe.filter(event, status, window)) out.push_back(r->out(std::move(*m)));
  }
  return out;
}

std::optional<Instant> SubscriptionTracker::next_deadline() const {
  std::optional<Instant> next;
  for (const auto& [id, r] : running_) {
    bool timed = r->recipe.kind == Subscription::Kind::Every ||
                 (r->recipe.kind == Subscription::Kind::At && !r->fired);
    if (timed && (!next || r->next < *next)) next = r->next;
  }
  return next;
}

bool SubscriptionTracker::wants_frames() const {
  for (const auto& [id, r] : running_) {
    if (r->recipe.kind == Subscription::Kind::Frames) return true;
  }
  return false;
}

}  // namespace tarvik::ui
