#include "app/settings_doc.h"

#include <charconv>
#include <vector>

#include "tarvik/text.h"

namespace tarvik::app {

Json ui_object(const Json& settings) {
  if (settings.is_object()) {
    auto it = settings.find("ui");
    if (it != settings.end() && it->is_object()) return *it;
  }
  return Json::object();
}

std::optional<std::string> ui_text(const Json& settings, std::string_view key) {
  if (!settings.is_object()) return std::nullopt;
  auto it = settings.find("ui");
  if (it == settings.end() || !it->is_object()) return std::nullopt;
  return json_text(*it, key);
}

AppTask save_settings(App& app) {
  if (app.settings_saving || !app.settings_pending.is_object() || app.settings_pending.empty()) return {};
  // Before the document has been read the local `ui` map is not the stored one: sending it
  // would replace every stored key with the few edited here. The edit waits instead.
  if (!app.settings.is_object()) return {};
  app.settings_saving = true;
  Json body = std::move(app.settings_pending);
  app.settings_pending = Json::object();
  if (body.contains("ui")) {
    const bool has_ui = app.settings.is_object() && app.settings.contains("ui");
    body["ui"] = has_ui ? app.settings["ui"] : Json(nullptr);
  }
  return AppTask::request("PUT", "/settings", std::move(body), AppMsg::SettingsSaved);
}

AppTask set_ui_value(App& app, std::string_view key, std::optional<Json> value) {
  Json ui = ui_object(app.settings);
  if (value) ui[std::string(key)] = std::move(*value);
  else ui.erase(std::string(key));
  if (app.settings.is_object()) app.settings["ui"] = ui;
  if (!app.settings_pending.is_object()) app.settings_pending = Json::object();
  app.settings_pending["ui"] = std::move(ui);
  return save_settings(app);
}

AppTask settings_handle(App& app, std::string_view key, Json value) {
  constexpr std::string_view kUi = "ui:";
  if (key.starts_with(kUi)) {
    // The ui map keeps texts: a switch is stored as "true" or "false".
    if (value.is_boolean()) value = Json(value.get<bool>() ? "true" : "false");
    std::optional<Json> v;
    if (!value.is_null()) v = std::move(value);
    return set_ui_value(app, key.substr(kUi.size()), std::move(v));
  }
  if (app.settings.is_object()) app.settings[std::string(key)] = value;
  if (!app.settings_pending.is_object()) app.settings_pending = Json::object();
  app.settings_pending[std::string(key)] = std::move(value);
  return save_settings(app);
}

NotificationPrefs read_notification_prefs(const Json& settings, bool game_running) {
  auto is = [&](std::string_view key, std::string_view text) {
    auto v = ui_text(settings, key);
    return v && *v == text;
  };
  NotificationPrefs p;
  p.dnd_on = is("dnd", "on");
  p.dnd_playing = is("dnd", "playing");
  p.game_running = game_running;
  p.online_off = is("nOnline", "false");
  p.requests_off = is("nRequests", "false");
  p.messages_off = is("nMessages", "false");
  p.game_off = is("nGame", "false");
  return p;
}

AppTask mark_clients_picked(App& app) {
  return app.update(Message(AppMsg::SetUiSetting, UiSetting{"ui:clients.picked", Json("1")}));
}

namespace {
std::vector<std::uint32_t> version_numbers(std::string_view text) {
  std::vector<std::uint32_t> out;
  std::size_t start = 0;
  while (out.size() < 3) {
    std::size_t end = text.find_first_of(".-", start);
    std::string_view part = text.substr(start, end == std::string_view::npos ? std::string_view::npos : end - start);
    std::uint32_t n = 0;
    auto [ptr, ec] = std::from_chars(part.data(), part.data() + part.size(), n);
    if (ec != std::errc() || ptr != part.data() + part.size()) n = 0;
    out.push_back(n);
    if (end == std::string_view::npos) break;
    start = end + 1;
  }
  return out;
}
}  // namespace

int compare_launcher_versions(std::string_view a, std::string_view b) {
  auto x = version_numbers(a);
  auto y = version_numbers(b);
  if (x < y) return -1;
  if (y < x) return 1;
  return 0;
}

AppTask check_seen_version(App& app) {
  if (app.seen_version_done || app.tour_active != 0) return {};
  app.seen_version_done = true;
  const std::string stored = ui_text(app.settings, "launcher.seenVersion").value_or("");
  const std::string running = app.launcher_version;
  if (stored == running) return {};
  std::optional<std::string> previous;
  if (app.folders_moved) {
    if (!stored.empty()) previous = std::string();
  } else if (!stored.empty() && compare_launcher_versions(running, stored) > 0) {
    previous = stored;
  }
  AppTask record = app.update(Message(AppMsg::SetUiSetting, UiSetting{"ui:launcher.seenVersion", Json(running)}));
  if (!previous) return record;
  return AppTask::batch(
      {std::move(record), AppTask::job("load_change_notes", Json{{"since", *previous}}, AppMsg::ChangelogLoaded)});
}

AppTask set_cloud_links(App& app, const Json& links) {
  return set_ui_value(app, "cloudLinks", Json(to_compact(links)));
}

}  // namespace tarvik::app
