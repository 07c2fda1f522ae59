// Starting and stopping a profile's game, and the back end's answers.
#include "app/handlers.h"
#include "app/notices.h"
#include "app/readers.h"
#include "app/session_events.h"
#include "app/shared_functions.h"
#include "i18n/translation.h"
#include "text/formatting.h"

namespace tarvik::app {
namespace {
AppTask kill_request(const std::string& id, AppMsg reply, Json echo) {
  return AppTask::request("POST", "/instances/" + percent_encode(id) + "/kill", Json::object(), reply,
                          std::move(echo));
}
}  // namespace

AppTask handle_play_or_stop(App& app, const Message& message) {
  const auto* id = message.get<std::string>();
  if (!id) return {};
  if (app.accounts.list.empty() && app.tour_active == 0) {
    app.accounts.loaded = true;
    return AppTask::request("GET", "/accounts", std::nullopt, AppMsg::AccountsLoaded);
  }
  switch (profile_run_state(app, *id)) {
    case RunState::Running:
      app.stopping_ids.insert(*id);
      return kill_request(*id, AppMsg::StopReply, Json(*id));
    case RunState::Stopping:
    case RunState::Starting: return {};
    case RunState::Idle:
    case RunState::Parked: break;  // the back end hands a parked game over on launch
  }
  std::string name;
  if (auto i = find_profile_index(app.profiles, *id)) name = app.profiles[*i].name;
  app.starting_ids.insert(*id);
  LaunchProgress card;
  card.stage = LaunchProgress::Stage::Phase;
  card.profile_id = *id;
  card.profile_name = std::move(name);
  card.status = translate_to_string("Starting");
  card.fraction = 0.03f;
  app.launch_progress = std::move(card);
  return AppTask::request("POST", "/launch", Json{{"instanceId", *id}, {"server", nullptr}}, AppMsg::LaunchReply,
                          Json(*id));
}

AppTask handle_tour_play_first_profile(App& app, const Message&) {
  if (app.profiles.empty()) return {};
  app.selected_profile = 0;
  return app.update(Message(AppMsg::PlayOrStop, app.profiles.front().id));
}

AppTask handle_launch_reply(App& app, const Message& message) {
  const auto* r = message.get<ProfileReply>();
  if (!r || reply_status_is_200(r->reply)) return {};
  app.starting_ids.erase(r->profile_id);
  launch_failed_toast(app, r->profile_id, reply_error_text(r->reply, "Minecraft could not start."));
  return {};
}

AppTask handle_stop_reply(App& app, const Message& message) {
  const auto* r = message.get<ProfileReply>();
  if (r && !reply_status_is_200(r->reply)) app.stopping_ids.erase(r->profile_id);
  return {};
}

AppTask handle_session_event(App& app, const Message& message) {
  const auto* event = message.get<Json>();
  if (!event) return {};
  if (app.hooks.on_session_event) return app.hooks.on_session_event(app, *event);
  return on_session_event(app, *event);
}

AppTask handle_stop_game(App& app, const Message&) {
  if (!app.launch_progress) return {};
  LaunchProgress card = std::move(*app.launch_progress);
  app.launch_progress.reset();
  if (card.error || card.finished) return {};
  app.starting_ids.erase(card.profile_id);
  return kill_request(card.profile_id, AppMsg::Idle, nullptr);
}

}  // namespace tarvik::app
