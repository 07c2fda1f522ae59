#include "profile_page/page_handlers.h"

#include <chrono>

#include "app/navigation.h"
#include "app/notices.h"
#include "app/profile_refresh.h"
#include "app/readers.h"
#include "app/settings_doc.h"
#include "app/shared_functions.h"
#include "i18n/translation.h"
#include "profile_page/content_replies.h"
#include "profile_page/installed/list_handler.h"
#include "replies/content_records.h"
#include "replies/lenient.h"
#include "replies/profile_records.h"
#include "shell/shell_calls.h"
#include "tarvik/text.h"
#include "text/formatting.h"

namespace tarvik::app {

namespace {

constexpr std::uint8_t kModsKind = 0;
constexpr std::uint8_t kContentIcon = 2;
constexpr std::uint64_t kSwitchToastSeconds = 6;

std::string instance_path(const std::string& id) { return "/instances/" + percent_encode(id); }

// A message handed back at once, as a task.
AppTask follow_up(Message message) { return AppTask::delayed(std::chrono::nanoseconds{0}, std::move(message)); }

const Json* json_of(const Message& message) { return message.get<Json>(); }

void error_toast(App& app, std::string_view title, const Json& reply, std::string_view fallback) {
  kind_toast(app.toasts, ToastKind::Error, translate_to_string(title), reply_error_text(reply, fallback));
}

void success_toast(App& app, std::string title, std::string body) {
  kind_toast(app.toasts, ToastKind::Success, std::move(title), std::move(body));
}

// Records a switch of the shown view: the view left and when.
void record_view_switch(App& app, ProfilePageState& page) {
  page.previous_view = profile_view_index(page.tab, page.content_kind);
  page.view_changed_at = app.now();
}

ProfilePageState* open_page(App& app) { return app.profile_page ? &*app.profile_page : nullptr; }

}  // namespace

std::uint8_t profile_view_index(std::uint8_t tab, std::uint8_t kind) {
  switch (tab) {
    case 0: return kind < 2 ? kind : 2;
    case 1: return 3;
    case 2:
    case 3: return 6;
    case 4: return 7;
    case 5: return 4;
    case 6: return 5;
    case 7: return 8;
    default: return 0;
  }
}

InstallContext install_context(const ProfilePageState& page) {
  InstallContext c;
  c.folder = page.folder;
  c.profile_id = page.profile_id;
  c.name = page.name;
  c.game_version = page.game_version;
  c.loader = page.loader;
  c.items = &page.items;
  c.content_kind = page.content_kind;
  return c;
}

AppTask forward_install_result(ProfilePageState& page, const Message& result) {
  return content_install_handle(page, result, install_context(page));
}

std::optional<ContentRestoreMsg> tab_list_message(std::uint8_t tab) {
  switch (tab) {
    case 5: return ContentRestoreMsg(std::in_place_index<2>, WorldsMsg{});
    case 6: return ContentRestoreMsg(std::in_place_index<1>, ScreenshotsMsg{});
    case 7: return ContentRestoreMsg(std::in_place_index<3>, ConfigFilesMsg{});
    default: return std::nullopt;
  }
}

AppTask load_profile_tab_lists(App& app) {
  if (!app.profile_page) return {};
  auto msg = tab_list_message(app.profile_page->tab);
  return msg ? content_restore_handle(app, *msg) : AppTask{};
}

AppTask content_restore_handle(App& app, const ContentRestoreMsg& msg) {
  if (!app.profile_page) return {};
  switch (msg.index()) {
    case 0: return installed_list_handle(app, std::get<0>(msg));
    case 1: return screenshots_handle(app, std::get<1>(msg));
    case 2: return worlds_and_datapacks_handle(app, std::get<2>(msg));
    case 3: return config_file_handle(app, std::get<3>(msg));
    case 4: return pack_update_flow(app, std::get<4>(msg));
    default: return {};  // the tour's sample content is written by the tour
  }
}

// ---- Opening the page and its content

AppTask handle_open_profile(App& app, const Message& message) {
  const auto* id = message.get<std::string>();
  if (!id) return {};
  const auto index = find_profile_index(app.profiles, *id);
  if (!index) return {};
  const ProfileEntry& entry = app.profiles[*index];
  const bool shown = app.nav.page == Page::Profile && app.profile_page && app.profile_page->profile_id == *id;
  if (!shown) set_page(app, Page::Profile);
  app.profile_page = new_profile_page_state(entry.id, entry.name, entry.game_version, entry.loader);
  const std::string path = instance_path(entry.id);
  return AppTask::batch({
      follow_up(Message(AppMsg::LoadProfileDetails)),
      AppTask::request("GET", path + "/path", std::nullopt, AppMsg::ProfilePathLoaded, Json(entry.id)),
      AppTask::request("GET", path + "/bisect", std::nullopt, AppMsg::BisectReply),
      follow_up(content_list_message(content_list::ShowDeleted{false})),
  });
}

AppTask handle_profile_path_loaded(App& app, const Message& message) {
  ProfilePageState* page = open_page(app);
  if (!page) return {};
  const Json* reply = json_of(message);
  if (const auto* echoed = message.get<ProfileReply>()) {
    if (echoed->profile_id != page->profile_id) return {};  // the answer for a page closed since
    reply = &echoed->reply;
  }
  if (!reply) return {};
  auto path = json_text(reply_data(*reply), "path");
  if (!path) return {};
  page->folder = std::move(*path);
  // With the folder known the Recently deleted list can be read too.
  const ContentRestoreMsg deleted(std::in_place_index<0>, content_list::ShowDeleted{page->deleted_shown});
  return AppTask::batch(
      {load_profile_tab_lists(app), refresh_open_profile(app), content_restore_handle(app, deleted)});
}

AppTask handle_packs_loaded(App& app, const Message& message) {
  ProfilePageState* page = open_page(app);
  const Json* lists = json_of(message);
  if (!page || !lists) return {};
  page->items = read_content_items(json_member(*lists, "items"));
  static const Json none;
  const Json* packs = json_member(*lists, "packs");
  const Json* live = json_member(*lists, "live");
  read_pack_states(page->items, packs ? *packs : none);
  read_mod_switch_result(page->items, live ? *live : none);
  return {};
}

AppTask handle_select_content_filter(App& app, const Message& message) {
  ProfilePageState* page = open_page(app);
  const auto* kind = message.get<std::uint8_t>();
  if (!page || !kind) return {};
  const std::uint8_t left = profile_view_index(page->tab, page->content_kind);
  const bool other_tab = page->tab != 0;
  const bool other_kind = *kind != page->content_kind;
  page->tab = 0;
  if (other_kind) reset_content_view(*page);
  page->content_kind = *kind;
  if (other_tab || other_kind) {
    page->previous_view = left;
    page->view_changed_at = app.now();
  }
  return {};
}

AppTask handle_set_browse_mode(App& app, const Message& message) {
  ProfilePageState* page = open_page(app);
  if (!page) return {};
  bool on = false;
  if (const auto* flag = message.get<bool>()) on = *flag;
  else if (const auto* byte = message.get<std::uint8_t>()) on = *byte != 0;
  else return {};
  if (on != page->browse) record_view_switch(app, *page);
  page->browse = on;
  return {};
}

AppTask handle_install_content(App& app, const Message& message) {
  ProfilePageState* page = open_page(app);
  if (!page) return {};
  return forward_install_result(*page, message);
}

AppTask handle_content_restore(App& app, const Message& message) {
  // The installed list's jobs answer with their JSON result.
  if (auto list = installed_list_result(message)) return app.profile_page ? installed_list_handle(app, *list) : AppTask{};
  const auto* msg = message.get<ContentRestoreMsg>();
  if (!app.profile_page || !msg) return {};
  return content_restore_handle(app, *msg);
}

AppTask handle_toggle_content(App& app, const Message& message) {
  ProfilePageState* page = open_page(app);
  const auto* change = message.get<KeyFlag>();
  if (!page || !change) return {};
  const std::string path = instance_path(page->profile_id);
  if (page->content_kind == kModsKind)
    return AppTask::request("POST", path + "/mod-switch", Json{{"file", change->key}, {"enabled", change->on}},
                            AppMsg::ModToggled);
  return AppTask::request("POST", path + "/packs",
                          Json{{"type", content_kind_word(page->content_kind)},
                               {"file", change->key},
                               {"enabled", change->on},
                               {"allowIncompatible", false}},
                          AppMsg::PackToggled);
}

AppTask handle_trash_content_file(App& app, const Message& message) {
  ProfilePageState* page = open_page(app);
  const auto* file = message.get<std::string>();
  if (!page || !file || !page->folder) return {};
  return AppTask::job(
      "move_content_file_to_trash",
      Json{{"folder", *page->folder}, {"kind", content_kind_word(page->content_kind)}, {"file", *file}},
      AppMsg::ContentFileChanged);
}

AppTask handle_content_file_changed(App& app, const Message& message) {
  const Json* result = json_of(message);
  if (app.profile_page && !(result && read_flag(*result, "ok")))
    kind_toast(app.toasts, ToastKind::Error, translate_to_string("Couldn't change that file"),
               translate_to_string("Close Minecraft if it's running and try again."));
  return refresh_open_profile(app);
}

AppTask handle_pack_toggled(App& app, const Message& message) {
  static const Json none;
  const Json* reply = json_of(message);
  const Json& r = reply ? *reply : none;
  if (auto error = pack_change_error_text(r))
    kind_toast(app.toasts, ToastKind::Error, translate_to_string("Couldn't change the pack"), std::move(*error));
  const Json& data = reply_data(r);
  if (read_flag(data, "live") && read_flag(data, "ok")) {
    const Json* item = json_member(data, "item");
    const bool on = item && read_flag(*item, "selected");
    const std::string name = item ? read_text(*item, "name") : std::string();
    std::string title =
        name.empty() ? translate_to_string(on ? "The pack is on in your game" : "The pack is off in your game")
                     : format_placeholders(translate_to_string(on ? "{name} is on in your game"
                                                                  : "{name} is off in your game"),
                                           {{"name", name}});
    success_toast(app, std::move(title),
                  translate_to_string("Changed in the game you're playing, no restart needed."));
  }
  return refresh_open_profile(app);
}

AppTask handle_mod_toggled(App& app, const Message& message) {
  static const Json none;
  const Json* reply = json_of(message);
  const Json& r = reply ? *reply : none;
  if (reply_status_is_200(r)) {
    const Json& data = reply_data(r);
    if (read_flag(data, "running")) {
      std::optional<std::string> name;
      if (app.profile_page) name = mod_name_for_file(data, app.profile_page->items);
      const std::string shown = name ? *name : the_mod_text();
      const std::string said = read_text(data, "message");
      std::string title, body;
      if (read_flag(data, "live")) {
        title = format_placeholders(translate_to_string("{name}: changed in your game"), {{"name", shown}});
        body = said.empty() ? translate_to_string("No restart needed.") : said;
      } else {
        title = format_placeholders(translate_to_string("{name}: after a restart"), {{"name", shown}});
        body = said;
      }
      const KindLook look = kind_look(ToastKind::Success);
      add_toast(app.toasts, ToastKind::Success, NotificationTopic::Game, kContentIcon, look.colour, std::move(title),
                std::move(body), std::nullopt, look.keep_unread, kSwitchToastSeconds);
    }
  } else {
    error_toast(app, "Couldn't switch the mod", r, "Close Minecraft and try again.");
  }
  return refresh_open_profile(app);
}

AppTask handle_open_profile_page_folder(App& app, const Message&) {
  if (!app.profile_page) return {};
  return follow_up(Message(AppMsg::RevealProfileFolder, app.profile_page->profile_id));
}

AppTask handle_refresh_profile(App& app, const Message&) {
  return AppTask::batch({refresh_open_profile(app), follow_up(Message(AppMsg::LoadProfileDetails))});
}

// ---- Tabs, the selected profile and groups

AppTask handle_open_mods(App& app, const Message&) {
  if (app.profiles.empty() || app.selected_profile >= app.profiles.size())
    return follow_up(Message(AppMsg::Navigate, Page::Library));
  return AppTask::batch(
      {follow_up(Message(AppMsg::OpenSelectedProfile)), follow_up(Message(AppMsg::SetBrowseMode, true))});
}

AppTask handle_open_profile_tab(App& app, const Message& message) {
  const auto* tab = message.get<std::uint8_t>();
  if (!tab) return {};
  return AppTask::batch(
      {follow_up(Message(AppMsg::OpenSelectedProfile)), follow_up(Message(AppMsg::ShowProfileTab, *tab))});
}

AppTask handle_open_selected_profile(App& app, const Message&) {
  if (app.selected_profile >= app.profiles.size()) return {};
  return follow_up(Message(AppMsg::OpenProfile, app.profiles[app.selected_profile].id));
}

AppTask handle_show_profile_tab(App& app, const Message& message) {
  ProfilePageState* page = open_page(app);
  const auto* tab = message.get<std::uint8_t>();
  if (!page || !tab) return {};
  if (*tab != page->tab) {
    record_view_switch(app, *page);
    page->tab = *tab;
  }
  const std::string path = instance_path(page->profile_id);
  switch (*tab) {
    case 1: return AppTask::request("GET", path + "/worlds", std::nullopt, AppMsg::ProfileWorldsLoaded);
    case 2: return follow_up(Message(AppMsg::ShowProfileTab, std::uint8_t{3}));
    case 3: {
      std::uint64_t memory_mb = 8192;
      if (const Json* machine = json_member(app.settings, "machine"))
        memory_mb = read_whole_or(*machine, "memoryMb", 8192);
      return AppTask::batch({fetch_profile_settings(app, page->profile_id, memory_mb),
                             AppTask::request("GET", path + "/java", std::nullopt, AppMsg::JavaChecked)});
    }
    case 5:
    case 6:
    case 7: return load_profile_tab_lists(app);
    default: return {};  // the log view opens with its own page message
  }
}

AppTask handle_profile_worlds_loaded(App& app, const Message& message) {
  ProfilePageState* page = open_page(app);
  const Json* reply = json_of(message);
  if (!page || !reply || !reply_status_is_200(*reply)) return {};
  page->worlds = read_worlds_list(reply_data(*reply));
  return {};
}

AppTask handle_set_profile_group(App& app, const Message& message) {
  const auto* change = message.get<ProfileGroupChange>();
  if (!change || change->profile_id.empty()) return {};
  std::optional<std::string> path = change->path ? clean_group_path(*change->path) : std::nullopt;
  return set_ui_value(app, "group." + change->profile_id, path ? std::optional<Json>(Json(*path)) : std::nullopt);
}

// ---- Folders, worlds, Java and the shortcut

AppTask handle_open_profile_folder(App& app, const Message& message) {
  const auto* path = message.get<std::string>();
  if (!path) return {};
  if (!open_in_explorer(std::filesystem::path(*path)))
    kind_toast(app.toasts, ToastKind::Error, translate_to_string("Couldn't open the folder"),
               translate_to_string("It may have been moved or deleted."));
  return {};
}

AppTask handle_back_up_world(App& app, const Message& message) {
  ProfilePageState* page = open_page(app);
  const auto* world = message.get<std::string>();
  if (!page || !world) return {};
  kind_toast(app.toasts, ToastKind::Info, translate_to_string("Backing up the world"),
             translate_to_string("It's copied into the profile's backups folder."));
  return AppTask::request("POST", instance_path(page->profile_id) + "/worlds/backup", Json{{"world", *world}},
                          AppMsg::WorldActionDone);
}

AppTask handle_delete_world(App& app, const Message& message) {
  ProfilePageState* page = open_page(app);
  const auto* text = message.get<std::string>();
  if (!page || !text) return {};
  if (!text->empty() && text->front() == '?') {
    // Asks first; a question without a name has nothing to ask about.
    if (text->size() > 1) page->world_to_delete = text->substr(1);
    return {};
  }
  page->world_to_delete.reset();
  if (text->empty()) return {};
  return AppTask::request("DELETE", instance_path(page->profile_id) + "/worlds?world=" + percent_encode(*text),
                          std::nullopt, AppMsg::WorldActionDone);
}

AppTask handle_world_action_done(App& app, const Message& message) {
  ProfilePageState* page = open_page(app);
  if (!page) return {};
  static const Json none;
  const Json* reply = json_of(message);
  const Json& r = reply ? *reply : none;
  if (reply_status_is_200(r)) {
    const Json& data = reply_data(r);
    if (read_flag(data, "recycled"))
      success_toast(app, translate_to_string("World deleted"),
                    translate_to_string("It's in the Recycle Bin if you want it back."));
    else
      success_toast(app, translate_to_string("World backed up"),
                    format_placeholders(translate_to_string("{size} copied into the profile's backups folder."),
                                        {{"size", format_size(read_whole_or(data, "sizeBytes", 0))}}));
  } else {
    error_toast(app, "That didn't work", r, "Close Minecraft and try again.");
  }
  return AppTask::request("GET", instance_path(page->profile_id) + "/worlds", std::nullopt,
                          AppMsg::ProfileWorldsLoaded);
}

AppTask handle_java_checked(App& app, const Message& message) {
  ProfilePageState* page = open_page(app);
  if (!page) return {};
  static const Json none;
  const Json* reply = json_of(message);
  const Json& r = reply ? *reply : none;
  if (!reply_status_is_200(r)) {
    error_toast(app, "That Java can't be used", r,
                "That folder isn't a 64-bit Java of the release this Minecraft version needs.");
    return {};
  }
  JavaChoice choice = read_java_choice_reply(reply_data(r));
  page->java_mode = std::move(choice.mode);
  page->java_folder = std::move(choice.path);
  page->java_note = std::move(choice.note);
  page->java_required_version = choice.required;
  page->java_note_is_problem = choice.warning;
  if (page->java_folder_input.empty()) page->java_folder_input = page->java_folder;
  return {};
}

AppTask handle_set_java_mode(App& app, const Message& message) {
  ProfilePageState* page = open_page(app);
  const auto* mode = message.get<std::string>();
  if (!page || !mode) return {};
  if (*mode == "custom") {
    page->java_mode = *mode;
    return {};
  }
  return AppTask::request("POST", instance_path(page->profile_id) + "/java", Json{{"mode", *mode}},
                          AppMsg::JavaChecked);
}

AppTask handle_java_path_changed(App& app, const Message& message) {
  ProfilePageState* page = open_page(app);
  const auto* text = message.get<std::string>();
  if (page && text) page->java_folder_input = *text;
  return {};
}

AppTask handle_save_java_path(App& app, const Message&) {
  ProfilePageState* page = open_page(app);
  if (!page) return {};
  return AppTask::request("POST", instance_path(page->profile_id) + "/java",
                          Json{{"mode", "custom"}, {"path", trim_unicode(page->java_folder_input)}},
                          AppMsg::JavaChecked);
}

AppTask handle_make_shortcut(App& app, const Message&) {
  ProfilePageState* page = open_page(app);
  if (!page) return {};
  return AppTask::request("POST", instance_path(page->profile_id) + "/shortcut", Json::object(),
                          AppMsg::ShortcutMade);
}

AppTask handle_shortcut_made(App& app, const Message& message) {
  ProfilePageState* page = open_page(app);
  if (!page) return {};
  static const Json none;
  const Json* reply = json_of(message);
  const Json& r = reply ? *reply : none;
  if (reply_status_is_200(r))
    success_toast(app, translate_to_string("Shortcut made"),
                  format_placeholders(translate_to_string("A shortcut to {profile} is on your desktop."),
                                      {{"profile", page->name}}));
  else
    error_toast(app, "Couldn't make the shortcut", r, "Try again in a moment.");
  return {};
}

}  // namespace tarvik::app
