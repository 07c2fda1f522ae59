// The update cycle around every message: held dialog closes, the change of look, toasts
// from other threads, menus closing under a new dialog, page history and the handlers'
// follow-up work.
#include "app/update_cycle.h"

#include <thread>

#include "app/follow_ups.h"
#include "app/notes_file.h"
#include "app/session_events.h"
#include "i18n/translation.h"
#include "tarvik/testing/temp_dir.h"
#include "theme/appearance.h"
#include "window_spine_support.h"

namespace tarvik::app::test {
namespace {

using namespace std::chrono_literals;

Message finder(bool open) { return Message(AppMsg::ToggleFinder, open); }
Message feedback(bool open) { return Message(AppMsg::OpenFeedback, open); }
Message tick(std::uint64_t n) { return Message(AppMsg::Noop, n); }

// The finder opens only with a game account.
class UpdateCycleTest : public WindowSpineTest {
 protected:
  UpdateCycleTest() { app.accounts.list.push_back(AccountEntry{"u1", "Steve", "microsoft", true}); }
};

TEST_F(UpdateCycleTest, ACloseWithMotionIsHandledOnceAtItsTick) {
  set_motion_mode("on");
  send(finder(true));
  const AppTask held = send(Message(AppMsg::DismissNotice));  // its dialog is not open: handled at once
  EXPECT_TRUE(held.is_none());
  EXPECT_EQ(sounds, std::vector<std::string>{"close"});
  const AppTask wait = send(finder(false));
  EXPECT_EQ(describe(wait), std::vector<std::string>{"message AppMsg::Noop +200ms"});
  ASSERT_TRUE(app.held_close.has_value());
  EXPECT_TRUE(dialog_is_open(app, kFinderDialog));  // still animating out
  EXPECT_FALSE(dialog_for_escape(app).has_value());
  send(tick(app.hold_counter));
  EXPECT_FALSE(dialog_is_open(app, kFinderDialog));
  EXPECT_FALSE(app.held_close.has_value());
  send(finder(true));
  send(tick(app.hold_counter));  // an old tick finds nothing held
  EXPECT_TRUE(dialog_is_open(app, kFinderDialog));
}

TEST_F(UpdateCycleTest, ReopeningDropsTheHeldCloseAndAStaleTickDoesNothing) {
  set_motion_mode("on");
  send(finder(true));
  send(finder(false));
  const std::uint64_t first = app.hold_counter;
  send(finder(true));
  EXPECT_FALSE(app.held_close.has_value());
  send(tick(first));
  EXPECT_TRUE(dialog_is_open(app, kFinderDialog));

  send(finder(false));
  const std::uint64_t second = app.hold_counter;
  EXPECT_EQ(second, first + 1);
  send(tick(second - 1));
  EXPECT_TRUE(app.held_close.has_value());
  send(tick(second));
  EXPECT_FALSE(dialog_is_open(app, kFinderDialog));
}

TEST_F(UpdateCycleTest, AnotherCloseWhileOneIsHeldOrWithoutMotionGoesAtOnce) {
  set_motion_mode("on");
  send(finder(true));
  send(feedback(true));
  send(finder(false));
  EXPECT_EQ(dialog_for_escape(app), std::optional<std::uint8_t>(kFeedbackDialog));
  EXPECT_TRUE(send(feedback(false)).is_none());
  EXPECT_FALSE(dialog_is_open(app, kFeedbackDialog));
  set_motion_mode("off");
  send(feedback(true));
  EXPECT_TRUE(send(feedback(false)).is_none());
  EXPECT_FALSE(dialog_is_open(app, kFeedbackDialog));
}

TEST_F(UpdateCycleTest, ANewDialogClosesTheMenusButTheSameOneOnTopDoesNot) {
  app.account_menu_open = true;
  app.toasts.centre_open = true;
  app.profile_menu_for = "a";
  send(Message(AppMsg::Idle));
  EXPECT_TRUE(app.account_menu_open);
  send(finder(true));
  EXPECT_FALSE(app.account_menu_open);
  EXPECT_FALSE(app.toasts.centre_open);
  EXPECT_FALSE(app.profile_menu_for.has_value());
  app.account_menu_open = true;
  send(finder(true));
  EXPECT_TRUE(app.account_menu_open);
}

TEST_F(UpdateCycleTest, AChangeOfLookWaitsForItsCaptureOnlyWhileMotionIsAllowed) {
  store_light_mode(false);
  set_motion_mode("off");
  set_theme_mode(true);
  EXPECT_TRUE(send(Message(AppMsg::Idle)).is_none());
  EXPECT_TRUE(light_mode());

  set_motion_mode("on");
  app.main_window = 1;
  set_theme_mode(false);
  ASSERT_TRUE(appearance_change_pending());
  EXPECT_EQ(describe(send(Message(AppMsg::Idle))),
            (std::vector<std::string>{"window op", "message AppMsg::PictureLoaded +450ms"}));
  clock.advance(300ms);
  EXPECT_TRUE(send(Message(AppMsg::Idle)).is_none());
  EXPECT_TRUE(light_mode());
  clock.advance(150ms);
  send(Message(AppMsg::PictureLoaded));  // the capture never came: the timer's empty picture
  EXPECT_FALSE(light_mode());
  EXPECT_FALSE(app.look_change_started.has_value());
  EXPECT_FALSE(app.outgoing_look.has_value());
  store_light_mode(false);
}

TEST_F(UpdateCycleTest, ToastsPushedByAWorkerArriveInOrder) {
  std::thread worker([] {
    for (int i = 0; i < 5; ++i) push_toast(ToastKind::Info, "t" + std::to_string(i), "");
  });
  worker.join();
  send(Message(AppMsg::Idle));
  std::vector<std::string> titles;
  for (const Toast& t : app.toasts.toasts) titles.push_back(t.title);
  // Four fit on screen at once; the centre keeps all five, newest first.
  EXPECT_EQ(titles.front(), "t0");
  EXPECT_EQ(titles.back(), "t4");
  EXPECT_TRUE(std::is_sorted(titles.begin(), titles.end()));
}

TEST_F(UpdateCycleTest, ChangedNotesAreSavedAfterTheUpdateButNeverDuringTheTour) {
  testing::TempDir dir;
  app.user_data = dir.path();
  app.tour_mode = true;
  push_toast(ToastKind::Error, "during the tour", "");
  send(Message(AppMsg::Idle));
  wait_for_notes_writes();
  EXPECT_FALSE(std::filesystem::exists(dir.path() / "notifications.json"));
  EXPECT_FALSE(app.toasts.notes_changed);
  app.tour_mode = false;
  push_toast(ToastKind::Error, "after it", "");
  send(Message(AppMsg::Idle));
  wait_for_notes_writes();
  const auto saved = read_notes_file(dir.path());
  ASSERT_EQ(saved.size(), 2u);
  EXPECT_EQ(saved[0].title, "after it");
  EXPECT_FALSE(saved[0].read);
}

TEST_F(UpdateCycleTest, HistoryKeepsThirtyAndABackStepToADeletedProfileOpensTheLibrary) {
  app.nav.page = Page::Home;
  send(Message(AppMsg::Navigate, Page::Library));
  send(Message(AppMsg::Navigate, Page::Home));
  EXPECT_EQ(app.nav.back, (std::vector<HistoryEntry>{{Page::Home, {}}, {Page::Library, {}}}));
  EXPECT_TRUE(app.nav.forward.empty());
  EXPECT_EQ(sounds, (std::vector<std::string>{"pixel", "pixel"}));
  send(Message(AppMsg::Navigate, Page::Home));
  EXPECT_EQ(app.nav.back.size(), 2u);
  EXPECT_EQ(sounds.size(), 2u);

  for (int i = 0; i < 40; ++i) send(Message(AppMsg::Navigate, i % 2 ? Page::Home : Page::News));
  EXPECT_EQ(app.nav.back.size(), kBackStackLimit);
  EXPECT_EQ(app.nav.previous_nav_tab, std::optional<std::uint8_t>(6));

  go_to_history_entry(app, HistoryEntry{Page::Profile, "gone"});
  EXPECT_EQ(app.nav.page, Page::Library);
  EXPECT_FALSE(app.nav.navigating_history);
}

TEST_F(UpdateCycleTest, RunStateAndSoundsOfPlayAndLaunchReplies) {
  app.running_ids.insert("a");
  app.stopping_ids.insert("a");
  EXPECT_EQ(profile_run_state(app, "a"), RunState::Stopping);
  struct Case {
    Message message;
    std::optional<std::string> sound;
  };
  app.stopping_ids.clear();
  const Case cases[] = {
      {Message(AppMsg::PlayOrStop, std::string("a")), "close"},
      {Message(AppMsg::PlayOrStop, std::string("b")), "launch"},
      {Message(AppMsg::LaunchReply, ProfileReply{Json{{"status", 200}}, "b"}), std::nullopt},
      {Message(AppMsg::LaunchReply, ProfileReply{Json{{"status", 500}}, "b"}), "error"},
      {Message(AppMsg::StopGame), "close"},
      {Message(AppMsg::Navigate, Page::Home), "pixel"},
  };
  for (const Case& c : cases) EXPECT_EQ(message_sound(app, c.message), c.sound) << c.message.name();
}

TEST_F(UpdateCycleTest, WelcomeWithoutAccountGreetsThereOnce) {
  set_current_language(0);
  app.accounts.list.clear();
  app.settings = Json{{"ui", Json::object()}};
  welcome_once(app);
  ASSERT_EQ(app.toasts.toasts.size(), 1u);
  EXPECT_EQ(app.toasts.toasts[0].title, "Welcome to Tarvik!");
  EXPECT_EQ(app.greeting_name, "there");
  ASSERT_FALSE(app.toasts.notes.empty());
  EXPECT_NE(app.toasts.notes.front().body.find("A few places to start"), std::string::npos);
  EXPECT_TRUE(welcome_once(app).is_none());
  EXPECT_EQ(app.toasts.toasts.size(), 1u);
}

TEST_F(UpdateCycleTest, ServerPingsAreDistinctSortedAndAtMostTwelve) {
  app.featured_servers = Json{{"servers", {{{"address", "play.example.net"}}}}};
  app.saved_servers = Json::array({{{"host", "play.example.net"}, {"port", 25565}}, {{"host", "b.example"}, {"port", 25570}},
                                   {{"host", ""}}, {{"port", 1}}});
  EXPECT_EQ(describe(ping_known_servers(app)),
            (std::vector<std::string>{"GET /servers/ping?address=b%2Eexample%3A25570",
                                      "GET /servers/ping?address=play%2Eexample%2Enet"}));
  app.saved_servers = Json::array();
  app.featured_servers = Json{{"servers", Json::array()}};
  for (int i = 14; i >= 0; --i) app.featured_servers["servers"].push_back({{"address", "s" + std::to_string(10 + i)}});
  const auto pings = describe(ping_known_servers(app));
  ASSERT_EQ(pings.size(), 12u);
  EXPECT_EQ(pings.front(), "GET /servers/ping?address=s10");
  EXPECT_EQ(pings.back(), "GET /servers/ping?address=s21");
}

}  // namespace
}  // namespace tarvik::app::test
