// Handlers of the toast timer, the pointer over a toast, its close button and the
// notification centre.
#include "app/handlers.h"

namespace tarvik::app {

AppTask handle_toast_tick(App& app, const Message&) {
  expire_toasts(app.toasts.toasts, app.now());
  return {};
}

AppTask handle_close_toast(App& app, const Message& message) {
  if (const auto* id = message.get<std::uint64_t>()) close_toast(app.toasts.toasts, *id, app.now());
  return {};
}

AppTask handle_toast_hovered(App& app, const Message& message) {
  if (const auto* h = message.get<ToastHover>()) set_toast_hovered(app.toasts.toasts, h->id, h->hovered, app.now());
  return {};
}

AppTask handle_toggle_notifications(App& app, const Message&) {
  NotificationState& n = app.toasts;
  n.centre_open = !n.centre_open;
  if (n.centre_open) n.centre_changed_at = app.now();
  return {};
}

AppTask handle_notifications(App& app, const Message& message) {
  if (const auto* a = message.get<NotificationsAction>()) notifications_handle(app.toasts, *a, app.now());
  return {};
}

AppTask handle_clear_notifications(App& app, const Message&) {
  app.toasts.notes.clear();
  app.toasts.notes_changed = true;
  return {};
}

}  // namespace tarvik::app
