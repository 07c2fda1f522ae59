#include <gtest/gtest.h>

#include "sign_in_fixture.h"
#include "tarvik/backend/auth/launch_account.h"
#include "tarvik/backend/auth/offline_and_proof.h"
#include "tarvik/backend/auth/offline_uuid.h"
#include "tarvik/backend/profiles/profiles_lock.h"
#include "tarvik/random.h"

namespace tarvik::testing {
namespace {

constexpr std::int64_t kNow = 1'700'000'000'000;  // the fake wall clock

class LaunchAccountTest : public SignInFixture {
 protected:
  void SetUp() override {
    SignInFixture::SetUp();
    script_happy_chain(kUuidA);
  }
  // A stored Microsoft account for kUuidA, active.
  void store_account(std::int64_t expires_at, std::string refresh = "stored-refresh",
                     std::optional<std::string> app = std::nullopt) {
    auto a = signed_in(kUuidA, "Steve_1", "stored-access", std::move(refresh));
    a.expires_at_millis = expires_at;
    if (app) a.microsoft_app = *app;
    ASSERT_TRUE(store_signed_in_account(state(), a).ok());
  }
  ActiveAccount active() {
    auto a = read_active_account_locked(state());
    EXPECT_TRUE(a.ok());
    return std::move(a).value();
  }
  Result<LaunchAccount> prepare() {
    HttpSignInClient client;
    return prepare_launch_account(state(), active(), client);
  }
  std::vector<std::pair<std::string, std::string>> token_form(int i = 0) {
    return parse_form_fields(server_.requests(kTokenPath).at(i).body);
  }
};

TEST_F(LaunchAccountTest, OfflineNameMakesNoRequestAndTakesNoLock) {
  ASSERT_EQ(status(request("POST", "/accounts/offline", R"({"name":"Notch_2"})")), 200);
  auto held = state().launch_account_mutex->lock();  // a running Microsoft preparation
  auto launch = prepare();
  ASSERT_TRUE(launch.ok()) << launch.error().message;
  EXPECT_FALSE(launch->lock);
  EXPECT_FALSE(launch->session);
  EXPECT_TRUE(read_launch_account_type(*launch));
  EXPECT_EQ(*read_launch_username(*launch), "Notch_2");
  EXPECT_EQ(server_.total_count(), 0);
}

TEST_F(LaunchAccountTest, ExpiryDecidesBetweenRefreshAndProfileCheck) {
  store_account(kNow + 30'000);
  auto refreshed = prepare();
  ASSERT_TRUE(refreshed.ok()) << refreshed.error().message;
  EXPECT_EQ(server_.count(kTokenPath), 1);
  EXPECT_EQ(token_form()[0].second, "refresh_token");
  EXPECT_EQ(token_form()[2].second, "stored-refresh");
  EXPECT_EQ(refreshed->session->minecraft_access_token.view(), "mc-access");
  EXPECT_TRUE(refreshed->lock);
  refreshed->release();

  store_account(kNow + 60'000);
  auto confirmed = prepare();
  ASSERT_TRUE(confirmed.ok()) << confirmed.error().message;
  EXPECT_EQ(server_.count(kTokenPath), 1) << "no second token request";
  EXPECT_EQ(server_.count(kProfilePath), 2);
  EXPECT_EQ(server_.requests(kProfilePath).at(1).headers.find("Authorization")->second, "Bearer stored-access");
  EXPECT_EQ(confirmed->session->expires_at_millis, kNow + 60'000);
}

TEST_F(LaunchAccountTest, RefreshRules) {
  // A reply without a refresh token keeps the stored one; the account keeps its client id.
  store_account(kNow, "stored-refresh", "legacy-or-other");
  server_.serve(kTokenPath, Json{{"access_token", "new-ms"}}.dump());
  auto kept = prepare();
  ASSERT_TRUE(kept.ok()) << kept.error().message;
  EXPECT_EQ(kept->session->microsoft_refresh_token.view(), "stored-refresh");
  EXPECT_EQ(token_form()[1].second, AccountStoreSettings{}.legacy_microsoft_client_id);
  kept->release();
  EXPECT_EQ(doc()["accounts"][0]["microsoftApp"], AccountStoreSettings{}.legacy_microsoft_client_id);

  struct Case {
    FixtureResponse token;
    int status;
    std::string message;
  };
  const Case cases[] = {
      {json_answer(200, {{"access_token", "a"}, {"refresh_token", nullptr}}), 502, kSignInInvalidResponse},
      {json_answer(400, {{"error", "invalid_grant"}}), 401, "Microsoft could not renew this session. Sign in again."},
      {json_answer(200, Json::array()), 502, kSignInInvalidResponse},
  };
  for (const auto& c : cases) {
    store_account(kNow);
    server_.script(kTokenPath, {c.token});
    auto r = prepare();
    ASSERT_FALSE(r.ok());
    EXPECT_EQ(r.error().status, c.status);
    EXPECT_EQ(r.error().message, c.message);
  }

  // Another player's profile: 403 and nothing saved.
  store_account(kNow);
  script_happy_chain(kUuidB);
  const std::string before = doc_text();
  auto other = prepare();
  ASSERT_FALSE(other.ok());
  EXPECT_EQ(other.error().status, 403);
  EXPECT_EQ(other.error().message, "Sign in again to verify the saved Minecraft profile.");
  EXPECT_EQ(doc_text(), before);

  // No refresh token: refused without a request.
  store_account(kNow, "");
  const int requests = server_.total_count();
  auto none = prepare();
  ASSERT_FALSE(none.ok());
  EXPECT_EQ(none.error().message, "Sign in with Microsoft again.");
  EXPECT_EQ(server_.total_count(), requests);
}

TEST_F(LaunchAccountTest, PlainTokenEntryIsSealedAfterwards) {
  write_doc(Json{{"accounts", Json::array({{{"accountType", "MICROSOFT"},
                                            {"uuid", kUuidA},
                                            {"username", "Steve_1"},
                                            {"minecraftAccessToken", "plain-access"},
                                            {"accessTokenExpiresAtEpochMillis", kNow + 3'600'000}}})},
                 {"activeUuid", std::string("MICROSOFT:") + kUuidA}});
  auto launch = prepare();
  ASSERT_TRUE(launch.ok()) << launch.error().message;
  EXPECT_EQ(server_.count(kTokenPath), 0);
  EXPECT_EQ(server_.requests(kProfilePath).at(0).headers.find("Authorization")->second, "Bearer plain-access");
  Json entry = doc()["accounts"][0];
  EXPECT_FALSE(entry.contains("minecraftAccessToken"));
  EXPECT_TRUE(entry["protectedCredentials"].is_string());
  EXPECT_EQ(doc_text().find("plain-access"), std::string::npos);
}

TEST_F(LaunchAccountTest, ChangesDuringTheLaunchAreRefused) {
  const std::string id = random_uuid();
  std::filesystem::create_directories(home() / "instances" / id);
  write_file(home() / "instances" / id / "instance.json", to_compact(Json{{"id", id}, {"name", "P"}, {"mcVersion", "1.20.1"}}));
  auto at_start = read_profile_document(home(), id);
  ASSERT_TRUE(at_start.ok()) << at_start.error().message;
  store_account(kNow + 3'600'000);
  ASSERT_TRUE(store_signed_in_account(state(), signed_in(kUuidB, "Other", "t", "r")).ok());
  ASSERT_EQ(status(request("POST", "/accounts/active", Json{{"uuid", std::string("MICROSOFT:") + kUuidA}}.dump())), 200);

  auto check = [&]() {
    auto launch = prepare();
    EXPECT_TRUE(launch.ok());
    int dropped = 0;
    LaunchFinalCheck final{launch->account, nullptr, std::nullopt, nullptr, nullptr, [&] { ++dropped; }};
    launch->release();
    auto done = check_launch_account_unchanged(state(), id, *at_start, final);
    return std::pair{done, dropped};
  };
  auto [ok, none] = check();
  EXPECT_TRUE(ok.ok()) << ok.error().message;
  EXPECT_EQ(none, 0);

  write_file(home() / "instances" / id / "instance.json", to_compact(Json{{"id", id}, {"name", "Q"}, {"mcVersion", "1.20.1"}}));
  auto [edited, dropped_edit] = check();
  ASSERT_FALSE(edited.ok());
  EXPECT_EQ(edited.error().message, "The profile settings changed. Start Minecraft again.");
  EXPECT_EQ(dropped_edit, 1);
  write_file(home() / "instances" / id / "instance.json", to_compact(*at_start));

  auto launch = prepare();
  ASSERT_TRUE(launch.ok());
  LaunchFinalCheck final{launch->account, nullptr, std::nullopt, nullptr, nullptr, nullptr};
  launch->release();
  ASSERT_EQ(status(request("POST", "/accounts/active", Json{{"uuid", std::string("MICROSOFT:") + kUuidB}}.dump())), 200);
  auto switched = check_launch_account_unchanged(state(), id, *at_start, final);
  ASSERT_FALSE(switched.ok());
  EXPECT_EQ(switched.error().status, 409);
  EXPECT_EQ(switched.error().message, "The selected account changed. Start Minecraft again.");
}

// --- offline names and the account proof ---

TEST_F(LaunchAccountTest, OfflineNames) {
  struct Case {
    std::string name;
    bool ok;
  };
  const Case cases[] = {{"ab", false}, {"abc", true}, {std::string(16, 'x'), true}, {std::string(17, 'x'), false},
                        {"a-bc", false}, {"a bc", false}, {"\xc3\xa9" "abc", false}};
  for (const auto& c : cases) {
    auto reply = request("POST", "/accounts/offline", Json{{"name", c.name}}.dump());
    EXPECT_EQ(status(reply), c.ok ? 200 : 400) << c.name;
    if (!c.ok) {
      EXPECT_EQ(error(reply), kOfflineRule);
    }
  }
  auto again = request("POST", "/accounts/offline", R"({"name":"abc"})");
  ASSERT_EQ(status(again), 200);
  EXPECT_EQ(again["data"]["accounts"].size(), 2u) << "one entry per name";
  const std::string key = again["data"]["active"].get<std::string>();
  EXPECT_EQ(key, "OFFLINE:" + offline_player_uuid("abc"));
  EXPECT_EQ(key[8 + 12], '3');
  EXPECT_NE(std::string("89ab").find(key[8 + 16]), std::string::npos);
  EXPECT_EQ(status(request("POST", "/accounts/offline", R"({"name":5})")), 400);
}

TEST_F(LaunchAccountTest, AccountProof) {
  const std::string good(40, 'a');
  auto prove = [&](const Json& body) { return request("POST", "/accounts/proof", body.dump()); };
  for (const Json& bad : {Json{{"serverId", std::string(39, 'a')}}, Json{{"serverId", std::string(41, 'a')}},
                          Json{{"serverId", std::string(39, 'a') + "A"}}, Json{{"serverId", 12}}, Json::object()}) {
    auto r = prove(bad);
    EXPECT_EQ(status(r), 400) << bad.dump();
    EXPECT_EQ(error(r), "Invalid account check.");
  }
  ASSERT_EQ(status(request("POST", "/accounts/offline", R"({"name":"Offline_1"})")), 200);
  EXPECT_EQ(status(prove({{"serverId", good}})), 409);

  store_account(kNow + 3'600'000);
  struct Case {
    FixtureResponse join;
    int status;
  };
  const Case cases[] = {{FixtureResponse::with_status(204), 200},
                        {FixtureResponse::with_status(403), 401},
                        {FixtureResponse::with_status(500), 503}};
  for (const auto& c : cases) {
    server_.script(kJoinPath, {c.join});
    auto r = prove({{"serverId", good}});
    EXPECT_EQ(status(r), c.status) << r.dump();
    if (c.status == 200) {
      EXPECT_EQ(r["data"], (Json{{"ok", true}, {"name", "Steve_1"}, {"uuid", kUuidA}}));
    }
  }
  auto join = Json::parse(server_.requests(kJoinPath).at(0).body);
  EXPECT_EQ(join, (Json{{"accessToken", "stored-access"}, {"selectedProfile", kUuidA}, {"serverId", good}}));

  sign_in_services(state()).session_service = "https://unreachable.example.test";
  EXPECT_EQ(status(prove({{"serverId", good}})), 503);
  // Tokens go to https bases only (plain http only on a loopback host).
  sign_in_services(state()).session_service = "http://sessionserver.mojang.com";
  const int joins = server_.count(kJoinPath);
  EXPECT_EQ(status(prove({{"serverId", good}})), 503);
  EXPECT_EQ(server_.count(kJoinPath), joins);
}

}  // namespace
}  // namespace tarvik::testing
