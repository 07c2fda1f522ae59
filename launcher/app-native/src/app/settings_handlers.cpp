// The settings document, the profile list and the running games as they arrive, and the
// small setting changes of the interface.
#include <cstdio>
#include <filesystem>

#include "app/handlers.h"
#include "app/profile_refresh.h"
#include "app/readers.h"
#include "app/settings_doc.h"
#include "app/shared_functions.h"
#include "i18n/translation.h"
#include "motion/motion.h"
#include "replies/profile_records.h"
#include "tarvik/text.h"

namespace tarvik::app {

AppTask handle_settings_loaded(App& app, const Message& message) {
  const auto* reply = message.get<Json>();
  if (!reply || !reply_status_is_200(*reply)) return {};
  const bool first = app.settings.is_null();
  app.settings = reply_data(*reply);
  AppHooks& h = app.hooks;
  if (h.toggle_error_reports) h.toggle_error_reports(app.settings);
  if (h.apply_sound_settings) h.apply_sound_settings(app.settings);
  const Json ui = ui_object(app.settings);
  const auto motion = json_text(ui, "motion");
  set_motion_mode(motion ? std::optional<std::string_view>(*motion) : std::nullopt);
  if (h.apply_theme) h.apply_theme(ui);
  if (h.apply_appearance) h.apply_appearance(ui);
  if (h.set_high_contrast) h.set_high_contrast(json_text(ui, "contrast") == "true");
  choose_ui_language(&ui);
  std::vector<AppTask> tasks;
  if (first) {
    if (h.play_sound) h.play_sound("launcher_start");
    if (json_text(ui, "maximized") == "true" && app.tour_active == 0)
      tasks.push_back(AppTask::toolkit(ui::Task::window(ui::WindowOp::maximize(app.main_window))));
  }
  tasks.push_back(check_seen_version(app));
  if (h.setup_resume) tasks.push_back(h.setup_resume(app));
  return AppTask::batch(std::move(tasks));
}

namespace {
AppTask pick_background() { return AppTask::job("pick_background_picture", nullptr, AppMsg::BackgroundPicked); }

std::string lower_hex6(std::uint32_t rgb) {
  char buf[8];
  std::snprintf(buf, sizeof buf, "#%06x", rgb & 0xffffffu);
  return buf;
}
}  // namespace

AppTask handle_set_ui_setting(App& app, const Message& message) {
  const auto* s = message.get<UiSetting>();
  if (!s) return {};
  if (s->key == "ui:accentHex") {
    std::string text = s->value.is_string() ? trim_unicode(s->value.get<std::string>()) : std::string();
    auto color = parse_hex_color(text);
    AppTask stored = settings_handle(app, "ui:accentHex", Json(std::move(text)));
    if (!color) return stored;
    return AppTask::batch({std::move(stored), settings_handle(app, "ui:accent", Json(lower_hex6(*color)))});
  }
  if (s->key == "ui:background" && s->value.is_string()) {
    const std::string& word = s->value.get_ref<const std::string&>();
    if (word == "new") return pick_background();
    if (word == "own") {
      auto file = ui_text(app.settings, "backgroundFile");
      std::error_code ec;
      if (!file || !std::filesystem::is_regular_file(*file, ec)) return pick_background();
    }
  }
  return settings_handle(app, s->key, s->value);
}

AppTask handle_set_light_theme(App& app, const Message&) {
  return app.update(Message(AppMsg::SetUiSetting, UiSetting{"ui:theme", Json("light")}));
}

AppTask handle_set_dark_theme(App& app, const Message&) {
  return app.update(Message(AppMsg::SetUiSetting, UiSetting{"ui:theme", Json("dark")}));
}

AppTask handle_set_text_size(App& app, const Message& message) {
  const auto* size = message.get<std::string>();
  if (!size) return {};
  return app.update(Message(AppMsg::SetUiSetting, UiSetting{"ui:size", Json(*size)}));
}

AppTask handle_set_setting(App& app, const Message& message) {
  const auto* s = message.get<TextSetting>();
  if (!s) return {};
  return app.update(Message(AppMsg::SetUiSetting, UiSetting{s->key, Json(s->value)}));
}

AppTask handle_preview_accent(App& app, const Message& message) {
  const auto* on = message.get<bool>();
  if (on && app.hooks.apply_accent) app.hooks.apply_accent(*on ? "teal" : "drake");
  return {};
}

AppTask handle_instances_loaded(App& app, const Message& message) {
  const auto* reply = message.get<Json>();
  if (!reply) return {};
  app.profiles_loaded = true;
  if (!reply_status_is_200(*reply)) {
    app.profiles_error = reply_error_text(*reply, "Your profiles could not be read.");
    return {};
  }
  app.profiles = read_instance_list(*reply);
  app.profiles_error.reset();
  app.selected_profile = app.profiles.empty() ? 0 : std::min(app.selected_profile, app.profiles.size() - 1);

  if (app.select_after_reload) {
    std::string name = std::move(*app.select_after_reload);
    app.select_after_reload.reset();
    for (std::size_t i = 0; i < app.profiles.size(); ++i)
      if (app.profiles[i].name == name) {
        app.selected_profile = i;
        app.selection_changed_at = app.now();
        break;
      }
  }

  if (app.setup && app.setup->step == 1 && app.setup->profiles_at_start == 0 && app.tour_active == 0 &&
      !app.profiles.empty()) {
    app.setup->profiles_at_start = app.profiles.size();
    app.setup->step = 0;
  }

  if (app.profile_page) {
    ProfilePageState& page = *app.profile_page;
    for (const ProfileEntry& entry : app.profiles) {
      if (entry.id != page.profile_id) continue;
      page.name = entry.name;
      if (entry.game_version != page.game_version || entry.loader != page.loader) {
        page.game_version = entry.game_version;
        page.loader = entry.loader;
        reset_content_view(page);
        page.content.caches[2] = Json();
        return refresh_open_profile(app);
      }
      break;
    }
  }

  if (app.open_after_reload) {
    std::string id = std::move(*app.open_after_reload);
    app.open_after_reload.reset();
    if (auto i = find_profile_index(app.profiles, id)) {
      app.selected_profile = *i;
      return app.update(Message(AppMsg::OpenProfile, std::move(id)));
    }
  }
  return {};
}

AppTask handle_running_loaded(App& app, const Message& message) {
  const auto* reply = message.get<Json>();
  if (!reply || !reply_status_is_200(*reply)) return {};
  const Json& data = reply_data(*reply);
  auto member = [&](const char* key) -> const Json& {
    static const Json null_value;
    if (!data.is_object()) return null_value;
    auto it = data.find(key);
    return it == data.end() ? null_value : *it;
  };
  app.running_ids = read_process_list(member("running"));
  app.starting_ids = read_process_list(member("starting"));
  app.parked_ids = read_process_list(member("parked"));
  app.processes.clear();
  const Json& list = member("processes");
  for (auto& [id, pid] : read_running_processes(&list)) app.processes.push_back(GameProcess{id, pid});
  std::erase_if(app.game_memory, [&](const auto& kv) { return !app.running_ids.contains(kv.first); });
  Json games = Json::array();
  for (const GameProcess& p : app.processes)
    if (app.running_ids.contains(p.profile_id)) games.push_back(Json::array({p.profile_id, p.pid}));
  if (games.empty()) return {};
  return AppTask::job("read_game_memory", std::move(games), AppMsg::ProcessesChanged);
}

}  // namespace tarvik::app
