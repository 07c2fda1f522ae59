#pragma once
// The handlers that the dispatch table names. Each takes the state and the message and
// returns the task; a message whose payload is not of the expected type changes nothing.
#include "app/app.h"

namespace tarvik::app {

using Handler = AppTask (*)(App&, const Message&);

// Noop, Ignore, Idle, and every message whose handler is not written yet.
AppTask handle_nothing(App& app, const Message& message);

// Settings, profile list and running games replies.
AppTask handle_settings_loaded(App& app, const Message& message);
AppTask handle_set_ui_setting(App& app, const Message& message);
AppTask handle_set_light_theme(App& app, const Message& message);
AppTask handle_set_dark_theme(App& app, const Message& message);
AppTask handle_set_text_size(App& app, const Message& message);
AppTask handle_set_setting(App& app, const Message& message);
AppTask handle_preview_accent(App& app, const Message& message);
AppTask handle_instances_loaded(App& app, const Message& message);
AppTask handle_running_loaded(App& app, const Message& message);

// Play, stop and launch replies.
AppTask handle_play_or_stop(App& app, const Message& message);
AppTask handle_tour_play_first_profile(App& app, const Message& message);
AppTask handle_launch_reply(App& app, const Message& message);
AppTask handle_stop_reply(App& app, const Message& message);
AppTask handle_session_event(App& app, const Message& message);
AppTask handle_stop_game(App& app, const Message& message);

// New profiles, the profile actions menu and the delete dialog.
AppTask handle_versions_loaded(App& app, const Message& message);
AppTask handle_open_new_profile(App& app, const Message& message);
AppTask handle_new_profile_name(App& app, const Message& message);
AppTask handle_new_profile_version(App& app, const Message& message);
AppTask handle_close_new_profile(App& app, const Message& message);
AppTask handle_create_profile(App& app, const Message& message);
AppTask handle_profile_created(App& app, const Message& message);
AppTask handle_create_version_profile(App& app, const Message& message);
AppTask handle_version_profile_created(App& app, const Message& message);
AppTask handle_set_profile_menu(App& app, const Message& message);
AppTask handle_reveal_profile_folder(App& app, const Message& message);
AppTask handle_profile_folder_path(App& app, const Message& message);
AppTask handle_duplicate_profile(App& app, const Message& message);
AppTask handle_profile_duplicated(App& app, const Message& message);
AppTask handle_share_profile_code(App& app, const Message& message);
AppTask handle_edit_profile(App& app, const Message& message);
AppTask handle_open_delete_dialog(App& app, const Message& message);
AppTask handle_close_delete_dialog(App& app, const Message& message);
AppTask handle_delete_profile(App& app, const Message& message);
AppTask handle_profile_deleted(App& app, const Message& message);
AppTask handle_start_new_profile(App& app, const Message& message);

// Toasts and the notification centre.
AppTask handle_toast_tick(App& app, const Message& message);
AppTask handle_close_toast(App& app, const Message& message);
AppTask handle_toast_hovered(App& app, const Message& message);
AppTask handle_toggle_notifications(App& app, const Message& message);
AppTask handle_notifications(App& app, const Message& message);
AppTask handle_clear_notifications(App& app, const Message& message);

// Pages, windows, dialogs kept as a flag and the capture of the old look.
AppTask handle_navigate(App& app, const Message& message);
AppTask handle_window_opened(App& app, const Message& message);
AppTask handle_dialog_flag(App& app, const Message& message);
AppTask handle_picture_loaded(App& app, const Message& message);
AppTask handle_system_theme_changed(App& app, const Message& message);

// Whether the tag runs the empty handler only until its family is written.
bool handler_comes_later(AppMsg tag);

}  // namespace tarvik::app
