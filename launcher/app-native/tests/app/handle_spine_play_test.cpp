// Play, stop and the launch replies.
#include "handle_spine_support.h"

namespace tarvik::app::test {
namespace {

using handle_spine_play = SpineTest;

Message reply_for(AppMsg tag, Json reply, const std::string& id) { return Message(tag, ProfileReply{std::move(reply), id}); }

TEST_F(handle_spine_play, play_with_an_account_starts_the_profile) {
  load();
  AppTask t = send(Message(AppMsg::PlayOrStop, std::string("a")));
  ASSERT_EQ(t.requests().size(), 1u);
  const Request& r = *t.requests()[0];
  EXPECT_EQ(r.method, "POST");
  EXPECT_EQ(r.path, "/launch");
  EXPECT_EQ(to_compact(*r.body), R"({"instanceId":"a","server":null})");
  EXPECT_EQ(r.reply, AppMsg::LaunchReply);
  EXPECT_TRUE(app.starting_ids.contains("a"));
  ASSERT_TRUE(app.launch_progress);
  EXPECT_EQ(app.launch_progress->status, "Starting");
  EXPECT_FLOAT_EQ(app.launch_progress->fraction, 0.03f);
  EXPECT_EQ(app.launch_progress->profile_name, "Profile a");
  EXPECT_EQ(app.launch_progress->stage, LaunchProgress::Stage::Phase);

  // The reply comes back naming the profile it was about.
  Message back = reply_message(r, Json{{"status", 200}});
  ASSERT_NE(back.get<ProfileReply>(), nullptr);
  EXPECT_EQ(back.get<ProfileReply>()->profile_id, "a");
  EXPECT_TRUE(send(back).is_none());
  EXPECT_TRUE(app.starting_ids.contains("a"));
  EXPECT_TRUE(app.launch_progress);
}

TEST_F(handle_spine_play, play_without_an_account_only_asks_for_the_accounts) {
  load();
  app.accounts.list.clear();
  AppTask t = send(Message(AppMsg::PlayOrStop, std::string("a")));
  EXPECT_EQ(describe(t), (std::vector<std::string>{"GET /accounts"}));
  EXPECT_EQ(t.requests()[0]->reply, AppMsg::AccountsLoaded);
  EXPECT_TRUE(app.accounts.loaded);
  EXPECT_TRUE(app.starting_ids.empty());
  EXPECT_FALSE(app.launch_progress);

  app.tour_active = 1;
  EXPECT_EQ(describe(send(Message(AppMsg::PlayOrStop, std::string("a")))),
            (std::vector<std::string>{R"(POST /launch {"instanceId":"a","server":null})"}))
      << "the tour plays without an account";
}

TEST_F(handle_spine_play, play_follows_the_run_state) {
  load();
  app.starting_ids = {"s"};
  app.stopping_ids = {"x"};
  app.running_ids = {"r", "x"};
  EXPECT_TRUE(send(Message(AppMsg::PlayOrStop, std::string("s"))).is_none());
  EXPECT_TRUE(send(Message(AppMsg::PlayOrStop, std::string("x"))).is_none());
  AppTask stop = send(Message(AppMsg::PlayOrStop, std::string("r")));
  EXPECT_EQ(describe(stop), (std::vector<std::string>{"POST /instances/r/kill {}"}));
  EXPECT_EQ(stop.requests()[0]->reply, AppMsg::StopReply);
  EXPECT_TRUE(app.stopping_ids.contains("r"));

  app.parked_ids = {"p"};
  EXPECT_EQ(describe(send(Message(AppMsg::PlayOrStop, std::string("p")))),
            (std::vector<std::string>{R"(POST /launch {"instanceId":"p","server":null})"}))
      << "a parked game is shown by launching it";
  EXPECT_TRUE(app.starting_ids.contains("p"));

  AppTask odd = send(Message(AppMsg::PlayOrStop, std::string("not listed/1")));
  EXPECT_EQ(odd.requests().size(), 1u);
  EXPECT_EQ(app.launch_progress->profile_name, "") << "a profile missing from the list still starts";

  send(reply_for(AppMsg::StopReply, failed_reply(500), "r"));
  EXPECT_FALSE(app.stopping_ids.contains("r"));
  app.stopping_ids.insert("r");
  send(reply_for(AppMsg::StopReply, ok_reply({}), "r"));
  EXPECT_TRUE(app.stopping_ids.contains("r")) << "a good stop waits for the session event";
}

TEST_F(handle_spine_play, failed_launch_replies_clear_the_start_and_raise_one_toast) {
  struct Case {
    Json reply;
    std::string body;
  };
  const Case cases[] = {
      {failed_reply(500, {{"error", "Java is missing."}}), "Java is missing."},
      {failed_reply(200.0, {{"error", "Odd status."}}), "Odd status."},
      {failed_reply(nullptr), "Minecraft could not start."},
      {failed_reply(500, {{"error", 12}}), "Minecraft could not start."},
  };
  for (const Case& c : cases) {
    load();
    app.toasts = {};
    send(Message(AppMsg::PlayOrStop, std::string("a")));
    send(reply_for(AppMsg::LaunchReply, c.reply, "a"));
    EXPECT_FALSE(app.starting_ids.contains("a")) << c.reply.dump();
    EXPECT_FALSE(app.launch_progress);
    ASSERT_EQ(app.toasts.toasts.size(), 1u) << c.reply.dump();
    EXPECT_EQ(app.toasts.toasts[0].title, "Couldn't start Profile a");
    EXPECT_EQ(app.toasts.toasts[0].body, c.body);
    EXPECT_EQ(app.toasts.toasts[0].kind, ToastKind::Error);
    EXPECT_EQ(app.toasts.toasts[0].lifetime_s, 10u);
    EXPECT_EQ(app.toasts.notes.size(), 1u);
  }
}

TEST_F(handle_spine_play, failure_of_another_profile_raises_nothing) {
  load();
  send(Message(AppMsg::PlayOrStop, std::string("a")));
  app.starting_ids.insert("b");
  send(reply_for(AppMsg::LaunchReply, failed_reply(500), "b"));
  EXPECT_FALSE(app.starting_ids.contains("b"));
  EXPECT_TRUE(app.launch_progress);
  EXPECT_TRUE(app.toasts.toasts.empty());
  EXPECT_TRUE(app.toasts.notes.empty());
}

TEST_F(handle_spine_play, closing_the_card_stops_only_a_start_under_way) {
  load();
  EXPECT_TRUE(send(Message(AppMsg::StopGame)).is_none());
  send(Message(AppMsg::PlayOrStop, std::string("a")));
  AppTask kill = send(Message(AppMsg::StopGame));
  EXPECT_EQ(describe(kill), (std::vector<std::string>{"POST /instances/a/kill {}"}));
  EXPECT_EQ(kill.requests()[0]->reply, AppMsg::Idle);
  EXPECT_FALSE(app.starting_ids.contains("a"));
  EXPECT_FALSE(app.launch_progress);

  for (int variant = 0; variant < 2; ++variant) {
    LaunchProgress card;
    card.profile_id = "b";
    if (variant == 0) card.error = "broke";
    else card.finished = true;
    app.launch_progress = card;
    app.starting_ids = {"b"};
    EXPECT_TRUE(send(Message(AppMsg::StopGame)).is_none());
    EXPECT_FALSE(app.launch_progress);
    EXPECT_TRUE(app.starting_ids.contains("b"));
  }
}

TEST_F(handle_spine_play, tour_plays_the_first_profile_and_session_events_are_handed_on) {
  EXPECT_TRUE(send(Message(AppMsg::TourPlayFirstProfile)).is_none());
  load({}, {"first", "second"});
  app.selected_profile = 1;
  AppTask t = send(Message(AppMsg::TourPlayFirstProfile));
  EXPECT_EQ(app.selected_profile, 0u);
  EXPECT_TRUE(app.starting_ids.contains("first"));
  EXPECT_EQ(t.requests().size(), 1u);

  send(Message(AppMsg::SessionEvent, Json{{"kind", "exited"}}));
  EXPECT_EQ(calls, (std::vector<std::string>{"session {\"kind\":\"exited\"}"}));
}

TEST_F(handle_spine_play, ids_in_paths_are_percent_encoded) {
  load();
  app.running_ids = {"a b/c"};
  AppTask t = send(Message(AppMsg::PlayOrStop, std::string("a b/c")));
  EXPECT_EQ(t.requests()[0]->path, "/instances/a%20b%2Fc/kill");
}

}  // namespace
}  // namespace tarvik::app::test
