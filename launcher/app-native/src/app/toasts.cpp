#include "app/toasts.h"

#include <atomic>
#include <mutex>

#include "tarvik/clock.h"
#include "theme/appearance.h"

namespace tarvik::app {
namespace {

struct ToastRequest {
  ToastKind kind;
  std::string title;
  std::string body;
};

std::mutex& inbox_lock() {
  static std::mutex m;
  return m;
}
std::vector<ToastRequest>& inbox() {
  static std::vector<ToastRequest> v;
  return v;
}
std::atomic<bool> inbox_waiting{false};

bool muted(const NotificationPrefs& prefs, std::optional<ToastKind> kind, NotificationTopic topic) {
  if (kind == ToastKind::Error) return false;
  if (prefs.dnd_on || (prefs.dnd_playing && prefs.game_running)) return true;
  switch (topic) {
    case NotificationTopic::Online: return prefs.online_off;
    case NotificationTopic::Requests: return prefs.requests_off;
    case NotificationTopic::Messages: return prefs.messages_off;
    case NotificationTopic::Game: return prefs.game_off;
    case NotificationTopic::Other: return false;
  }
  return false;
}

void add_note(ToastCentre& centre, Toast note) {
  centre.notes_dirty = true;
  if (!centre.notes.empty() && centre.notes.front().title == note.title && centre.notes.front().body == note.body) {
    centre.notes.front().at_ms = note.at_ms;
    return;
  }
  centre.notes.push_front(std::move(note));
  while (centre.notes.size() > kMaxNotes) centre.notes.pop_back();
}

}  // namespace

void add_toast(ToastCentre& centre, const NotificationPrefs& prefs, std::optional<ToastKind> kind,
               NotificationTopic topic, std::uint32_t icon, ui::Color tint, std::string title, std::string body,
               std::optional<ToastAction> action, bool error, std::uint32_t lifetime_s) {
  Toast t{kind, topic, icon, tint, std::move(title), std::move(body), std::move(action), error, lifetime_s, false,
          default_clock().unix_millis()};
  if (error) {
    Toast note = t;
    note.unread = true;
    add_note(centre, std::move(note));
    if (!muted(prefs, kind, topic)) centre.live.push_back(std::move(t));
    return;
  }
  const bool is_success = kind == ToastKind::Success;
  if (muted(prefs, kind, topic)) {
    if (topic == NotificationTopic::Online || is_success) return;
    t.unread = true;
    add_note(centre, std::move(t));
    return;
  }
  if (!is_success) add_note(centre, t);
  centre.live.push_back(std::move(t));
}

KindLook kind_look(ToastKind kind) {
  switch (kind) {
    case ToastKind::Error: return {20, resolve_pair({0xdf676b, 0xb43339}), 10, true};
    case ToastKind::Warning: return {43, resolve_pair({0xe3b341, 0x815c00}), 8, false};
    case ToastKind::Success: return {17, resolve_pair({0x4fbf6a, 0x217037}), 4, false};
    case ToastKind::Info: return {10, accent_strong_color(), 6, false};
  }
  return {10, accent_strong_color(), 6, false};
}

void kind_toast(ToastCentre& centre, const NotificationPrefs& prefs, ToastKind kind, std::string title,
                std::string body, std::optional<ToastAction> action) {
  const KindLook look = kind_look(kind);
  add_toast(centre, prefs, kind, NotificationTopic::Other, look.icon, look.tint, std::move(title), std::move(body),
            std::move(action), look.error, look.lifetime_s);
}

void push_toast(ToastKind kind, std::string title, std::string body) {
  std::lock_guard lock(inbox_lock());
  inbox().push_back(ToastRequest{kind, std::move(title), std::move(body)});
  inbox_waiting.store(true, std::memory_order_release);
}

void drain_toast_inbox(ToastCentre& centre, const NotificationPrefs& prefs) {
  if (!inbox_waiting.load(std::memory_order_acquire)) return;
  std::vector<ToastRequest> taken;
  {
    std::lock_guard lock(inbox_lock());
    taken.swap(inbox());
    inbox_waiting.store(false, std::memory_order_release);
  }
  for (auto& r : taken) kind_toast(centre, prefs, r.kind, std::move(r.title), std::move(r.body));
}

}  // namespace tarvik::app
