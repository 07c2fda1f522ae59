// The replies of settings saves, the connection state, the running-games refresh and the
// notice of launcher files that started fresh.
#include "app/handlers.h"
#include "app/readers.h"
#include "app/settings_doc.h"
#include "i18n/translation.h"
#include "text/formatting.h"
#include "text/status_texts.h"
#include "theme/appearance.h"
#include "toasts/toast_layer.h"

namespace tarvik::app {
namespace {

inline constexpr std::uint8_t kShieldIcon = 18;

bool offline(const std::array<bool, 3>& flags) {
  return offline_notice_text(flags[0], flags[1], flags[2]).has_value();
}

}  // namespace

AppTask handle_settings_saved(App& app, const Message& message) {
  app.settings_saving = false;
  const auto* reply = message.get<Json>();
  const Json r = reply ? *reply : Json();
  const bool pending = app.settings_pending.is_object() && !app.settings_pending.empty();
  if (reply_status_is_200(r)) {
    if (pending) return save_settings(app);
    return app.update(Message(AppMsg::SettingsLoaded, r));
  }
  TitledText toast = settings_save_reply(r);
  push_toast_owned(ToastKind::Error, std::move(toast.title), std::move(toast.body));
  if (pending) return save_settings(app);
  if (r.is_object())
    if (auto it = r.find("timedOut"); it != r.end() && it->is_boolean() && it->get<bool>()) return {};
  return AppTask::request("GET", "/settings", std::nullopt, AppMsg::SettingsLoaded);
}

AppTask handle_request_running(App&, const Message&) {
  return AppTask::request("GET", "/running", std::nullopt, AppMsg::RunningLoaded);
}

AppTask handle_back_online(App& app, const Message& message) {
  const auto* flags = message.get<std::array<bool, 3>>();
  if (!flags) return {};
  const bool was_offline = offline(app.connectivity);
  app.connectivity = *flags;
  if (was_offline && !offline(*flags))
    kind_toast(app.toasts, ToastKind::Success, translate_to_string("Connected again"),
               translate_to_string("Friends, news and updates are back."));
  // The friends list reloads after a failed load once the social state is kept here.
  return {};
}

AppTask handle_damaged_files_found(App& app, const Message& message) {
  const auto* reply = message.get<Json>();
  if (!reply) return {};
  const Json& data = reply_data(*reply);
  if (!data.is_object()) return {};
  auto it = data.find("files");
  if (it == data.end() || !it->is_array()) return {};
  std::vector<std::string> names;
  for (const Json& f : *it)
    if (f.is_string()) names.push_back(f.get<std::string>());
  if (names.empty()) return {};
  std::string joined;
  for (const std::string& n : names) joined += (joined.empty() ? "" : ", ") + n;
  const char* body = names.size() == 1
                         ? "{files} couldn't be read, so it started fresh. The old file is kept beside it in case "
                           "you need it."
                         : "{files} couldn't be read, so they started fresh. The old files are kept beside them in "
                           "case you need them.";
  add_toast(app.toasts, std::nullopt, NotificationTopic::Other, kShieldIcon, muted_text_color(),
            translate_to_string("Some launcher files were damaged"),
            format_placeholders(translate(body), {{"files", joined}}),
            ToastAction{translate_to_string("Open folder"), Message(AppMsg::OpenDataFolder)}, true, 6);
  return {};
}

}  // namespace tarvik::app
