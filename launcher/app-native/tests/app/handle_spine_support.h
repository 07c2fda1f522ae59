#pragma once
// The message spine under test: an App with recording hooks, the window clock faked,
// and short ways to make replies and read the tasks that come back.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "app/app.h"
#include "app/readers.h"
#include "tarvik/clock.h"

namespace tarvik::app::test {

inline Json ok_reply(Json data) { return Json{{"status", 200}, {"data", std::move(data)}}; }
inline Json failed_reply(Json status, Json data = Json::object()) {
  Json r{{"data", std::move(data)}};
  if (!status.is_null()) r["status"] = std::move(status);
  return r;
}

class SpineTest : public ::testing::Test {
 protected:
  SpineTest() {
    app.clock = &clock;
    app.hooks.play_sound = [this](const std::string& s) { calls.push_back("sound " + s); };
    app.hooks.set_high_contrast = [this](bool on) { calls.push_back(on ? "contrast on" : "contrast off"); };
    app.hooks.apply_accent = [this](const std::string& a) { calls.push_back("accent " + a); };
    app.hooks.on_session_event = [this](App&, const Json& e) {
      calls.push_back("session " + to_compact(e));
      return AppTask{};
    };
  }
  AppTask send(Message m) { return app.update(std::move(m)); }

  // The app after its first settings, the given profiles and an account.
  void load(Json ui = Json::object(), std::vector<std::string> ids = {"a", "b"}) {
    Json settings{{"ui", ui}};
    if (!ui.contains("launcher.seenVersion")) settings["ui"]["launcher.seenVersion"] = kLauncherVersion;
    send(Message(AppMsg::SettingsLoaded, ok_reply(settings)));
    Json list = Json::array();
    for (const auto& id : ids) list.push_back({{"id", id}, {"name", "Profile " + id}, {"version", "1.21"}, {"loader", "fabric"}});
    send(Message(AppMsg::InstancesLoaded, ok_reply({{"instances", list}})));
    app.accounts.list.push_back(AccountEntry{"u1", "Steve", "microsoft", true});
    calls.clear();
  }

  static std::vector<std::string> describe(const AppTask& task) {
    std::vector<std::string> out;
    for (const AppTask* t : task.leaves()) {
      if (const Request* r = t->request())
        out.push_back(r->method + " " + r->path + (r->body ? " " + to_compact(*r->body) : ""));
      else if (const Job* j = t->job())
        out.push_back("job " + j->id + " " + to_compact(j->inputs));
      else if (t->kind() == AppTask::Kind::Sequence)
        for (const Request& s : t->steps()) out.push_back("then " + s.method + " " + s.path);
      else if (t->kind() == AppTask::Kind::Toolkit)
        out.push_back("window op");
      else
        out.push_back("other");
    }
    return out;
  }

  FakeClock clock;
  App app;
  std::vector<std::string> calls;
};

}  // namespace tarvik::app::test
