#pragma once
// The application's tasks whose work is a wait, a named job or a few requests in a row, and
// the job bodies behind them. The bodies that touch the disk or other programs are handed in
// by their pages; the table entries here add the steps around them.
#include <chrono>
#include <cstdint>
#include <filesystem>
#include <functional>
#include <optional>
#include <string>

#include "app/app_task.h"
#include "jobs/job_frame.h"
#include "tarvik/json_io.h"
#include "tarvik/platform/known_folders.h"

namespace tarvik::app {

inline constexpr std::chrono::milliseconds kFocusDelay{80};
// 0.2 s as the 32-bit float 0.2 holds it.
inline constexpr std::chrono::nanoseconds kHeldMessagePause{200'000'003};
inline constexpr std::chrono::seconds kRecoveryCheckDelay{2};
inline constexpr std::chrono::seconds kInstallCheckDelay{6};

// Job ids of the tasks below.
inline constexpr const char* kInstallCheckJob = "check_launcher_files";
inline constexpr const char* kContentLoadJob = "load_profile_content";
inline constexpr const char* kChangeNotesJob = "load_change_notes";
inline constexpr const char* kTrashContentJob = "trash_content_file";

// `RevealWidget` with the widget id, 80 ms after the task starts.
AppTask delayed_focus_task(std::string widget_id);
// `Noop` with the hold's sequence number, 200,000,003 ns after the task starts.
AppTask held_message_tick_task(std::uint64_t sequence);
// GET /recovered 2 s after the start, its reply as `DamagedFilesFound`.
AppTask recovery_check_task();
// 6 s after the start, the install check over the program's folder, as `DamagedInstallNotice`
// (null when there is nothing to tell).
AppTask install_check_task();
// The checks after the start: the install check only outside the guided tour
// (TARVIK_NATIVE_TOUR unset or empty).
AppTask startup_check_tasks(const Environment& env);

// The settings document to the back end; `SettingsSaved` with the reply, or with the
// timed-out reply when the back end has not answered within 8 s.
AppTask settings_save_task(Json document);
// The open profile's content list, packs and live mods as one `PacksLoaded` object
// {"items", "pack", "live"}.
AppTask packs_load_task(std::string folder, std::string profile_id);
// Update notes since `last_seen_version`, as `ChangelogLoaded`.
AppTask whats_new_task(std::string last_seen_version);
// One content file of the open profile to its bin, as `ContentFileChanged`.
AppTask trash_content_task(Json profile, std::string file_name);

// Table entries. Each body's failure stands as null (the neutral value) for the step that
// follows it.
// The program's own path (`current_program_path` of the platform layer): nothing when it
// cannot be read.
using ProgramPathProbe = std::function<std::optional<std::filesystem::path>()>;
JobEntry install_check_job(ProgramPathProbe program_path, std::function<Json(const std::filesystem::path&)> check);
JobEntry packs_load_job(std::function<Json(const std::string& folder)> list_content);
JobEntry whats_new_job(std::function<Json(const std::string& since)> load_notes,
                       std::function<Json(const Json& notes)> read_changelog_entries);
JobEntry trash_content_job(std::function<Json(const Json& profile, const std::string& file_name)> move_to_bin);

}  // namespace tarvik::app
