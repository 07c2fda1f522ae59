#include "app/session_events.h"

#include <algorithm>
#include <cmath>

#include "app/notices.h"
#include "app/profile_refresh.h"
#include "app/settings_doc.h"
#include "app/shared_functions.h"
#include "i18n/translation.h"
#include "text/formatting.h"

namespace tarvik::app {
namespace {

constexpr std::uint64_t kMiB = 1024 * 1024;

std::string text_of(const Json& event, std::string_view key) { return json_text(event, key).value_or(""); }

std::optional<std::uint64_t> count_of(const Json& event, std::string_view key) {
  auto it = event.find(key);
  if (it == event.end() || !json_is_unsigned_integer(*it)) return std::nullopt;
  return it->get<std::uint64_t>();
}

float fraction_of(const Json& event) {
  auto it = event.find("fraction");
  if (it == event.end() || !it->is_number()) return 0;
  const auto f = static_cast<float>(it->get<double>());
  return std::isnan(f) ? 0 : f;
}

// Top-level switches count as on unless they are the boolean false.
bool switch_on(const Json& settings, std::string_view key) {
  if (!settings.is_object()) return true;
  auto it = settings.find(key);
  return it == settings.end() || !it->is_boolean() || it->get<bool>();
}

// The tracked launch of this profile, while it may still move.
LaunchProgress* tracked(App& app, const std::string& id, bool failure_matters) {
  if (!app.launch_progress || app.launch_progress->stage == LaunchProgress::Stage::None) return nullptr;
  if (app.launch_progress->profile_id != id) return nullptr;
  if (failure_matters && app.launch_progress->error) return nullptr;
  return &*app.launch_progress;
}

void forget_run(App& app, const std::string& id) {
  app.starting_ids.erase(id);
  app.running_ids.erase(id);
  app.stopping_ids.erase(id);
  app.started_at.erase(id);
}

AppTask on_game_gone(App& app, const std::string& id, const std::string& type, const Json& event) {
  forget_run(app, id);
  if (type == "error") {
    std::string reason = json_text(event, "message").value_or(translate_to_string("Minecraft could not start."));
    launch_failed_toast(app, id, std::move(reason));
  } else if (tracked(app, id, false)) {
    // The game of the tracked launch ended: its line goes, without a toast.
    app.launch_progress.reset();
  }
  std::vector<AppTask> tasks{request_instances()};
  if (switch_on(app.settings, "minimizeOnLaunch") && app.running_ids.empty() && !app.tour_mode)
    tasks.push_back(restore_main_window(app));
  return AppTask::batch(std::move(tasks));
}

AppTask on_started(App& app, const std::string& id) {
  app.starting_ids.erase(id);
  app.running_ids.insert(id);
  app.started_at.try_emplace(id, app.now());
  std::vector<AppTask> tasks;
  if (switch_on(app.settings, "minimizeOnLaunch") && !app.tour_mode && app.main_window != 0)
    tasks.push_back(AppTask::toolkit(ui::Task::window(ui::WindowOp::minimize(app.main_window))));
  if (ui_text(app.settings, "companion") == "true" && !app.companion_window && !app.tour_mode)
    tasks.push_back(app.update(Message(AppMsg::SetCompanionWindow, true)));
  if (ui_text(app.settings, "showLog") == "true" && !app.tour_mode) {
    const bool shown = app.nav.page == Page::Profile && app.profile_page && app.profile_page->profile_id == id;
    if (!shown) tasks.push_back(app.update(Message(AppMsg::OpenProfile, id)));
    tasks.push_back(app.update(Message(AppMsg::ShowProfileTab, kLogTab)));
  }
  if (LaunchProgress* line = tracked(app, id, false)) {
    line->finished = true;
    line->fraction = 1.0f;
    line->status = translate_to_string("Minecraft is running");
    tasks.push_back(AppTask::delayed(kRunningLinePause, Message(AppMsg::Idle)));
  }
  return AppTask::batch(std::move(tasks));
}

AppTask on_after_close(App& app, const std::string& id, const Json& event) {
  const std::uint64_t applied = count_of(event, "applied").value_or(0);
  if (auto error = json_text(event, "error")) {
    kind_toast(app.toasts, ToastKind::Error, translate_to_string("A mod change didn't go in"), *error);
  } else {
    const auto n = static_cast<std::int64_t>(std::min<std::uint64_t>(applied, INT64_MAX));
    std::string title = format_placeholders(
        translate_plural(current_language(), n, "{n} mod change went in|{n} mod changes went in"), {{"n", n}});
    kind_toast(app.toasts, ToastKind::Success, std::move(title),
               translate_to_string("Made while you played, added now the game has closed."));
  }
  if (!app.profile_page || app.profile_page->profile_id != id) return {};
  return AppTask::batch(
      {refresh_open_profile(app), AppTask::delayed(std::chrono::nanoseconds{0}, Message(AppMsg::LoadProfileDetails))});
}

}  // namespace

AppTask on_session_event(App& app, const Json& event) {
  if (!event.is_object()) return {};
  const std::string id = text_of(event, "instanceId");
  const std::string type = text_of(event, "type");

  if (type == "exit" || type == "error") return on_game_gone(app, id, type, event);
  if (type == "started") return on_started(app, id);
  if (type == "after-close") return on_after_close(app, id, event);
  if (type == "phase") {
    if (LaunchProgress* line = tracked(app, id, true)) {
      line->status = json_text(event, "phase").value_or(translate_to_string("Starting"));
      line->stage = LaunchProgress::Stage::Phase;
    }
  } else if (type == "bytes") {
    LaunchProgress* line = tracked(app, id, true);
    const auto total = count_of(event, "total");
    if (line && total && *total != 0) {
      line->downloaded_mb = count_of(event, "done").value_or(0) / kMiB;
      line->total_mb = *total / kMiB;
      line->stage = LaunchProgress::Stage::Download;
    }
  } else if (type == "progress") {
    if (LaunchProgress* line = tracked(app, id, true)) line->fraction = std::clamp(fraction_of(event), 0.03f, 1.0f);
  } else if (type == "doctor") {
    app.starting_ids.erase(id);
    DoctorPanel panel;
    panel.profile_id = id;
    app.doctor = std::move(panel);
    app.launch_progress.reset();
    return AppTask::request("GET", "/instances/" + percent_encode(id) + "/crash/help", std::nullopt,
                            AppMsg::CrashHelpLoaded);
  }
  return {};
}

}  // namespace tarvik::app
