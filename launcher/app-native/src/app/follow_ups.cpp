#include "app/follow_ups.h"

#include <algorithm>

#include "app/profile_refresh.h"
#include "app/settings_doc.h"
#include "i18n/translation.h"
#include "text/formatting.h"
#include "theme/appearance.h"

namespace tarvik::app {
namespace {

constexpr std::uint64_t kDefaultGamePort = 25565;

constexpr std::string_view kWelcomeLong =
    "You're all set. A few places to start:\n"
    "· Play: your profile is ready on Home.\n"
    "· Mods: add Sodium, shaders and more; each install is checked first.\n"
    "· Friends: see who's online, join their server and talk in voice.\n"
    "· Events: team events on Tarvik's own server.";

}  // namespace

AppTask welcome_once(App& app) {
  const Json ui = ui_object(app.settings);
  if (ui.contains("launcher.welcomed") || app.tour_mode) return {};
  const auto& list = app.accounts.list;
  auto account = std::find_if(list.begin(), list.end(), [](const AccountEntry& a) { return a.active; });
  if (account == list.end() && !list.empty()) account = list.begin();
  std::string title;
  if (account != list.end()) {
    app.greeting_name = account->name;
    title = format_placeholders(translate("Welcome to Tarvik, {name}!"), {{"name", account->name}});
  } else {
    app.greeting_name = "there";
    title = translate_to_string("Welcome to Tarvik!");
  }
  ToastAction action{translate_to_string("Open"), Message(AppMsg::OpenChat, std::string("tarvik"))};
  add_toast(app.toasts, std::nullopt, NotificationTopic::Other, kSparkleIcon, accent_strong_color(), std::move(title),
            translate_to_string("You're all set. Press Play when you're ready, add mods from Mods, and find your "
                                "friends in Friends."),
            std::move(action), true, 6);
  if (!app.toasts.notes.empty()) app.toasts.notes.front().body = translate_to_string(kWelcomeLong);
  return app.update(Message(AppMsg::SetUiSetting, UiSetting{"ui:launcher.welcomed", Json("1")}));
}

AppTask ping_known_servers(const App& app) {
  std::vector<std::string> addresses;
  if (app.featured_servers.is_object()) {
    auto servers = app.featured_servers.find("servers");
    if (servers != app.featured_servers.end() && servers->is_array())
      for (const Json& s : *servers)
        if (auto address = s.is_object() ? json_text(s, "address") : std::nullopt; address && !address->empty())
          addresses.push_back(*address);
  }
  if (app.saved_servers.is_array())
    for (const Json& s : app.saved_servers) {
      auto host = s.is_object() ? json_text(s, "host") : std::nullopt;
      if (!host || host->empty()) continue;
      auto port = s.find("port");
      if (port != s.end() && json_is_unsigned_integer(*port) && port->get<std::uint64_t>() != kDefaultGamePort)
        addresses.push_back(*host + ":" + std::to_string(port->get<std::uint64_t>()));
      else
        addresses.push_back(*host);
    }
  std::sort(addresses.begin(), addresses.end());
  addresses.erase(std::unique(addresses.begin(), addresses.end()), addresses.end());
  if (addresses.size() > kServerPingLimit) addresses.resize(kServerPingLimit);
  std::vector<AppTask> pings;
  for (const std::string& a : addresses)
    pings.push_back(AppTask::request("GET", "/servers/ping?address=" + percent_encode(a), std::nullopt,
                                     AppMsg::KeyedReplyLoaded, Json(a)));
  return AppTask::batch(std::move(pings));
}

AppTask apply_install_outcomes(App& app, const std::vector<InstallOutcome>& outcomes) {
  std::vector<AppTask> tasks;
  for (const InstallOutcome& o : outcomes) {
    if (const auto* t = std::get_if<OutcomeToast>(&o)) {
      push_toast(t->ok ? ToastKind::Success : ToastKind::Error, t->title, t->body);
    } else if (std::holds_alternative<OutcomeRefresh>(o)) {
      tasks.push_back(refresh_open_profile(app));
      tasks.push_back(request_instances());
    } else if (const auto* c = std::get_if<OutcomeCheckUpdates>(&o); c && app.profile_page) {
      tasks.push_back(AppTask::request("POST", "/instances/" + percent_encode(app.profile_page->profile_id) + "/mod-updates",
                                       Json{{"files", c->files}}, AppMsg::ModsUpdated));
    }
  }
  return AppTask::batch(std::move(tasks));
}

}  // namespace tarvik::app
