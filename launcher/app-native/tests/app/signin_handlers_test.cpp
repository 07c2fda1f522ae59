// Game accounts in the window: the Microsoft sign-in chain through the sign-in window, its
// failures, offline names, the player name and the account changes.
#include "app/account_rules.h"
#include "bridge/request_tasks.h"
#include "handle_spine_support.h"

namespace tarvik::app::test {
namespace {

using namespace std::chrono_literals;

class SignInTest : public SpineTest {
 protected:
  SignInTest() {
    take_toast_requests();
    app.hooks.sign_in_window = [this](const std::string& address) {
      windows.push_back(address);
      return ui::Task::done(Message(AppMsg::Idle));
    };
  }
  ~SignInTest() override { take_toast_requests(); }

  std::vector<std::string> toast_lines() const {
    std::vector<std::string> out;
    for (const Toast& t : app.toasts.toasts) out.push_back(t.title + " / " + t.body);
    return out;
  }
  Message outcome(std::variant<std::string, std::int32_t> r) { return Message(AppMsg::SignInCallback, SignInOutcome{r}); }

  std::vector<std::string> windows;
};

TEST_F(SignInTest, a_sign_in_runs_from_the_start_request_to_the_reloaded_accounts) {
  EXPECT_EQ(describe(send(Message(AppMsg::SignIn))), std::vector<std::string>{"POST /accounts/microsoft {}"});
  EXPECT_EQ(app.signin_state, 1);
  EXPECT_TRUE(send(Message(AppMsg::SignIn)).is_none()) << "a second press while one runs";

  const AppTask window =
      send(Message(AppMsg::SignInStarted, ok_reply({{"authorizationUrl", "https://login.example/authorize?x=1"}})));
  EXPECT_EQ(window.kind(), AppTask::Kind::Toolkit);
  EXPECT_EQ(windows, std::vector<std::string>{"https://login.example/authorize?x=1"});
  EXPECT_EQ(app.signin_state, 1);

  EXPECT_EQ(describe(send(outcome(std::string("https://native/redirect?code=c&state=s")))),
            std::vector<std::string>{
                R"(POST /accounts/microsoft/callback {"callback":"https://native/redirect?code=c&state=s"})"});
  EXPECT_EQ(app.signin_state, 2);

  EXPECT_EQ(describe(send(Message(AppMsg::SignInFinished, ok_reply(Json::object())))),
            std::vector<std::string>{"GET /accounts/microsoft"});
  for (int round = 0; round < 2; ++round) {
    const AppTask wait = send(Message(AppMsg::SignInState, ok_reply({{"state", "pending"}})));
    ASSERT_EQ(wait.kind(), AppTask::Kind::Delay);
    EXPECT_EQ(wait.delay(), 1s);
    EXPECT_TRUE(wait.delayed_message().is(AppMsg::PollSignIn));
    EXPECT_EQ(describe(send(wait.delayed_message())), std::vector<std::string>{"GET /accounts/microsoft"});
  }
  EXPECT_EQ(describe(send(Message(AppMsg::SignInState, ok_reply({{"state", "done"}})))),
            std::vector<std::string>{"GET /accounts"});
  EXPECT_EQ(app.signin_state, 0);
  EXPECT_TRUE(send(Message(AppMsg::PollSignIn)).is_none()) << "the chain has ended";
  EXPECT_TRUE(app.toasts.toasts.empty());
}

TEST_F(SignInTest, the_window_closed_by_the_player_cancels_quietly_and_other_codes_say_so) {
  struct Case {
    std::int32_t code;
    bool toast;
  };
  for (const Case c : {Case{2, false}, Case{0, true}, Case{3, true}, Case{4, true}}) {
    app.toasts.toasts.clear();
    app.signin_state = 1;
    EXPECT_EQ(describe(send(outcome(c.code))), std::vector<std::string>{"DELETE /accounts/microsoft"}) << c.code;
    EXPECT_EQ(app.signin_state, 0);
    EXPECT_EQ(toast_lines(), c.toast ? std::vector<std::string>{"The sign-in window didn't open / Press Continue "
                                                                 "with Microsoft to try again."}
                                     : std::vector<std::string>{})
        << c.code;
  }
}

TEST_F(SignInTest, each_failure_on_the_way_ends_the_sign_in_with_its_toast_and_stops_the_polling) {
  struct Case {
    AppMsg message;
    Json reply;
    std::string toast;
  };
  const Case cases[] = {
      {AppMsg::SignInStarted, failed_reply(500, {{"error", "The sign-in service is down."}}),
       "Couldn't start signing in / The sign-in service is down."},
      {AppMsg::SignInStarted, ok_reply({{"authorizationUrl", 5}}), "Couldn't start signing in / Try again in a moment."},
      {AppMsg::SignInFinished, failed_reply(400, {{"error", 3}}), "Signing in didn't work / Try again in a moment."},
      {AppMsg::SignInFinished, failed_reply(200.0), "Signing in didn't work / Try again in a moment."},
      {AppMsg::SignInState, ok_reply({{"state", "failed"}}),
       "Signing in didn't finish / It was cancelled. Try again when you're ready."},
      {AppMsg::SignInState, failed_reply(0, {{"error", "The back end stopped."}}),
       "Signing in didn't finish / The back end stopped."},
  };
  for (const Case& c : cases) {
    app.toasts.toasts.clear();
    app.signin_state = 2;
    EXPECT_TRUE(send(Message(c.message, c.reply)).is_none()) << c.reply.dump();
    EXPECT_EQ(app.signin_state, 0);
    EXPECT_EQ(toast_lines(), std::vector<std::string>{c.toast}) << c.reply.dump();
    EXPECT_TRUE(send(Message(AppMsg::PollSignIn)).is_none());
    EXPECT_TRUE(windows.empty());
  }
}

TEST_F(SignInTest, the_player_name_is_the_first_microsoft_accounts) {
  struct Case {
    Json accounts;
    std::optional<std::string> name;
  };
  const Case cases[] = {
      {Json::array({{{"uuid", "1"}, {"name", "Alex"}, {"type", "offline"}},
                    {{"uuid", "2"}, {"name", "Steve"}, {"type", "microsoft"}},
                    {{"uuid", "3"}, {"name", "Noor"}, {"type", "microsoft"}}}),
       "Steve"},
      {Json::array({{{"uuid", "1"}, {"name", "Alex"}, {"type", "offline"}}}), std::nullopt},
      {Json::array({{{"uuid", "1"}, {"name", "Kai"}, {"type", "Microsoft"}}}), std::nullopt},
  };
  for (const Case& c : cases) {
    send(Message(AppMsg::AccountsLoaded, ok_reply({{"accounts", c.accounts}})));
    EXPECT_EQ(app.display_name, c.name) << c.accounts.dump();
    EXPECT_EQ(app.accounts.list.size(), c.accounts.size());
  }
  send(Message(AppMsg::AccountsLoaded, failed_reply(500)));
  EXPECT_EQ(app.accounts.list.size(), 1u) << "a failed reply is dropped";
}

TEST_F(SignInTest, typed_offline_names_keep_sixteen_letters_digits_and_underscores) {
  const std::pair<std::string, std::string> cases[] = {
      {"Steve 2", "Steve2"},
      {"abcdefghijklmnopqrst", "abcdefghijklmnop"},
      {"a-b_c", "ab_c"},
      {"Zoë_9 !", "Zo_9"},
      {"--__--", "__"},
  };
  for (const auto& [typed, kept] : cases) {
    send(Message(AppMsg::OfflineNameChanged, typed));
    EXPECT_EQ(app.offline_name, kept) << typed;
  }
  send(Message(AppMsg::OpenOfflineName));
  EXPECT_EQ(app.offline_name, "") << "opening drops the earlier text";
}

TEST_F(SignInTest, an_offline_name_needs_three_characters_before_it_is_sent) {
  struct Case {
    std::optional<std::string> name;
    std::vector<std::string> requests;
  };
  const Case cases[] = {
      {std::nullopt, {}},
      {"", {}},
      {"ab", {}},
      {"abc", {R"(POST /accounts/offline {"name":"abc"})"}},
  };
  for (const Case& c : cases) {
    app.toasts.toasts.clear();
    app.offline_name = c.name;
    EXPECT_EQ(describe(send(Message(AppMsg::AddOfflineAccount))), c.requests) << c.name.value_or("(closed)");
    EXPECT_EQ(toast_lines(), c.requests.empty() ? std::vector<std::string>{"That name won't work / A name has 3 to "
                                                                           "16 letters, numbers or underscores."}
                                                : std::vector<std::string>{});
    EXPECT_EQ(app.offline_name, c.name);
  }
}

TEST_F(SignInTest, an_account_change_that_fails_keeps_the_name_and_every_reply_reloads) {
  struct Case {
    Json reply;
    std::optional<std::string> toast;  // none: the field closes
  };
  const Case cases[] = {
      {failed_reply(409, {{"error", "That name is already saved."}}), "That didn't work / That name is already saved."},
      {failed_reply(500), "That didn't work / Try again in a moment."},
      {failed_reply(0), "That didn't work / Try again in a moment."},  // the back end never answered
      {ok_reply(Json::object()), std::nullopt},
      {failed_reply(204), std::nullopt},
      {failed_reply(nullptr), std::nullopt},
  };
  for (const Case& c : cases) {
    app.toasts.toasts.clear();
    app.offline_name = "Steve";
    app.signin_state = 2;
    EXPECT_EQ(describe(send(Message(AppMsg::OfflineAccountAdded, c.reply))), std::vector<std::string>{"GET /accounts"});
    EXPECT_EQ(app.signin_state, 0);
    if (c.toast) {
      EXPECT_EQ(app.offline_name, "Steve") << c.reply.dump();
      EXPECT_EQ(toast_lines(), std::vector<std::string>{*c.toast});
    } else {
      EXPECT_FALSE(app.offline_name.has_value()) << c.reply.dump();
      EXPECT_TRUE(app.toasts.toasts.empty());
    }
  }
}

TEST_F(SignInTest, choosing_and_removing_an_account_name_it_in_the_request) {
  EXPECT_EQ(describe(send(Message(AppMsg::SelectAccount, std::string("ab-12")))),
            std::vector<std::string>{R"(POST /accounts/active {"uuid":"ab-12"})"});
  EXPECT_EQ(describe(send(Message(AppMsg::RemoveAccount, std::string("a b/c?d")))),
            std::vector<std::string>{"DELETE /accounts/a%20b%2Fc%3Fd"});
}

TEST_F(SignInTest, signing_in_later_counts_the_postponements_up_to_the_largest_32_bit_number) {
  const std::pair<std::optional<std::string>, std::string> cases[] = {
      {std::nullopt, "1000:1"},          {"5:7", "1000:8"},
      {"5", "1000:1"},                   {"5:x", "1000:1"},
      {"5:4294967294", "1000:4294967295"}, {"5:4294967295", "1000:4294967295"},
      {"5:99999999999", "1000:4294967295"},
  };
  for (const auto& [stored, expected] : cases) EXPECT_EQ(signin_later_value(stored, 1000), expected) << stored.value_or("-");

  load();
  clock.set_wall(Clock::WallTime(std::chrono::milliseconds(1'700'000'000'123)));
  send(Message(AppMsg::SignInLater));
  send(Message(AppMsg::SignInLater));
  EXPECT_EQ(app.settings["ui"]["signin.later"], "1700000000123:2");
}

}  // namespace
}  // namespace tarvik::app::test
