#pragma once
// Toasts and the notification centre's entries. Any thread queues a toast with the push
// family into one process-wide inbox; `App::update` drains it after every message and
// turns each request into a live toast through `add_toast`, which also decides from the
// notification settings whether the centre keeps an entry. The timer step ends toasts,
// hovering holds them, and `notifications_handle` runs the centre's commands.
#include <cstdint>
#include <deque>
#include <functional>
#include <mutex>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "tarvik/clock.h"
#include "tarvik/ui/geometry.h"
#include "tarvik/ui/message.h"
#include "tarvik/ui/subscription.h"
#include "theme/appearance.h"

namespace tarvik::app {

enum class ToastKind : std::uint8_t { Error = 0, Warning = 1, Success = 2, Info = 3 };
enum class NotificationTopic : std::uint8_t { Online = 0, Requests = 1, Messages = 2, Game = 3, Other = 4 };
enum class NotificationGroup : std::uint8_t { Friends = 0, Game = 1, Problems = 2, Launcher = 3 };
// The filter value that shows every group.
inline constexpr std::uint8_t kAllGroups = 255;

// ---- The inbox

struct ToastRequest {
  std::string title;
  std::string body;  // empty: the card shows the title alone
  ToastKind kind = ToastKind::Info;
};

// Callable from any thread. Borrowed texts are copied before the lock is taken; the
// owned variants take the caller's strings over.
void push_toast(ToastKind kind, std::string_view title, std::string_view body);
void push_toast_owned(ToastKind kind, std::string&& title, std::string&& body);
void push_toast_owned_title(ToastKind kind, std::string&& title, std::string_view body);
void push_toast_owned_body(ToastKind kind, std::string_view title, std::string&& body);
void push_success_toast(std::string_view title, std::string_view body);

// Everything queued, in push order; without the waiting flag set it takes no lock.
std::vector<ToastRequest> take_toast_requests();
// The inbox's lock, for tests that hold it.
std::mutex& toast_inbox_lock();
// Whether requests may be waiting (read without the lock).
bool toast_requests_waiting();

// Called after every push, outside the inbox lock, so that an idle window handles a
// message and shows the toast. Returns the waker it replaces.
std::function<void()> set_toast_waker(std::function<void()> waker);
// A source that yields `AppMsg::Idle` whenever a toast was pushed, so the runtime runs
// an update (which drains the inbox) although nothing else happened.
ui::Subscription toast_inbox_subscription();

// ---- Live toasts and entries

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
  std::uint64_t id = 0;
  std::string title;
  std::string body;
  std::optional<ToastAction> action;
  std::uint64_t lifetime_s = 0;
  Clock::Instant created{};
  std::optional<Clock::Instant> end;
  std::optional<Clock::Instant> leaving_since;
  ui::Color colour;
  ColorRole role = ColorRole::None;  // when set, views draw the look's colour of the role
  std::uint32_t repeat_count = 1;
  bool hovered = false;
  std::optional<ToastKind> kind;
  std::uint8_t icon = 0;
  std::uint8_t quiet = 255;  // 0 for toasts that still show in the compact layer

  bool live() const { return !leaving_since.has_value(); }
};

struct NotificationNote {
  std::string title;
  std::string body;
  std::optional<ToastAction> action;
  std::uint64_t time_ms = 0;  // wall time of its creation or last repeat
  ui::Color colour;
  ColorRole role = ColorRole::None;
  bool read = false;
  std::optional<ToastKind> kind;
  NotificationTopic topic = NotificationTopic::Other;
  std::uint8_t icon = 0;
};

struct NotificationState {
  std::vector<Toast> toasts;            // oldest first
  std::deque<NotificationNote> notes;   // newest first
  std::optional<Clock::Instant> centre_changed_at;
  std::uint64_t next_toast_id = 0;
  bool centre_open = false;
  bool notes_changed = false;
  NotificationPrefs prefs;  // refreshed from the settings before every message
  std::uint8_t filter_group = kAllGroups;
  Clock* clock = nullptr;  // the process-wide clock when not set
};

inline constexpr std::size_t kMaxNotes = 200;
inline constexpr std::size_t kMaxLiveToasts = 4;

// Raises a toast and records its entry as the settings decide. The colour is stored
// with its role, so toasts in a theme colour follow a change of look.
void add_toast(NotificationState& state, std::optional<ToastKind> kind, NotificationTopic topic,
               std::uint8_t icon, ui::Color colour, std::string title, std::string body,
               std::optional<ToastAction> action, bool keep_unread, std::uint64_t lifetime_s);

// The icon, colour (for the palette in use), lifetime and unread rule of a kind.
struct KindLook {
  std::uint8_t icon;
  ui::Color colour;
  std::uint64_t lifetime_s;
  bool keep_unread;
};
KindLook kind_look(ToastKind kind);

// A toast of a kind, topic other, with the kind's look.
void kind_toast(NotificationState& state, ToastKind kind, std::string title, std::string body,
                std::optional<ToastAction> action = std::nullopt);
// Raises every queued request in push order.
void drain_toast_inbox(NotificationState& state);

// The timer step: ends due toasts and removes those that left 0.32 s ago.
void expire_toasts(std::vector<Toast>& toasts, Clock::Instant now);
void set_toast_hovered(std::vector<Toast>& toasts, std::uint64_t id, bool hovered, Clock::Instant now);
// The live toast with `id` starts leaving; a leaving one keeps its first instant.
void close_toast(std::vector<Toast>& toasts, std::uint64_t id, Clock::Instant now);
// When the next timer step is due; none while nothing waits.
std::optional<Clock::Instant> next_toast_tick(const std::vector<Toast>& toasts);
// What the window listens to for toasts: the inbox source, and `ToastTick` when the next
// timer step is due.
ui::Subscription toast_subscription(const NotificationState& state);

// ---- The centre's groups and commands

// Payload of `AppMsg::Notifications`.
struct NotificationsAction {
  enum class Kind : std::uint8_t { Filter = 0, MarkRead = 1, MarkShownRead = 2, Remove = 3, ClearShown = 4 };
  Kind action = Kind::Filter;
  std::uint8_t group = kAllGroups;
  std::uint64_t index = 0;
};
ui::Message notifications_message(NotificationsAction action);

// Payload of `AppMsg::ToastHovered`.
struct ToastHover {
  std::uint64_t id = 0;
  bool hovered = false;
};

NotificationGroup note_group(std::optional<ToastKind> kind, NotificationTopic topic);
inline NotificationGroup note_group(const NotificationNote& n) { return note_group(n.kind, n.topic); }
// The translated label; values other than 1, 2 and 3 give "Friends".
std::string notification_group_label(std::uint8_t group);
// Indices in [from, to) whose entry passes the filter, ascending.
std::vector<std::size_t> visible_notifications(const NotificationState& state, std::size_t from, std::size_t to);
inline std::vector<std::size_t> visible_notifications(const NotificationState& state) {
  return visible_notifications(state, 0, state.notes.size());
}
void notifications_handle(NotificationState& state, const NotificationsAction& action, Clock::Instant now);

}  // namespace tarvik::app
