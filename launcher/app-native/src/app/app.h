#pragma once
// The state record of the launcher window and its update function. Every event, reply
// and job result arrives as one `Message`; `App::update` hands it to `App::handle`, which
// changes the record and returns an `AppTask`. Nothing here waits or touches a window:
// work that takes time is returned as a task, and calls into other subsystems go through
// `AppHooks`, which start empty and are set when the window starts.
#include <array>
#include <cstdint>
#include <filesystem>
#include <functional>
#include <future>
#include <map>
#include <memory>
#include <optional>
#include <set>
#include <string>
#include <vector>

#include "app/app_task.h"
#include "app/messages.h"
#include "app/navigation.h"
#include "app/toasts.h"
#include "app/unread_badge.h"
#include "app/window_decisions.h"
#include "backdrop/page_background.h"
#include "library/library_state.h"
#include "profile_page/page_state.h"
#include "tarvik/clock.h"
#include "tarvik/json_io.h"
#include "tarvik/ui/event.h"
#include "tarvik/ui/renderer.h"
#include "text/formatting.h"

namespace tarvik::app {

// One profile of the profile list, as GET /instances gives it.
struct ProfileEntry {
  std::string id;
  std::string name;
  std::string game_version;
  std::string loader;
  Json raw;  // the whole entry, for the views that read more of it
  std::uint64_t mods = 0;         // mod files the back end counted
  std::uint64_t play_millis = 0;  // total play time
};

struct AccountEntry {
  std::string uuid;
  std::string name;
  std::string type;
  bool active = false;
  friend bool operator==(const AccountEntry&, const AccountEntry&) = default;
};

struct AccountsRecord {
  std::vector<AccountEntry> list;
  bool loaded = false;
};

// The progress card of the profile being started.
struct LaunchProgress {
  enum class Stage : std::uint8_t { None, Phase, Download };
  Stage stage = Stage::None;
  std::uint64_t downloaded_mb = 0;
  std::uint64_t total_mb = 0;
  std::string profile_id;
  std::string profile_name;
  std::string status;
  std::optional<std::string> error;
  float fraction = 0;
  bool finished = false;
};

// One game process of the running-games reply.
struct GameProcess {
  std::string profile_id;
  std::uint64_t pid = 0;
  friend bool operator==(const GameProcess&, const GameProcess&) = default;
};

struct UpdateAllState {
  std::string profile_id;
  std::string profile_name;
  std::vector<UpdateEntry> entries;
  std::optional<std::string> selected;
};

// The new-profile panel: the typed name (at most 48 characters) and the picked version.
struct NewProfileDraft {
  std::string name;
  std::optional<std::string> version;
};

struct SetupWizard {
  std::uint32_t step = 0;
  std::size_t profiles_at_start = 0;
};

struct DoctorPanel {
  std::string profile_id;
  std::string diagnosis_id;
  std::string repair_label;
  bool busy = false;
};

// A chat popped out of the friends views into a window of its own.
struct ChatWindow {
  std::string key;  // "p:party", "g:<group>" or a friend's uuid
  ui::WindowId window = 0;
  std::uint32_t unread = 0;
};

// A dialog's closing message held back while the dialog animates out.
struct HeldClose {
  Clock::Instant started;
  std::uint8_t dialog = 0;  // 1 to 13
  std::uint64_t sequence = 0;
  Message message;
};

// The capture of the old look, faded out over the new one after a change of look.
struct OutgoingLook {
  ui::Screenshot picture;
  std::optional<Clock::Instant> shown_since;  // set by the view on its first frame
};

// What the root view noted about the last frames it built; the frame-tick decision reads it.
struct ViewRecords {
  std::optional<Clock::Instant> first_view;
  std::optional<Page> switch_page;  // the page of the last recorded switch
  std::optional<Clock::Instant> switched_at;
  std::optional<std::uint8_t> modal_kind;  // the modal layer on top, with when it changed
  std::optional<Clock::Instant> modal_changed_at;
  bool launch_line_shown = false;
  std::optional<Clock::Instant> launch_line_changed_at;
  // The page shown before the last switch and when that switch came (the background
  // cross-fade); the last drawing of the modal layer (a stalled window keeps its entrance).
  std::optional<Page> previous_page;
  std::optional<Clock::Instant> page_changed_at;
  std::optional<Clock::Instant> modal_drawn_at;
  // The title strip's entrance, from the first drawing of the ordinary window.
  std::optional<Clock::Instant> strip_started_at;
  // The column of toasts and notices at the page's right: its target and its last movement.
  bool notice_open = false;
  std::optional<Clock::Instant> notice_since;
  // The eight panels that slide in and out, as the last view saw them: bit i open.
  std::uint8_t panel_bits = 0;
  std::array<std::optional<Clock::Instant>, 8> panel_opened_at{};
  std::array<std::optional<Clock::Instant>, 8> panel_closed_at{};
};

// Waits for the exit duties: true when `done` became ready within `limit`.
using ExitWait = std::function<bool(std::future<void>& done, std::chrono::milliseconds limit)>;
inline constexpr std::chrono::milliseconds kExitDutiesLimit{2000};
// The end of the launcher: the duties (the voice hang-up and the exit duties) run on a closing
// thread, the main thread waits for them at most `kExitDutiesLimit` (through `wait`, a timed
// wait when unset), then `end` ends the process.
struct ClosingHooks {
  std::function<void()> duties;
  ExitWait wait;
  std::function<void()> end;
};

struct App;
struct StatusLine;  // home/launch_status_line.h

// Calls into subsystems that live elsewhere (error reports, sounds, theme, appearance,
// setup resume, game session events). Each starts as a no-op.
struct AppHooks {
  std::function<void(const Json& settings)> toggle_error_reports;
  std::function<void(const Json& settings)> apply_sound_settings;
  std::function<void(const Json& ui)> apply_theme;
  std::function<void(const Json& ui)> apply_appearance;
  std::function<void(bool on)> set_high_contrast;
  std::function<void(const std::string& sound)> play_sound;
  // The interface sound of a message ("click", "pixel", "launch", "close", "error").
  std::function<void(const std::string& sound)> ui_sound;
  std::function<void(const std::string& accent)> apply_accent;
  std::function<AppTask(App&)> setup_resume;
  std::function<AppTask(App&, const Json& event)> on_session_event;
  // The main window's panel transition tracker: asked at every frame-tick decision, true
  // while a panel opened or closed less than 0.25 s ago.
  std::function<bool(Clock::Instant now)> panels_moving;
  // The work area of the monitor a window is on and the scale factors; none when unknown.
  std::function<std::optional<MonitorWorkArea>(ui::WindowId window)> monitor_work_area;
  // Starts the sign-in window for an authorization address; its outcome comes back as
  // `SignInCallback`. Unset: the sign-in window program beside the launcher.
  std::function<ui::Task(const std::string& address)> sign_in_window;
  // Opens a folder in the file manager; false when it could not.
  std::function<bool(const std::filesystem::path& folder)> open_folder;
  // How `CloseMainWindow` ends the launcher; without `end` nothing ends.
  ClosingHooks closing;
};

struct App {
  // Settings document and its saving.
  Json settings;  // null until the first settings reply
  Json settings_pending = Json::object();
  bool settings_saving = false;
  bool seen_version_done = false;
  bool folders_moved = false;  // set at start-up when a data folder was moved
  std::string launcher_version = kLauncherVersion;

  // Profiles.
  std::vector<ProfileEntry> profiles;
  bool profiles_loaded = false;
  std::optional<std::string> profiles_error;
  std::size_t selected_profile = 0;
  std::optional<std::string> select_after_reload;
  std::optional<std::string> open_after_reload;
  std::optional<Clock::Instant> selection_changed_at;
  std::optional<ProfilePageState> profile_page;
  std::optional<UpdateAllState> update_all;
  Json folders;  // the GET /folders reply
  std::vector<std::string> game_versions;    // offered for new profiles, newest first
  std::set<std::string> tarvik_versions;     // versions with the launcher's in-game features
  std::optional<NewProfileDraft> new_profile;  // the new-profile panel, while open
  std::string last_profile_menu;             // the profile whose actions menu opened last
  std::optional<std::string> delete_dialog;  // the profile the delete dialog asks about
  std::optional<Clock::Instant> profile_panel_opened_at;  // Home's profile panel, while open
  // The launch status card as last shown, and when it appeared or began to hide.
  std::shared_ptr<const StatusLine> launch_status_cell;
  std::optional<Clock::Instant> launch_status_shown_at;
  std::optional<Clock::Instant> launch_status_hidden_at;
  LibraryState library;  // the Library page's search, sort, filters and selection

  // Running games.
  std::set<std::string> running_ids;
  std::set<std::string> starting_ids;
  std::set<std::string> parked_ids;
  std::set<std::string> stopping_ids;
  std::vector<GameProcess> processes;
  std::map<std::string, std::uint64_t> game_memory;  // profile id to bytes in use
  std::optional<LaunchProgress> launch_progress;

  AccountsRecord accounts;
  std::uint64_t tour_active = 0;
  std::optional<SetupWizard> setup;
  std::optional<DoctorPanel> doctor;
  NotificationState toasts;  // live toasts, the centre's entries and its settings
  ui::WindowId main_window = 0;

  // The window, its pages and the session (boot, navigation, game events, update cycle).
  Navigation nav;
  bool tour_mode = false;  // the automated tour runs on demonstration data
  std::optional<std::string> startup_profile;
  std::optional<Json> canary_access_state;
  std::array<bool, 3> connectivity{true, true, true};  // services, internet, game services
  std::map<std::string, Clock::Instant> started_at;
  std::optional<ui::WindowId> companion_window;
  std::vector<ChatWindow> chat_windows;
  std::string greeting_name;
  Json featured_servers;                   // null until loaded
  Json saved_servers = Json::array();      // the "servers" of GET /servers
  std::uint16_t open_dialogs = 0;          // bit n: dialog n is open, for dialogs kept as a flag
  std::optional<HeldClose> held_close;
  std::uint64_t hold_counter = 0;
  std::optional<Clock::Instant> look_change_started;
  std::optional<OutgoingLook> outgoing_look;
  bool account_menu_open = false;
  bool friends_panel_open = false;
  bool worlds_panel_shown = false;
  std::optional<std::string> profile_menu_for;
  std::filesystem::path user_data;         // where the notes are saved; nothing saved when empty
  std::shared_ptr<UnreadBadge> badge;      // none: no badge
  ViewRecords view_records;

  // The page background's cells: the picture the shown page drew (`shown_background`), the
  // Home banner cross-fade and the sky hour chosen in the settings.
  PageBackdrop page_backdrop;

  // Signing in, the account menu, the finder, the guide and the window's size.
  std::uint8_t signin_state = 0;            // 0 idle, 1 start request or window, 2 completion
  std::optional<std::string> offline_name;  // the offline-name field's text; none while closed
  std::optional<std::string> display_name;  // the player name: the first Microsoft account's
  bool signin_preview = false;              // the tour's signed-out preview
  bool sign_out_armed = false;              // the account menu asks for a second press
  bool sign_in_step = false;                // forces the sign-in step
  std::optional<std::string> finder_query;  // none while the finder is closed
  std::int64_t finder_cursor = 0;
  bool guide_active = false;
  std::uint32_t guide_step = 0;
  bool home_versions_expanded = false;
  std::string settings_section = "General";
  std::optional<Clock::Instant> updates_opened_at;
  ui::Size window_size;                       // physical pixels; 0 until reported
  float ui_scale = 1;
  bool companion_on_top = false;

  AppHooks hooks;
  Clock* clock = nullptr;  // the process-wide clock when not set

  Clock::Instant now() const;

  // Handles one message completely: refreshes the notification preferences, runs the
  // handler, then turns the queued toasts into live ones. Follow-ups re-enter here.
  AppTask update(Message message);
  // The handler of the message's tag; messages of other families change nothing.
  AppTask handle(Message message);
};

enum class RunState : std::uint8_t { Idle, Stopping, Running, Starting, Parked };
RunState profile_run_state(const App& app, const std::string& id);

}  // namespace tarvik::app
