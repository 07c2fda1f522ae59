#pragma once
// The handlers that the dispatch table names. Each takes the state and the message and
// returns the task; a message whose payload is not of the expected type changes nothing.
#include "app/app.h"
#include "app/shared_functions.h"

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

// Game accounts and the Microsoft sign-in.
AppTask handle_accounts_loaded(App& app, const Message& message);
AppTask handle_sign_in(App& app, const Message& message);
AppTask handle_sign_in_later(App& app, const Message& message);
AppTask handle_set_signed_out_preview(App& app, const Message& message);
AppTask handle_sign_in_started(App& app, const Message& message);
AppTask handle_sign_in_callback(App& app, const Message& message);
AppTask handle_sign_in_finished(App& app, const Message& message);
AppTask handle_poll_sign_in(App& app, const Message& message);
AppTask handle_sign_in_state(App& app, const Message& message);
AppTask handle_open_offline_name(App& app, const Message& message);
AppTask handle_offline_name_changed(App& app, const Message& message);
AppTask handle_add_offline_account(App& app, const Message& message);
AppTask handle_offline_account_added(App& app, const Message& message);
AppTask handle_select_account(App& app, const Message& message);
AppTask handle_remove_account(App& app, const Message& message);

// Escape, history, the account menu and the window's own controls.
AppTask handle_escape_pressed(App& app, const Message& message);
AppTask handle_back(App& app, const Message& message);
AppTask handle_forward(App& app, const Message& message);
AppTask handle_drag_window(App& app, const Message& message);
AppTask handle_minimize_window(App& app, const Message& message);
AppTask handle_toggle_maximize(App& app, const Message& message);
AppTask handle_drag_resize_window(App& app, const Message& message);
AppTask handle_focus_main_window(App& app, const Message& message);
AppTask handle_window_resized(App& app, const Message& message);
AppTask handle_any_window_resized(App& app, const Message& message);
AppTask handle_close_requested(App& app, const Message& message);
AppTask handle_set_companion_window(App& app, const Message& message);
AppTask handle_set_keep_on_top(App& app, const Message& message);
AppTask handle_focus_step(App& app, const Message& message);
AppTask handle_toggle_account_menu(App& app, const Message& message);
AppTask handle_menu_navigate(App& app, const Message& message);
AppTask handle_menu_open_settings(App& app, const Message& message);
AppTask handle_open_data_folder(App& app, const Message& message);
AppTask handle_sign_out_pressed(App& app, const Message& message);
AppTask handle_forwarded_args(App& app, const Message& message);
AppTask handle_close_main_window(App& app, const Message& message);
// Runs `duties` on a closing thread of its own and waits for them at most `limit` (through
// `wait` when set). True when they finished in time; a thread that hangs is left behind.
bool finish_within(std::function<void()> duties, std::chrono::milliseconds limit, const ExitWait& wait);

// Settings save replies, the connection state and the start-up notices.
AppTask handle_settings_saved(App& app, const Message& message);
AppTask handle_request_running(App& app, const Message& message);
AppTask handle_back_online(App& app, const Message& message);
AppTask handle_damaged_files_found(App& app, const Message& message);

// The finder, the welcome guide, the profile selection and the settings sections.
AppTask handle_toggle_finder(App& app, const Message& message);
AppTask handle_finder_query_changed(App& app, const Message& message);
AppTask handle_type_finder_query(App& app, const Message& message);
AppTask handle_finder_move(App& app, const Message& message);
AppTask handle_finder_choose(App& app, const Message& message);
AppTask handle_guide_step(App& app, const Message& message);
AppTask handle_start_guide(App& app, const Message& message);
AppTask handle_select_profile(App& app, const Message& message);
AppTask handle_mark_selection(App& app, const Message& message);
AppTask handle_new_profile_from_home(App& app, const Message& message);
AppTask handle_expand_home_versions(App& app, const Message& message);
AppTask handle_set_sign_in_step(App& app, const Message& message);
AppTask handle_open_settings_section(App& app, const Message& message);
// The finder's entries for its query, in the order it lists them.
std::vector<FinderEntry> finder_entries(const App& app);

// Whether the tag runs the empty handler only until its family is written.
bool handler_comes_later(AppMsg tag);

}  // namespace tarvik::app
