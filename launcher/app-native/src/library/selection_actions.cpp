#include "library/selection_actions.h"

#include "app/settings_doc.h"
#include "app/shared_functions.h"
#include "app/toasts.h"
#include "i18n/translation.h"
#include "library/library_groups.h"

namespace tarvik::app {
namespace {

AppTask move_to_group(App& app, const std::vector<ProfileRef>& chosen) {
  const std::optional<std::string> group = clean_group_path(app.library.group_field);
  Json ui = ui_object(app.settings);
  for (const ProfileRef& p : chosen) {
    const std::string key = "group." + p.id;
    if (group)
      ui[key] = *group;
    else
      ui.erase(key);
  }
  if (app.settings.is_object()) app.settings["ui"] = ui;
  if (!app.settings_pending.is_object()) app.settings_pending = Json::object();
  app.settings_pending["ui"] = std::move(ui);
  app.library.group_field.clear();

  const auto n = static_cast<std::int64_t>(chosen.size());
  std::string title =
      format_placeholders(translate_plural(current_language(), n, "Moved {n} profile|Moved {n} profiles"), {{"n", n}});
  std::string body;
  if (group) {
    std::string shown;
    for (char c : *group) shown += c == '/' ? std::string(" \xE2\x80\xBA ") : std::string(1, c);
    body = format_placeholders(translate("They're in {group} now."), {{"group", shown}});
  } else {
    body = translate_to_string("They're out of their groups now.");
  }
  push_toast_owned(ToastKind::Success, std::move(title), std::move(body));
  return save_settings(app);
}

}  // namespace

std::vector<ProfileRef> picked_profiles(const App& app) {
  std::vector<ProfileRef> out;
  if (!app.library.selection) return out;
  for (const std::string& id : *app.library.selection)
    if (auto i = find_profile_index(app.profiles, id)) out.push_back({id, app.profiles[*i].name});
  return out;
}

AppTask apply_library_selection(App& app, SelectionActionKind action) {
  const std::vector<ProfileRef> chosen = picked_profiles(app);
  if (chosen.empty()) return {};
  app.profile_menu_for.reset();
  std::vector<AppTask> tasks;
  switch (action) {
    case SelectionActionKind::Play:
      for (const ProfileRef& p : chosen)
        if (profile_run_state(app, p.id) == RunState::Idle) tasks.push_back(app.update(Message(AppMsg::PlayOrStop, p.id)));
      break;
    case SelectionActionKind::Duplicate:
      for (const ProfileRef& p : chosen) tasks.push_back(app.update(Message(AppMsg::DuplicateProfile, p.id)));
      break;
    case SelectionActionKind::BackUp:
      // Backing up comes with the back-up dialogs; until then the bar's button only
      // closes a pending delete question.
      app.library.delete_dialog.reset();
      return {};
    case SelectionActionKind::MoveToGroup:
      return move_to_group(app, chosen);
    case SelectionActionKind::AskDelete:
      app.library.delete_dialog = chosen;
      return {};
    case SelectionActionKind::Delete:
      app.library.delete_dialog.reset();
      app.library.selection.emplace();
      for (const ProfileRef& p : chosen) tasks.push_back(app.update(Message(AppMsg::DeleteProfile, p.id)));
      break;
    case SelectionActionKind::CloseDeleteDialog:
      return {};
  }
  return AppTask::batch(std::move(tasks));
}

}  // namespace tarvik::app
