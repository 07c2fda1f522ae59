#pragma once
// Toasts and the notes list: `add_toast` decides from the notification preferences
// whether a toast pops up, is kept as a note, or both; `push_toast` queues a toast from
// any thread into the inbox that `App::update` drains after each message.
#include <cstdint>
#include <deque>
#include <optional>
#include <string>
#include <vector>

#include "tarvik/ui/geometry.h"
#include "tarvik/ui/message.h"

namespace tarvik::app {

enum class ToastKind : std::uint8_t { Error = 0, Warning = 1, Success = 2, Info = 3 };
enum class NotificationTopic : std::uint8_t { Online = 0, Requests = 1, Messages = 2, Game = 3, Other = 4 };

struct NotificationPrefs {
  bool dnd_on = false;
  bool dnd_playing = false;
  bool game_running = false;
  bool online_off = false;
  bool requests_off = false;
  bool messages_off = false;
  bool game_off = false;
  friend bool operator==(const NotificationPrefs&, const NotificationPrefs&) = default;
};

struct ToastAction {
  std::string label;
  ui::Message message;
};

struct Toast {
  std::optional<ToastKind> kind;
  NotificationTopic topic = NotificationTopic::Other;
  std::uint32_t icon = 0;
  ui::Color tint;
  std::string title;
  std::string body;
  std::optional<ToastAction> action;
  bool error = false;
  std::uint32_t lifetime_s = 0;
  bool unread = false;
  std::int64_t at_ms = 0;  // wall time it was added or last repeated
};

struct ToastCentre {
  std::vector<Toast> live;
  std::deque<Toast> notes;  // newest first
  bool notes_dirty = false;
};

inline constexpr std::size_t kMaxNotes = 200;

void add_toast(ToastCentre& centre, const NotificationPrefs& prefs, std::optional<ToastKind> kind,
               NotificationTopic topic, std::uint32_t icon, ui::Color tint, std::string title, std::string body,
               std::optional<ToastAction> action, bool error, std::uint32_t lifetime_s);

// The icon, tint (for the palette in use), lifetime and error flag that go with a kind.
struct KindLook {
  std::uint32_t icon;
  ui::Color tint;
  std::uint32_t lifetime_s;
  bool error;
};
KindLook kind_look(ToastKind kind);

// A toast of a kind, topic other, with the kind's look.
void kind_toast(ToastCentre& centre, const NotificationPrefs& prefs, ToastKind kind, std::string title,
                std::string body, std::optional<ToastAction> action = std::nullopt);

// Queues a toast; callable from any thread.
void push_toast(ToastKind kind, std::string title, std::string body);
// Adds every queued toast, in the order pushed, through `kind_toast`.
void drain_toast_inbox(ToastCentre& centre, const NotificationPrefs& prefs);

}  // namespace tarvik::app
