// Pages, the main window's opening, dialogs kept as a flag, and the capture that a change
// of look fades out.
#include "app/handlers.h"
#include "app/update_cycle.h"
#include "theme/appearance.h"

namespace tarvik::app {

AppTask handle_navigate(App& app, const Message& message) {
  if (const auto* page = message.get<Page>()) set_page(app, *page);
  return {};
}

AppTask handle_window_opened(App& app, const Message& message) {
  const auto* id = message.get<ui::WindowId>();
  if (!id) return {};
  if (app.main_window == 0) app.main_window = *id;
  if (*id == app.main_window && app.badge) app.badge->window_recorded(true);
  return {};
}

AppTask handle_dialog_flag(App& app, const Message& message) {
  if (auto opened = dialog_opened_by(message)) set_dialog_flag(app, *opened, true);
  if (auto closed = dialog_closed_by(message)) set_dialog_flag(app, *closed, false);
  return {};
}

AppTask handle_picture_loaded(App& app, const Message& message) {
  if (!appearance_change_pending()) return {};
  take_theme_change();
  app.look_change_started.reset();
  const auto* shot = message.get<ui::Screenshot>();
  if (shot && shot->width > 0 && shot->height > 0 &&
      shot->rgba.size() == static_cast<std::size_t>(shot->width) * static_cast<std::size_t>(shot->height) * 4)
    app.outgoing_look = OutgoingLook{*shot, std::nullopt};
  return {};
}

}  // namespace tarvik::app
