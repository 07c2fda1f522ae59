// The profile actions of Home and the Library: the new-profile panel, a profile made in
// one press from a game version, the actions menu of a profile (folder, copy, share, edit,
// delete) and the delete dialog. Every change asks for the profile list again.
#include <algorithm>

#include "app/handlers.h"
#include "app/notices.h"
#include "app/profile_refresh.h"
#include "app/readers.h"
#include "app/settings_doc.h"
#include "app/shared_functions.h"
#include "bridge/bridge.h"
#include "home/profile_names.h"
#include "i18n/translation.h"
#include "shell/shell_calls.h"
#include "tarvik/text.h"
#include "text/formatting.h"

namespace tarvik::app {
namespace {

constexpr std::size_t kProfileNameLimit = 48;
constexpr std::uint8_t kSettingsTab = 3;

std::string instance_path(const std::string& id) { return "/instances/" + percent_encode(id); }

// A reply whose status is an integer from 200 to 299. A timed-out reply (status 0) or one
// without a status is a failure: the change may not have happened.
bool reply_went_through(const Json& reply) {
  if (!reply.is_object()) return false;
  auto it = reply.find("status");
  if (it == reply.end() || !it->is_number_integer()) return false;
  const std::int64_t status = it->is_number_unsigned() && it->get<std::uint64_t>() > 1000 ? 1000 : it->get<std::int64_t>();
  return status >= 200 && status < 300;
}

void error_toast(App& app, std::string_view title, const Json& reply, std::string_view fallback) {
  kind_toast(app.toasts, ToastKind::Error, translate_to_string(title), reply_error_text(reply, fallback));
}

const Json* reply_of(const Message& message) { return message.get<Json>(); }

}  // namespace

AppTask handle_versions_loaded(App& app, const Message& message) {
  const Json* reply = reply_of(message);
  app.game_versions.clear();
  app.tarvik_versions.clear();
  const Json& data = reply ? reply_data(*reply) : reply_data(Json());
  auto list = data.is_object() ? data.find("versions") : data.end();
  if (data.is_object() && list != data.end() && list->is_array()) {
    for (const Json& v : *list) {
      auto id = json_text(v, "id");
      if (!id) continue;
      auto mark = v.find("tarvik");
      if (mark != v.end() && mark->is_boolean() && mark->get<bool>()) app.tarvik_versions.insert(*id);
      app.game_versions.push_back(std::move(*id));
    }
  }
  sort_game_versions(app.game_versions);
  return {};
}

AppTask handle_open_new_profile(App& app, const Message&) {
  NewProfileDraft draft;
  if (!app.game_versions.empty()) draft.version = app.game_versions.front();
  app.new_profile = std::move(draft);
  return {};
}

AppTask handle_new_profile_name(App& app, const Message& message) {
  const auto* text = message.get<std::string>();
  if (text && app.new_profile) app.new_profile->name = first_characters(*text, kProfileNameLimit);
  return {};
}

AppTask handle_new_profile_version(App& app, const Message& message) {
  const auto* version = message.get<std::string>();
  if (version && app.new_profile) app.new_profile->version = *version;
  return {};
}

AppTask handle_close_new_profile(App& app, const Message&) {
  app.new_profile.reset();
  return {};
}

AppTask handle_create_profile(App& app, const Message&) {
  if (!app.new_profile || !app.new_profile->version) return {};
  std::string name = trim_unicode(app.new_profile->name);
  if (name.empty()) {
    kind_toast(app.toasts, ToastKind::Warning, translate_to_string("Name the profile first"),
               translate_to_string("A profile needs a name."));
    return {};
  }
  return AppTask::request("POST", "/instances", Json{{"name", std::move(name)}, {"version", *app.new_profile->version}},
                          AppMsg::ProfileCreated);
}

AppTask handle_profile_created(App& app, const Message& message) {
  const Json* reply = reply_of(message);
  if (reply && reply_succeeded(*reply, true)) {
    app.new_profile.reset();
    return request_instances();
  }
  if (app.new_profile) error_toast(app, "Couldn't make the profile", reply ? *reply : Json(), "Try again in a moment.");
  return {};
}

AppTask handle_create_version_profile(App& app, const Message& message) {
  const auto* version = message.get<std::string>();
  if (!version) return {};
  return AppTask::request("POST", "/instances",
                          Json{{"name", version_profile_name(app.profiles, *version)}, {"version", *version}},
                          AppMsg::VersionProfileCreated);
}

AppTask handle_version_profile_created(App& app, const Message& message) {
  const Json* reply = reply_of(message);
  if (reply && reply_succeeded(*reply, true)) {
    if (auto created = json_text(reply_data(*reply), "created")) app.select_after_reload = std::move(*created);
    return request_instances();
  }
  error_toast(app, "Couldn't make the profile", reply ? *reply : Json(), "Try again in a moment.");
  return {};
}

AppTask handle_set_profile_menu(App& app, const Message& message) {
  const auto* id = message.get<std::string>();
  if (!id) {
    app.profile_menu_for.reset();
    return {};
  }
  app.profile_menu_for = *id;
  app.last_profile_menu = *id;
  return {};
}

AppTask handle_reveal_profile_folder(App&, const Message& message) {
  const auto* id = message.get<std::string>();
  if (!id) return {};
  return AppTask::request("GET", instance_path(*id) + "/path", std::nullopt, AppMsg::ProfileFolderPath);
}

AppTask handle_profile_folder_path(App& app, const Message& message) {
  const Json* reply = reply_of(message);
  std::optional<std::string> path = reply ? json_text(reply_data(*reply), "path") : std::nullopt;
  if (path && open_in_explorer(std::filesystem::path(*path), backend_home_folder())) return {};
  kind_toast(app.toasts, ToastKind::Error, translate_to_string("Couldn't open the folder"),
             translate_to_string("It may have been moved or deleted."));
  return {};
}

AppTask handle_duplicate_profile(App& app, const Message& message) {
  const auto* id = message.get<std::string>();
  if (!id) return {};
  app.profile_menu_for.reset();
  std::string name = profile_copy_text();
  if (auto i = find_profile_index(app.profiles, *id)) name = next_profile_copy_name(app.profiles[*i].name);
  return AppTask::request("POST", instance_path(*id) + "/duplicate", Json{{"name", std::move(name)}},
                          AppMsg::ProfileDuplicated);
}

AppTask handle_profile_duplicated(App& app, const Message& message) {
  const Json* reply = reply_of(message);
  if (!reply || !reply_went_through(*reply))
    error_toast(app, "Couldn't copy the profile", reply ? *reply : Json(), "Try again in a moment.");
  return request_instances();
}

AppTask handle_share_profile_code(App& app, const Message&) {
  // The share codes come with their own handler; until then the menu only closes.
  app.profile_menu_for.reset();
  return {};
}

AppTask handle_edit_profile(App& app, const Message& message) {
  const auto* id = message.get<std::string>();
  if (!id) return {};
  app.profile_menu_for.reset();
  if (auto i = find_profile_index(app.profiles, *id)) app.selected_profile = *i;
  return app.update(Message(AppMsg::OpenProfileTab, kSettingsTab));
}

AppTask handle_open_delete_dialog(App& app, const Message& message) {
  const auto* id = message.get<std::string>();
  if (!id) return {};
  app.profile_menu_for.reset();
  app.delete_dialog = *id;
  return {};
}

AppTask handle_close_delete_dialog(App& app, const Message&) {
  app.delete_dialog.reset();
  return {};
}

AppTask handle_delete_profile(App& app, const Message& message) {
  const auto* id = message.get<std::string>();
  if (!id) return {};
  app.delete_dialog.reset();
  std::vector<AppTask> tasks;
  const std::string group_key = "group." + *id;
  const Json ui = ui_object(app.settings);
  if (ui.contains(group_key)) tasks.push_back(set_ui_value(app, group_key, std::nullopt));
  tasks.push_back(AppTask::request("DELETE", instance_path(*id), std::nullopt, AppMsg::ProfileDeleted));
  return AppTask::batch(std::move(tasks));
}

AppTask handle_profile_deleted(App& app, const Message& message) {
  const Json* reply = reply_of(message);
  if (!reply || !reply_went_through(*reply))
    error_toast(app, "Couldn't delete the profile", reply ? *reply : Json(),
                "Close Minecraft if it's running, then try again.");
  return request_instances();
}

AppTask handle_start_new_profile(App& app, const Message&) {
  return AppTask::batch({app.update(Message(AppMsg::Navigate, Page::Library)), app.update(Message(AppMsg::OpenNewProfileDialog))});
}

}  // namespace tarvik::app
