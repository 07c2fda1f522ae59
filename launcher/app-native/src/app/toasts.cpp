#include "app/toasts.h"

#include <algorithm>
#include <atomic>
#include <chrono>
#include <condition_variable>
#include <memory>
#include <mutex>

#include "app/messages.h"
#include "i18n/translation.h"

namespace tarvik::app {
namespace {

using namespace std::chrono_literals;
using Instant = Clock::Instant;

// The inbox. The lock guards only the list and is held for one append or one swap;
// `waiting` lives outside it so that a drain can look without locking. A push sets it
// after releasing the lock and a drain clears it under the lock while taking the list,
// so a request is never left behind.
struct Inbox {
  std::mutex lock;
  std::vector<ToastRequest> list;
  std::atomic<bool> waiting{false};
  std::mutex waker_lock;
  std::function<void()> waker;
};

// Never destroyed: the inbox's subscription thread and workers pushing toasts may still run
// while the process ends.
Inbox& inbox() {
  static Inbox* box = new Inbox();
  return *box;
}

void push(ToastRequest request) {
  Inbox& box = inbox();
  {
    std::lock_guard guard(box.lock);
    box.list.push_back(std::move(request));
  }
  box.waiting.store(true, std::memory_order_release);
  std::function<void()> wake;
  {
    std::lock_guard guard(box.waker_lock);
    wake = box.waker;
  }
  if (wake) wake();
}

constexpr auto kLeaveTime = 320ms;
constexpr auto kHoverGrace = 1500ms;
constexpr auto kHoverLimit = 15s;

std::chrono::seconds secs(std::uint64_t s) { return std::chrono::seconds(static_cast<std::int64_t>(s)); }

bool silenced(const NotificationPrefs& p, std::optional<ToastKind> kind, NotificationTopic topic) {
  if (kind == ToastKind::Error) return false;
  if (p.dnd_on || (p.dnd_playing && p.game_running)) return true;
  switch (topic) {
    case NotificationTopic::Online: return p.online_off;
    case NotificationTopic::Requests: return p.requests_off;
    case NotificationTopic::Messages: return p.messages_off;
    case NotificationTopic::Game: return p.game_off;
    case NotificationTopic::Other: return false;
  }
  return false;
}

void record_note(NotificationState& state, NotificationNote note) {
  state.notes_changed = true;
  if (!state.notes.empty()) {
    NotificationNote& newest = state.notes.front();
    if (newest.title == note.title && newest.body == note.body) {
      newest.time_ms = note.time_ms;
      newest.read = newest.read && note.read;
      return;
    }
  }
  state.notes.push_front(std::move(note));
  while (state.notes.size() > kMaxNotes) state.notes.pop_back();
}

// A hovered toast's end: at least `now` + 1.5 s, never past created + lifetime + 15 s.
Instant held_end(const Toast& t, Instant now) {
  const Instant end = *t.end;
  const Instant cap = std::max(end, t.created + secs(t.lifetime_s) + kHoverLimit);
  return std::min(cap, std::max(end, now + kHoverGrace));
}

}  // namespace

// ---- Inbox

void push_toast(ToastKind kind, std::string_view title, std::string_view body) {
  push(ToastRequest{std::string(title), std::string(body), kind});
}
void push_toast_owned(ToastKind kind, std::string&& title, std::string&& body) {
  push(ToastRequest{std::move(title), std::move(body), kind});
}
void push_toast_owned_title(ToastKind kind, std::string&& title, std::string_view body) {
  push(ToastRequest{std::move(title), std::string(body), kind});
}
void push_toast_owned_body(ToastKind kind, std::string_view title, std::string&& body) {
  push(ToastRequest{std::string(title), std::move(body), kind});
}
void push_success_toast(std::string_view title, std::string_view body) {
  push(ToastRequest{std::string(title), std::string(body), ToastKind::Success});
}

std::mutex& toast_inbox_lock() { return inbox().lock; }

bool toast_requests_waiting() { return inbox().waiting.load(std::memory_order_acquire); }

std::vector<ToastRequest> take_toast_requests() {
  Inbox& box = inbox();
  std::vector<ToastRequest> taken;
  if (!box.waiting.load(std::memory_order_acquire)) return taken;
  std::lock_guard guard(box.lock);
  taken.swap(box.list);
  box.waiting.store(false, std::memory_order_release);
  return taken;
}

std::function<void()> set_toast_waker(std::function<void()> waker) {
  Inbox& box = inbox();
  std::lock_guard guard(box.waker_lock);
  std::swap(box.waker, waker);
  return waker;
}

ui::Subscription toast_inbox_subscription() {
  return ui::Subscription::channel("toast-inbox", 4, [](ui::Sender& sender) {
    struct Signal {
      std::mutex m;
      std::condition_variable cv;
      bool pending = false;
    };
    auto signal = std::make_shared<Signal>();
    std::function<void()> before = set_toast_waker([signal] {
      {
        std::lock_guard guard(signal->m);
        signal->pending = true;
      }
      signal->cv.notify_one();
    });
    // Looked at only once the waker is in place: a push that came before it has raised the
    // flag by now, and every later push calls the waker.
    if (toast_requests_waiting()) {
      std::lock_guard guard(signal->m);
      signal->pending = true;
    }
    while (!sender.stopped()) {
      std::unique_lock l(signal->m);
      // The stop has no signal of its own, so the wait looks at it now and then.
      if (!signal->cv.wait_for(l, 100ms, [&] { return signal->pending; })) continue;
      signal->pending = false;
      l.unlock();
      if (!sender.send(Message(AppMsg::Idle))) break;
    }
    set_toast_waker(std::move(before));
  });
}

// ---- Live toasts

KindLook kind_look(ToastKind kind) {
  switch (kind) {
    case ToastKind::Error: return {20, resolve_pair({0xdf676b, 0xb43339}), 10, true};
    case ToastKind::Warning: return {43, resolve_pair({0xe3b341, 0x815c00}), 8, false};
    case ToastKind::Success: return {17, resolve_pair({0x4fbf6a, 0x217037}), 4, false};
    case ToastKind::Info: return {10, accent_strong_color(), 6, false};
  }
  return {10, accent_strong_color(), 6, false};
}

void add_toast(NotificationState& state, std::optional<ToastKind> kind, NotificationTopic topic,
               std::uint8_t icon, ui::Color colour, std::string title, std::string body,
               std::optional<ToastAction> action, bool keep_unread, std::uint64_t lifetime_s) {
  Clock& clock = state.clock != nullptr ? *state.clock : default_clock();
  const Instant now = clock.monotonic_now();
  const auto wall_ms = static_cast<std::uint64_t>(clock.unix_millis());
  const bool quiet = silenced(state.prefs, kind, topic);
  const bool success = kind == ToastKind::Success;
  const ClassifiedColor classified = classify_theme_color(colour);

  std::optional<bool> entry_read;  // none: no entry
  if (keep_unread) {
    entry_read = false;
  } else if (topic == NotificationTopic::Online && quiet) {
    return;
  } else if (!quiet) {
    if (!success) entry_read = true;
  } else if (!success) {
    entry_read = false;
  }
  if (entry_read) {
    record_note(state, NotificationNote{title, body, action, wall_ms, classified.color, classified.role, *entry_read,
                                        kind, topic, icon});
  }
  if (quiet) return;

  auto& toasts = state.toasts;
  for (Toast& t : toasts) {
    if (!t.live() || t.title != title || t.body != body) continue;
    if (topic != NotificationTopic::Online) ++t.repeat_count;
    t.lifetime_s = lifetime_s;
    if (t.end) t.end = now + secs(lifetime_s);
    return;
  }
  std::erase_if(toasts, [&](const Toast& t) { return t.title == title; });
  Toast t;
  t.id = state.next_toast_id++;
  t.title = std::move(title);
  t.body = std::move(body);
  t.action = std::move(action);
  t.lifetime_s = lifetime_s;
  t.created = now;
  t.end = now + secs(lifetime_s);
  t.colour = classified.color;
  t.role = classified.role;
  t.kind = kind;
  t.icon = icon;
  toasts.push_back(std::move(t));

  const auto live = std::count_if(toasts.begin(), toasts.end(), [](const Toast& x) { return x.live(); });
  if (static_cast<std::size_t>(live) > kMaxLiveToasts) {
    auto oldest = std::find_if(toasts.begin(), toasts.end(), [](const Toast& x) { return x.live(); });
    oldest->leaving_since = now;
  }
}

void kind_toast(NotificationState& state, ToastKind kind, std::string title, std::string body,
                std::optional<ToastAction> action) {
  const KindLook look = kind_look(kind);
  add_toast(state, kind, NotificationTopic::Other, look.icon, look.colour, std::move(title), std::move(body),
            std::move(action), look.keep_unread, look.lifetime_s);
}

void drain_toast_inbox(NotificationState& state) {
  for (ToastRequest& r : take_toast_requests()) kind_toast(state, r.kind, std::move(r.title), std::move(r.body));
}

void expire_toasts(std::vector<Toast>& toasts, Instant now) {
  for (Toast& t : toasts) {
    if (t.hovered && t.end) t.end = held_end(t, now);
    if (t.live() && t.end && now >= *t.end) t.leaving_since = now;
  }
  std::erase_if(toasts, [&](const Toast& t) { return t.leaving_since && now - *t.leaving_since >= kLeaveTime; });
}

void set_toast_hovered(std::vector<Toast>& toasts, std::uint64_t id, bool hovered, Instant now) {
  for (Toast& t : toasts) {
    if (t.id != id) continue;
    if (!hovered && t.hovered && t.end) t.end = held_end(t, now);
    t.hovered = hovered;
  }
}

void close_toast(std::vector<Toast>& toasts, std::uint64_t id, Instant now) {
  for (Toast& t : toasts) {
    if (t.id == id && t.live()) t.leaving_since = now;
  }
}

std::optional<Instant> next_toast_tick(const std::vector<Toast>& toasts) {
  std::optional<Instant> next;
  auto take = [&](Instant at) {
    if (!next || at < *next) next = at;
  };
  for (const Toast& t : toasts) {
    if (t.leaving_since) {
      take(*t.leaving_since + kLeaveTime);
    } else if (t.hovered) {
      take(t.created + secs(t.lifetime_s) + kHoverLimit);
    } else if (t.end) {
      take(*t.end);
    }
  }
  return next;
}

ui::Subscription toast_subscription(const NotificationState& state) {
  std::vector<ui::Subscription> parts;
  parts.push_back(toast_inbox_subscription());
  if (auto at = next_toast_tick(state.toasts)) parts.push_back(ui::Subscription::at(*at, Message(AppMsg::ToastTick)));
  return ui::Subscription::batch(std::move(parts));
}

// ---- Centre

ui::Message notifications_message(NotificationsAction action) { return {AppMsg::Notifications, action}; }

NotificationGroup note_group(std::optional<ToastKind> kind, NotificationTopic topic) {
  if (kind == ToastKind::Error || kind == ToastKind::Warning) return NotificationGroup::Problems;
  switch (topic) {
    case NotificationTopic::Online:
    case NotificationTopic::Requests:
    case NotificationTopic::Messages: return NotificationGroup::Friends;
    case NotificationTopic::Game: return NotificationGroup::Game;
    case NotificationTopic::Other: return NotificationGroup::Launcher;
  }
  return NotificationGroup::Launcher;
}

std::string notification_group_label(std::uint8_t group) {
  switch (group) {
    case 1: return translate_to_string("Game");
    case 2: return translate_to_string("Problems");
    case 3: return translate_to_string("Launcher");
    default: return translate_to_string("Friends");
  }
}

std::vector<std::size_t> visible_notifications(const NotificationState& state, std::size_t from, std::size_t to) {
  std::vector<std::size_t> out;
  to = std::min(to, state.notes.size());
  for (std::size_t i = from; i < to; ++i) {
    if (state.filter_group == kAllGroups ||
        static_cast<std::uint8_t>(note_group(state.notes[i])) == state.filter_group) {
      out.push_back(i);
    }
  }
  return out;
}

void notifications_handle(NotificationState& state, const NotificationsAction& a, Instant now) {
  using K = NotificationsAction::Kind;
  auto& notes = state.notes;
  switch (a.action) {
    case K::Filter:
      if (a.group != state.filter_group) state.centre_changed_at = now;
      state.filter_group = a.group;
      break;
    case K::MarkRead:
      if (a.index < notes.size()) notes[a.index].read = true;
      break;
    case K::MarkShownRead:
      for (std::size_t i : visible_notifications(state)) notes[i].read = true;
      break;
    case K::Remove:
      if (a.index < notes.size()) notes.erase(notes.begin() + static_cast<std::ptrdiff_t>(a.index));
      break;
    case K::ClearShown: {
      const std::uint8_t filter = state.filter_group;
      std::erase_if(notes, [&](const NotificationNote& n) {
        return filter == kAllGroups || static_cast<std::uint8_t>(note_group(n)) == filter;
      });
      if (notes.empty()) state.filter_group = kAllGroups;
      break;
    }
  }
  state.notes_changed = true;
}

}  // namespace tarvik::app
