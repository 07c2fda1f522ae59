// Pages, the main window's opening, dialogs kept as a flag, and the capture that a change
// of look fades out.
#include <algorithm>
#include <future>
#include <thread>

#include "app/handlers.h"
#include "app/shared_functions.h"
#include "app/subscription.h"
#include "app/update_cycle.h"
#include "app/window_decisions.h"
#include "i18n/translation.h"
#include "theme/appearance.h"
#include "tarvik/ui/operation.h"

namespace tarvik::app {
namespace {

AppTask window_op(ui::WindowOp op) { return AppTask::toolkit(ui::Task::window(std::move(op))); }

// The operation on the main window; nothing before it is known.
AppTask main_window_op(const App& app, ui::WindowOp (*make)(ui::WindowId)) {
  if (app.main_window == 0) return {};
  return window_op(make(app.main_window));
}

}  // namespace

AppTask handle_navigate(App& app, const Message& message) {
  const auto* page = message.get<Page>();
  if (!page) return {};
  set_page(app, *page);
  app.doctor.reset();
  if (*page != Page::Home) app.selection_changed_at.reset();
  // The first requests of the pages whose data come with the page; the others ask for
  // theirs when their pages are built.
  switch (*page) {
    case Page::Settings:
      return AppTask::batch({AppTask::request("GET", "/fairplay", std::nullopt, AppMsg::FairPlayLoaded),
                             AppTask::request("GET", "/shield", std::nullopt, AppMsg::ShieldLoaded)});
    case Page::Stats: return AppTask::request("GET", "/stats/playtime?days=30", std::nullopt, AppMsg::PlaytimeLoaded);
    default: return {};
  }
}

AppTask handle_window_opened(App& app, const Message& message) {
  const auto* id = message.get<ui::WindowId>();
  if (!id) return {};
  if (app.companion_window == *id) return {};
  if (app.main_window == 0) app.main_window = *id;
  if (*id == app.main_window && app.badge) app.badge->window_recorded(true);
  if (*id != app.main_window || !app.hooks.monitor_work_area) return {};
  const auto area = app.hooks.monitor_work_area(*id);
  if (!area) return {};
  const auto fit = fit_opened_window(*area);
  if (!fit) return {};
  return AppTask::batch({window_op(ui::WindowOp::min_size(*id, fit->min_size)),
                         window_op(ui::WindowOp::resize(*id, fit->size)),
                         window_op(ui::WindowOp::move_to(*id, fit->position))});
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


// ---- Escape, history, the account menu and the window's own controls --------------------

AppTask handle_escape_pressed(App& app, const Message&) {
  if (auto dialog = active_modal_kind(app)) {
    if (*dialog == kSetupDialog) {
      if (app.setup && app.setup->step > 0) --app.setup->step;
      return {};
    }
    if (auto close = dialog_close_message(app, *dialog)) return app.update(std::move(*close));
    return {};
  }
  if (app.profile_menu_for) {
    app.profile_menu_for.reset();
    return {};
  }
  if (app.account_menu_open) return app.update(Message(AppMsg::ToggleAccountMenu));
  if (app.toasts.centre_open) return app.update(Message(AppMsg::ToggleNotifications));
  if (app.worlds_panel_shown) {
    app.worlds_panel_shown = false;
    return {};
  }
  for (auto it = app.toasts.toasts.rbegin(); it != app.toasts.toasts.rend(); ++it) {
    if (!it->live()) continue;
    it->leaving_since = app.now();
    return {};
  }
  if (app.selection_changed_at) return app.update(Message(AppMsg::MarkSelection, false));
  return {};
}

AppTask handle_back(App& app, const Message&) {
  if (app.nav.back.empty()) return {};
  HistoryEntry target = app.nav.back.back();
  app.nav.back.pop_back();
  if (auto here = current_location(app)) app.nav.forward.push_back(std::move(*here));
  return go_to_history_entry(app, target);
}

AppTask handle_forward(App& app, const Message&) {
  if (app.nav.forward.empty()) return {};
  HistoryEntry target = app.nav.forward.back();
  app.nav.forward.pop_back();
  if (auto here = current_location(app)) app.nav.back.push_back(std::move(*here));
  return go_to_history_entry(app, target);
}

AppTask handle_drag_window(App& app, const Message&) {
  return main_window_op(app, [](ui::WindowId w) { return ui::WindowOp::of(ui::WindowOp::Kind::Drag, w); });
}

AppTask handle_minimize_window(App& app, const Message&) {
  return main_window_op(app, [](ui::WindowId w) { return ui::WindowOp::minimize(w); });
}

AppTask handle_toggle_maximize(App& app, const Message&) {
  return main_window_op(app, [](ui::WindowId w) { return ui::WindowOp::toggle_maximize(w); });
}

AppTask handle_drag_resize_window(App& app, const Message& message) {
  const auto* edge = message.get<ui::ResizeEdge>();
  if (!edge || app.main_window == 0) return {};
  ui::WindowOp op = ui::WindowOp::of(ui::WindowOp::Kind::DragResize, app.main_window);
  op.edge = *edge;
  return window_op(std::move(op));
}

AppTask handle_focus_main_window(App& app, const Message&) { return restore_main_window(app); }

AppTask handle_window_resized(App& app, const Message& message) {
  const auto* size = message.get<ui::Size>();
  if (!size) return {};
  const float scale = app.ui_scale > 0 ? app.ui_scale : 1.0f;
  app.window_size = {size->width * scale, size->height * scale};
  return {};
}

AppTask handle_any_window_resized(App& app, const Message& message) {
  const auto* resized = message.get<WindowSize>();
  if (!resized || app.companion_window == resized->window) return {};
  return app.update(Message(AppMsg::WindowResized, resized->size));
}

AppTask handle_close_requested(App& app, const Message& message) {
  const auto* window = message.get<ui::WindowId>();
  if (!window) return {};
  if (app.companion_window == *window) return app.update(Message(AppMsg::SetCompanionWindow, false));
  return app.update(Message(AppMsg::CloseMainWindow));
}

AppTask handle_set_companion_window(App& app, const Message& message) {
  const auto* open = message.get<bool>();
  if (!open) return {};
  if (!*open) {
    if (!app.companion_window) return {};
    const ui::WindowId id = *app.companion_window;
    app.companion_window.reset();
    app.companion_on_top = false;
    return window_op(ui::WindowOp::close(id));
  }
  if (app.companion_window) return window_op(ui::WindowOp::focus(*app.companion_window));
  // The companion window comes with the running-game view; until then nothing opens.
  return {};
}

AppTask handle_set_keep_on_top(App& app, const Message& message) {
  const auto* on = message.get<bool>();
  if (!on) return {};
  app.companion_on_top = *on;
  if (!app.companion_window) return {};
  ui::WindowOp op = ui::WindowOp::of(ui::WindowOp::Kind::SetLevel, *app.companion_window);
  op.level = *on ? ui::WindowLevel::AlwaysOnTop : ui::WindowLevel::Normal;
  return window_op(std::move(op));
}

AppTask handle_focus_step(App&, const Message& message) {
  const auto* backwards = message.get<bool>();
  const bool back = backwards && *backwards;
  return AppTask::toolkit(ui::Task::widget([back] { return back ? ui::operation::focus_previous() : ui::operation::focus_next(); }));
}

AppTask handle_toggle_account_menu(App& app, const Message&) {
  app.account_menu_open = !app.account_menu_open;
  app.sign_out_armed = false;
  if (app.account_menu_open) app.toasts.centre_open = false;
  return {};
}

AppTask handle_menu_navigate(App& app, const Message& message) {
  const auto* page = message.get<Page>();
  app.account_menu_open = false;
  if (!page) return {};
  return app.update(Message(AppMsg::Navigate, *page));
}

AppTask handle_menu_open_settings(App& app, const Message& message) {
  app.account_menu_open = false;
  const auto* section = message.get<std::string>();
  AppTask go = app.update(Message(AppMsg::Navigate, Page::Settings));
  if (!section) return go;
  return AppTask::batch({std::move(go), app.update(Message(AppMsg::OpenSettingsSection, *section))});
}

AppTask handle_open_data_folder(App& app, const Message&) {
  app.account_menu_open = false;
  const bool opened = app.hooks.open_folder && !app.user_data.empty() && app.hooks.open_folder(app.user_data);
  if (!opened)
    push_toast(ToastKind::Error, translate("Couldn't open the folder"), translate("It may have been moved or deleted."));
  return {};
}

AppTask handle_sign_out_pressed(App& app, const Message&) {
  if (!app.sign_out_armed) {
    app.sign_out_armed = true;
    return {};
  }
  if (app.accounts.list.empty()) return {};
  const AccountEntry* account = &app.accounts.list.front();
  for (const AccountEntry& a : app.accounts.list)
    if (a.active) {
      account = &a;
      break;
    }
  const std::string uuid = account->uuid;
  app.account_menu_open = false;
  app.sign_out_armed = false;
  return app.update(Message(AppMsg::RemoveAccount, uuid));
}

AppTask handle_forwarded_args(App& app, const Message& message) {
  std::vector<AppTask> tasks;
  if (const auto* args = message.get<std::vector<std::string>>()) {
    constexpr std::string_view kProfile = "--profile=";
    for (const std::string& arg : *args) {
      if (!arg.starts_with(kProfile)) continue;
      const std::string id = arg.substr(kProfile.size());
      if (find_profile_index(app.profiles, id)) tasks.push_back(app.update(Message(AppMsg::OpenProfile, id)));
      break;
    }
  }
  tasks.push_back(restore_main_window(app));
  return AppTask::batch(std::move(tasks));
}

bool finish_within(std::function<void()> duties, std::chrono::milliseconds limit, const ExitWait& wait) {
  auto done = std::make_shared<std::promise<void>>();
  std::future<void> finished = done->get_future();
  std::thread([duties = std::move(duties), done] {
    try {
      if (duties) duties();
    } catch (...) {
    }
    done->set_value();
  }).detach();
  if (wait) return wait(finished, limit);
  return finished.wait_for(limit) == std::future_status::ready;
}

AppTask handle_close_main_window(App& app, const Message&) {
  const ClosingHooks& closing = app.hooks.closing;
  if (!closing.end) return {};
  finish_within(closing.duties, kExitDutiesLimit, closing.wait);
  closing.end();
  return {};
}

}  // namespace tarvik::app
