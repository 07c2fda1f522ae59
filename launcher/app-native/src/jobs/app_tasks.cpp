#include "jobs/app_tasks.h"

#include "bridge/bridge.h"
#include "text/formatting.h"

namespace tarvik::app {

namespace {

std::string text_member(const Json& inputs, const char* key) {
  if (!inputs.is_object()) return {};
  auto it = inputs.find(key);
  return it != inputs.end() && it->is_string() ? it->get<std::string>() : std::string();
}

// The "data" of a reply that is an object holding one, else null.
Json reply_data(const Json& reply) {
  if (!reply.is_object()) return nullptr;
  auto it = reply.find("data");
  return it == reply.end() ? Json(nullptr) : *it;
}

}  // namespace

AppTask delayed_focus_task(std::string widget_id) {
  return AppTask::delayed(kFocusDelay, Message(AppMsg::RevealWidget, std::move(widget_id)));
}

AppTask held_message_tick_task(std::uint64_t sequence) {
  return AppTask::delayed(kHeldMessagePause, Message(AppMsg::Noop, sequence));
}

AppTask recovery_check_task() {
  return AppTask::after(kRecoveryCheckDelay,
                        AppTask::request("GET", "/recovered", std::nullopt, AppMsg::DamagedFilesFound));
}

AppTask install_check_task() {
  return AppTask::after(kInstallCheckDelay, AppTask::job(kInstallCheckJob, nullptr, AppMsg::DamagedInstallNotice));
}

AppTask startup_check_tasks(const Environment& env) {
  const auto tour = env.get("TARVIK_NATIVE_TOUR");
  if (tour && !tour->empty()) return recovery_check_task();
  return AppTask::batch({recovery_check_task(), install_check_task()});
}

AppTask settings_save_task(Json document) {
  return AppTask::request("PUT", "/settings", std::move(document), AppMsg::SettingsSaved);
}

AppTask packs_load_task(std::string folder, std::string profile_id) {
  return AppTask::job(kContentLoadJob, Json{{"folder", std::move(folder)}, {"id", std::move(profile_id)}},
                      AppMsg::PacksLoaded);
}

AppTask whats_new_task(std::string last_seen_version) {
  return AppTask::job(kChangeNotesJob, Json{{"since", std::move(last_seen_version)}}, AppMsg::ChangelogLoaded);
}

AppTask trash_content_task(Json profile, std::string file_name) {
  return AppTask::job(kTrashContentJob, Json{{"profile", std::move(profile)}, {"file", std::move(file_name)}},
                      AppMsg::ContentFileChanged);
}

JobEntry install_check_job(ProgramPathProbe program_path, std::function<Json(const std::filesystem::path&)> check) {
  return JobEntry{[program_path = std::move(program_path), check = std::move(check)](const Json&, JobContext&) -> Json {
                    auto path = run_job_body<std::optional<std::filesystem::path>>(program_path, std::nullopt);
                    if (!path || !path->has_parent_path()) return nullptr;
                    const std::filesystem::path folder = path->parent_path();
                    return run_job_body<Json>([&] { return check(folder); }, nullptr);
                  },
                  nullptr};
}

JobEntry packs_load_job(std::function<Json(const std::string& folder)> list_content) {
  return JobEntry{[list_content = std::move(list_content)](const Json& inputs, JobContext& context) -> Json {
                    const std::string folder = text_member(inputs, "folder");
                    Json items = run_job_body<Json>([&] { return list_content(folder); }, nullptr);
                    const std::string id = percent_encode(text_member(inputs, "id"));
                    Json packs = context.bridge.request("GET", "/instances/" + id + "/packs", std::nullopt);
                    Json live = context.bridge.request("GET", "/instances/" + id + "/live-mods", std::nullopt);
                    return Json{{"items", std::move(items)}, {"packs", reply_data(packs)}, {"live", reply_data(live)}};
                  },
                  nullptr};
}

JobEntry whats_new_job(std::function<Json(const std::string& since)> load_notes,
                       std::function<Json(const Json& notes)> read_changelog_entries) {
  return JobEntry{[load_notes = std::move(load_notes), read_changelog_entries](const Json& inputs, JobContext&) {
                    const std::string since = text_member(inputs, "since");
                    return read_changelog_entries(run_job_body<Json>([&] { return load_notes(since); }, nullptr));
                  },
                  run_job_body<Json>([&] { return read_changelog_entries(nullptr); }, nullptr)};
}

JobEntry trash_content_job(std::function<Json(const Json& profile, const std::string& file_name)> move_to_bin) {
  return JobEntry{[move_to_bin = std::move(move_to_bin)](const Json& inputs, JobContext&) -> Json {
                    const Json profile = inputs.is_object() && inputs.contains("profile") ? inputs["profile"] : Json();
                    return move_to_bin(profile, text_member(inputs, "file"));
                  },
                  nullptr};
}

}  // namespace tarvik::app
