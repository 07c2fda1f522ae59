// Game session events: the progress line, the run sets, the window going down and coming
// back, the log tab, and the toasts of failed starts and changes applied after a game.
#include "app/session_events.h"

#include "app/update_cycle.h"
#include "i18n/translation.h"
#include "window_spine_support.h"

namespace tarvik::app::test {
namespace {

class SessionEventsTest : public WindowSpineTest {
 protected:
  SessionEventsTest() {
    set_current_language(0);
    profiles({"a", "b"});
    app.main_window = 1;
    app.settings = Json{{"ui", Json::object()}};
    track("a");
  }
  void track(const std::string& id) {
    LaunchProgress line;
    line.stage = LaunchProgress::Stage::Phase;
    line.profile_id = id;
    line.profile_name = "Profile " + id;
    line.fraction = 0.03f;
    app.launch_progress = line;
    app.starting_ids.insert(id);
  }
  AppTask event(Json e) { return send(Message(AppMsg::SessionEvent, std::move(e))); }
  AppTask event(const std::string& type, const std::string& id, Json more = Json::object()) {
    more["type"] = type;
    more["instanceId"] = id;
    return event(std::move(more));
  }
  const LaunchProgress& line() { return *app.launch_progress; }
  std::vector<std::string> toast_titles() {
    std::vector<std::string> out;
    for (const Toast& t : app.toasts.toasts) out.push_back(t.title + " / " + t.body);
    return out;
  }
};

TEST_F(SessionEventsTest, ProgressIsClampedAndBytesBecomeWholeMebibytes) {
  struct Case {
    Json fraction;
    float expected;
  };
  for (const Case& c : {Case{0.01, 0.03f}, Case{1.7, 1.0f}, Case{0.5, 0.5f}, Case{nullptr, 0.03f}, Case{-2, 0.03f}}) {
    Json more = Json::object();
    if (!c.fraction.is_null()) more["fraction"] = c.fraction;
    event("progress", "a", more);
    EXPECT_FLOAT_EQ(line().fraction, c.expected) << c.fraction;
  }
  event("bytes", "a", {{"done", 5242880}, {"total", 10485760}});
  EXPECT_EQ(line().stage, LaunchProgress::Stage::Download);
  EXPECT_EQ(line().downloaded_mb, 5u);
  EXPECT_EQ(line().total_mb, 10u);
  event("bytes", "a", {{"done", 1048576}, {"total", 0}});
  event("bytes", "a", {{"done", 1048576}, {"total", -5}});
  EXPECT_EQ(line().downloaded_mb, 5u);
  EXPECT_EQ(line().total_mb, 10u);
  event("phase", "a");
  EXPECT_EQ(line().stage, LaunchProgress::Stage::Phase);
  EXPECT_EQ(line().status, "Starting");
}

TEST_F(SessionEventsTest, OtherProfilesAndEventsAfterTheDoctorChangeNothing) {
  event("phase", "b", {{"phase", "Other"}});
  event("progress", "b", {{"fraction", 0.9}});
  EXPECT_EQ(line().status, "");
  EXPECT_FLOAT_EQ(line().fraction, 0.03f);
  const AppTask help = event("doctor", "a", {{"canPlayAnyway", true}});
  EXPECT_EQ(describe(help), std::vector<std::string>{"GET /instances/a/crash/help"});
  EXPECT_FALSE(app.launch_progress.has_value());
  EXPECT_FALSE(app.starting_ids.contains("a"));
  event("phase", "a", {{"phase", "Late"}});
  EXPECT_FALSE(app.launch_progress.has_value());
}

TEST_F(SessionEventsTest, StartedMinimisesUnlessSwitchedOffAndFinishesTheLine) {
  const AppTask t = event("started", "a");
  EXPECT_EQ(describe(t), (std::vector<std::string>{"window op", "message AppMsg::Idle +1200ms"}));
  EXPECT_TRUE(line().finished);
  EXPECT_FLOAT_EQ(line().fraction, 1.0f);
  EXPECT_EQ(line().status, "Minecraft is running");
  EXPECT_TRUE(app.running_ids.contains("a"));
  EXPECT_FALSE(app.starting_ids.contains("a"));
  const auto first = app.started_at.at("a");
  clock.advance(std::chrono::seconds(3));
  app.settings["minimizeOnLaunch"] = false;
  const AppTask again = event("started", "a");
  EXPECT_EQ(app.started_at.at("a"), first);
  EXPECT_EQ(describe(again), std::vector<std::string>{"message AppMsg::Idle +1200ms"});
}

TEST_F(SessionEventsTest, AnOpenPageOfTheProfileGetsOnlyTheLogTab) {
  // OpenProfile passes the update cycle with its click; the log tab makes no sound.
  app.settings = Json{{"minimizeOnLaunch", false}, {"ui", {{"companion", true}, {"showLog", "true"}}}};
  app.nav.page = Page::Profile;
  app.profile_page = ProfilePageState{};
  app.profile_page->profile_id = "a";
  event("started", "a");
  EXPECT_TRUE(sounds.empty());
  app.profile_page->profile_id = "b";
  event("started", "a");
  EXPECT_EQ(sounds, std::vector<std::string>{"click"});
  app.settings["ui"]["showLog"] = true;  // only the text "true" opens the log
  app.profile_page->profile_id = "b";
  event("started", "a");
  EXPECT_EQ(sounds.size(), 1u);
}

TEST_F(SessionEventsTest, ExitBringsTheWindowBackOnlyAfterTheLastGameAndEndsTheLine) {
  event("started", "a");
  track("b");
  event("started", "b");
  EXPECT_EQ(describe(event("exit", "b")), std::vector<std::string>{"GET /instances"});
  EXPECT_FALSE(app.running_ids.contains("b"));
  track("a");
  app.launch_progress->finished = true;
  EXPECT_EQ(describe(event("exit", "a")), (std::vector<std::string>{"GET /instances", "window op", "window op"}));
  EXPECT_TRUE(app.running_ids.empty());
  EXPECT_TRUE(app.started_at.empty());
  EXPECT_FALSE(app.launch_progress.has_value());  // the line no longer says it runs
  EXPECT_TRUE(app.toasts.toasts.empty());
}

TEST_F(SessionEventsTest, ErrorsOfTheTrackedLaunchRaiseTheFailedStartToast) {
  app.running_ids.insert("b");
  app.stopping_ids.insert("b");
  event("error", "b");
  EXPECT_TRUE(app.toasts.toasts.empty());
  EXPECT_FALSE(app.running_ids.contains("b"));
  EXPECT_FALSE(app.stopping_ids.contains("b"));
  event("error", "a");
  EXPECT_EQ(toast_titles(), std::vector<std::string>{"Couldn't start Profile a / Minecraft could not start."});
  EXPECT_FALSE(app.launch_progress.has_value());
}

TEST_F(SessionEventsTest, AfterCloseCountsChangesOrReportsTheError) {
  event("after-close", "a", {{"applied", 1}});
  event("after-close", "a", {{"applied", 3}});
  event("after-close", "a", {{"applied", 3}, {"error", "disk full"}});
  EXPECT_EQ(toast_titles(), (std::vector<std::string>{
                                "1 mod change went in / Made while you played, added now the game has closed.",
                                "3 mod changes went in / Made while you played, added now the game has closed.",
                                "A mod change didn't go in / disk full"}));
}

TEST_F(SessionEventsTest, UnknownTypesAndShapesChangeNothing) {
  for (Json e : {Json{{"type", "tamper"}, {"instanceId", "a"}}, Json{{"instanceId", "a"}}, Json(5), Json::array()}) {
    EXPECT_TRUE(event(e).is_none());
  }
  EXPECT_TRUE(app.starting_ids.contains("a"));
  EXPECT_FLOAT_EQ(line().fraction, 0.03f);
}

}  // namespace
}  // namespace tarvik::app::test
