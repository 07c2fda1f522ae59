#include <gtest/gtest.h>

#include <future>

#include "sign_in_fixture.h"
#include "tarvik/backend/auth/sign_in_secrets.h"

namespace tarvik::testing {
namespace {

using std::chrono::seconds;

class MicrosoftSignInRoutes : public SignInFixture {};

TEST_F(MicrosoftSignInRoutes, AuthorizationAddressCarriesTheRequestAndAChallenge) {
  auto address = start();
  auto url = parse_url(address);
  ASSERT_TRUE(url);
  EXPECT_EQ(url->host, kSignInHost);
  EXPECT_EQ(url->path, "/consumers/oauth2/v2.0/authorize");
  std::vector<std::string> keys;
  for (const auto& [k, v] : parse_form_fields(*url->query)) keys.push_back(k);
  EXPECT_EQ(keys, (std::vector<std::string>{"client_id", "response_type", "response_mode", "redirect_uri", "scope",
                                            "prompt", "state", "code_challenge_method", "code_challenge"}));
  EXPECT_NE(address.find("scope=XboxLive.signin+offline_access"), std::string::npos);
  EXPECT_NE(address.find("redirect_uri=https%3A%2F%2F"), std::string::npos);
  EXPECT_EQ(state_of(address).size(), 43u);
}

TEST_F(MicrosoftSignInRoutes, StartPollAndTimeOut) {
  EXPECT_EQ(poll(), (Json{{"state", "idle"}}));
  auto first = start();
  auto second = request("POST", "/accounts/microsoft");
  EXPECT_EQ(status(second), 409);
  EXPECT_EQ(error(second), "A Microsoft sign-in is already pending.");
  EXPECT_EQ(poll(), (Json{{"state", "pending"}, {"flow", "authorization_code"}}));

  clock_.advance(seconds(601));
  // A late callback is refused but leaves the sign-in for the poll to end.
  auto late = callback(redirect("code=c&state=" + state_of(first)));
  EXPECT_EQ(status(late), 400);
  EXPECT_EQ(poll(), (Json{{"state", "error"}, {"error", "Microsoft sign-in timed out. Start sign-in again."}}));
  auto after = callback(redirect("code=c&state=" + state_of(first)));
  EXPECT_EQ(status(after), 409);
  EXPECT_EQ(error(after), "This Microsoft sign-in request has already ended.");
  EXPECT_EQ(server_.total_count(), 0);
  start();  // a start after an error is allowed
}

TEST_F(MicrosoftSignInRoutes, RefusedCallbacksChangeNothing) {
  auto address = start();
  const std::string st = state_of(address);
  const std::string host(kSignInHost);
  const std::string refused[] = {
      redirect("code=c&state=wrong&error=access_denied"),
      redirect("code=c&code=c&state=" + st),
      redirect("code=&state=" + st),
      redirect("code=a%09b&state=" + st),
      redirect("state=" + st),
      redirect("code=c&state=" + st + "#frag"),
      "https://other.example.test/common/oauth2/nativeclient?code=c&state=" + st,
      "https://" + host + ":8443/common/oauth2/nativeclient?code=c&state=" + st,
      "http://" + host + "/common/oauth2/nativeclient?code=c&state=" + st,
      "https://user@" + host + "/common/oauth2/nativeclient?code=c&state=" + st,
      redirect("code=c&state=" + st + "&x=" + std::string(8192, 'a')),
  };
  for (const auto& address_text : refused) {
    auto reply = callback(address_text);
    EXPECT_EQ(status(reply), 400) << address_text.substr(0, 120);
    EXPECT_EQ(error(reply), "Microsoft returned an unexpected sign-in response. Start sign-in again.");
  }
  EXPECT_EQ(poll(), (Json{{"state", "pending"}, {"flow", "authorization_code"}}));

  auto declined = callback(redirect("error=access_denied&state=" + st));
  EXPECT_EQ(status(declined), 403);
  EXPECT_EQ(poll(), (Json{{"state", "error"}, {"error", "Microsoft sign-in was declined or could not be completed."}}));
  EXPECT_EQ(server_.total_count(), 0);
}

TEST_F(MicrosoftSignInRoutes, SignInEndsInAStoredActiveAccount) {
  auto address = start();
  auto reply = callback(redirect("code=the%2Bcode&state=" + state_of(address)));
  ASSERT_EQ(status(reply), 200) << reply.dump();
  EXPECT_EQ(reply["data"], (Json{{"state", "pending"}, {"flow", "authorization_code"}}));
  auto again = callback(redirect("code=the%2Bcode&state=" + state_of(address)));
  EXPECT_EQ(status(again), 409);
  wait_for_completions();
  EXPECT_EQ(poll(), (Json{{"state", "done"}}));

  auto accounts = request("GET", "/accounts");
  ASSERT_EQ(status(accounts), 200);
  EXPECT_EQ(accounts["data"]["active"], "MICROSOFT:0f1e2d3c4b5a69788796a5b4c3d2e1f0");
  EXPECT_EQ(accounts["data"]["accounts"][0]["name"], "Steve_1");
  const std::string text = doc_text();
  for (const char* secret : {"mc-access", "ms-refresh", "ms-access", "the+code"})
    EXPECT_EQ(text.find(secret), std::string::npos) << secret;
  EXPECT_EQ(doc()["accounts"][0]["skinUrl"], "https://textures.minecraft.net/texture/ab12");
  EXPECT_EQ(doc()["accounts"][0]["microsoftApp"], std::string(kMicrosoftClientId));

  // What the services were sent.
  auto token = server_.requests(kTokenPath).at(0);
  std::vector<std::pair<std::string, std::string>> pairs = parse_form_fields(token.body);
  ASSERT_EQ(pairs.size(), 6u);
  EXPECT_EQ(pairs[0], (std::pair<std::string, std::string>{"grant_type", "authorization_code"}));
  EXPECT_EQ(pairs[1].first, "client_id");
  EXPECT_EQ(pairs[2].second, "https://" + std::string(kSignInHost) + "/common/oauth2/nativeclient");
  EXPECT_EQ(pairs[3], (std::pair<std::string, std::string>{"code", "the+code"}));
  EXPECT_EQ(pairs[4].first, "code_verifier");
  EXPECT_EQ(pkce_challenge(pairs[4].second), [&] {
    for (const auto& [k, v] : parse_form_fields(*parse_url(address)->query)) if (k == "code_challenge") return v;
    return std::string();
  }());
  EXPECT_EQ(pairs[5], (std::pair<std::string, std::string>{"scope", "XboxLive.signin offline_access"}));
  auto user = Json::parse(server_.requests(kUserAuthPath).at(0).body);
  EXPECT_EQ(user["Properties"]["RpsTicket"], "d=ms-access");
  EXPECT_EQ(user["Properties"]["SiteName"], "user.auth.xboxlive.com");
  auto xsts = Json::parse(server_.requests(kXstsPath).at(0).body);
  EXPECT_EQ(xsts["Properties"]["UserTokens"], Json::array({"user-token"}));
  EXPECT_EQ(Json::parse(server_.requests(kLoginPath).at(0).body)["identityToken"], "XBL3.0 x=hash1;xsts-token");
  auto profile = server_.requests(kProfilePath).at(0);
  EXPECT_EQ(profile.headers.find("Authorization")->second, "Bearer mc-access");
}

// Holds the Xbox Live step until the test lets it go.
struct Gate {
  std::promise<void> entered;
  std::promise<void> release;
  std::shared_future<void> released = release.get_future().share();
};

TEST_F(MicrosoftSignInRoutes, CancelWhileVerifyingIsNeverOverwritten) {
  auto gate = std::make_shared<Gate>();
  server_.on(kUserAuthPath, [gate](const FixtureRequest&) {
    gate->entered.set_value();
    gate->released.wait();
    return json_answer(200, {{"Token", "user-token"}});
  });
  auto address = start();
  ASSERT_EQ(status(callback(redirect("code=c&state=" + state_of(address)))), 200);
  gate->entered.get_future().wait();
  EXPECT_EQ(poll(), (Json{{"state", "pending"}, {"flow", "authorization_code"}, {"phase", "verifying"}}));
  EXPECT_EQ(status(request("DELETE", "/accounts/microsoft")), 200);
  EXPECT_EQ(poll(), (Json{{"state", "error"}, {"error", "Sign-in was cancelled."}}));
  gate->release.set_value();
  wait_for_completions();
  EXPECT_EQ(poll(), (Json{{"state", "error"}, {"error", "Sign-in was cancelled."}}));
  EXPECT_EQ(server_.count(kXstsPath), 0) << "the next step is not taken";
  EXPECT_FALSE(std::filesystem::exists(account_path()));
}

TEST_F(MicrosoftSignInRoutes, ASecondSignInDropsTheFirstOnesResult) {
  auto gate = std::make_shared<Gate>();
  server_.on(kProfilePath, [gate](const FixtureRequest&) {
    gate->entered.set_value();
    gate->released.wait();
    return json_answer(200, {{"id", kUuidA}, {"name", "Alex"}});
  });
  auto first = start();
  ASSERT_EQ(status(callback(redirect("code=c&state=" + state_of(first)))), 200);
  gate->entered.get_future().wait();
  request("DELETE", "/accounts/microsoft");
  auto second = start();
  gate->release.set_value();
  wait_for_completions();
  EXPECT_EQ(poll(), (Json{{"state", "pending"}, {"flow", "authorization_code"}}));
  EXPECT_FALSE(std::filesystem::exists(account_path()));
  EXPECT_EQ(status(callback(redirect("code=c&state=" + state_of(first)))), 400) << "the old state no longer fits";
}

// The chain itself against the fixture, one answer changed per case.
class TokenChainTest : public SignInFixture {
 protected:
  Result<MinecraftSession> run() {
    HttpSignInClient client;
    SignInOpenCheck open{std::make_shared<std::atomic<bool>>(false), clock_.monotonic_now() + seconds(600)};
    return run_sign_in_chain(client, SignInServices{}, kMicrosoftClientId, "code", "verifier", open);
  }
};

TEST_F(TokenChainTest, AnswersMapToTheirMessages) {
  const std::string adult = "Complete adult verification at xbox.com and try again.";
  struct Case {
    const char* path;
    FixtureResponse answer;
    int status;
    std::string message;
  };
  const std::string big(1024 * 1024 + 1, ' ');
  const Case cases[] = {
      {kXstsPath, json_answer(401, {{"XErr", 2148916233u}}), 403, "Create an Xbox profile at xbox.com and try again."},
      {kXstsPath, json_answer(401, {{"XErr", 2148916237u}}), 403, adult},
      {kXstsPath, json_answer(401, {{"XErr", "2148916233"}}), 403, "Xbox Live refused the sign-in request."},
      {kXstsPath, json_answer(401, {{"XErr", 2148916239u}}), 403, "Xbox Live refused the sign-in request."},
      {kXstsPath, json_answer(200, {{"Token", "x"}, {"DisplayClaims", {{"xui", Json::array()}}}}), 502,
       kSignInInvalidResponse},
      {kLoginPath, json_answer(403, {}), 403,
       "Minecraft Services refused Tarvik sign-in (HTTP 403). Check Minecraft Services access for Tarvik's "
       "registered application and account."},
      {kLoginPath, json_answer(429, {}), 429, kMinecraftBusy},
      {kUserAuthPath, json_answer(403, {}), 502, kAccountServiceRefused},
      {kLoginPath, json_answer(200, {{"access_token", "a"}, {"expires_in", 604801}}), 502, kSignInInvalidResponse},
      {kLoginPath, json_answer(200, {{"access_token", "a"}, {"expires_in", 0}}), 502, kSignInInvalidResponse},
      {kLoginPath, json_answer(200, {{"access_token", "a"}, {"expires_in", -5}}), 502, kSignInInvalidResponse},
      {kLoginPath, json_answer(200, {{"access_token", "a"}, {"expires_in", 3600.0}}), 502, kSignInInvalidResponse},
      {kTokenPath, json_answer(200, {{"access_token", "a"}}), 502, kSignInInvalidResponse},
      {kTokenPath, json_answer(400, {{"error", "invalid_grant"}}), 401,
       "Microsoft could not complete sign-in. Start sign-in again."},
      {kTokenPath, FixtureResponse::ok("<html>", "text/html"), 502, kSignInInvalidResponse},
      {kTokenPath, FixtureResponse::ok(big, "application/json"), 502, kSignInInvalidResponse},
      {kTokenPath, FixtureResponse::redirect(302, "https://user.auth.xboxlive.com/followed"), 401,
       "Microsoft could not complete sign-in. Start sign-in again."},
      {kProfilePath, json_answer(200, {{"id", kUuidA}, {"name", "ab"}}), 502, kSignInInvalidResponse},
      {kProfilePath, json_answer(200, {{"id", kUuidA}, {"name", "a-b-c"}}), 502, kSignInInvalidResponse},
      {kProfilePath, json_answer(200, {{"id", "not-a-uuid"}, {"name", "abc"}}), 502, kSignInInvalidResponse},
  };
  for (const auto& c : cases) {
    script_happy_chain();
    server_.script(c.path, {c.answer});
    auto result = run();
    ASSERT_FALSE(result.ok()) << c.path << " " << c.message;
    EXPECT_EQ(result.error().status, c.status) << c.path << " " << c.message;
    EXPECT_EQ(result.error().message, c.message) << c.path;
  }
  EXPECT_EQ(server_.count("/followed"), 0) << "a redirect is not followed";
}

TEST_F(TokenChainTest, ExpiryAndProfileForms) {
  server_.serve(kLoginPath, Json{{"access_token", "mc"}, {"expires_in", 604800}}.dump());
  server_.serve(kProfilePath, Json{{"id", "0F1E2D3C-4B5A-6978-8796-A5B4C3D2E1F0"}, {"name", "Steve"}}.dump());
  auto session = run();
  ASSERT_TRUE(session.ok()) << session.error().message;
  EXPECT_EQ(session->uuid, kUuidA);
  EXPECT_EQ(session->expires_at_millis, 1'700'000'000'000 + 604'800'000);
  EXPECT_FALSE(session->skin_url);
  EXPECT_EQ(session->microsoft_refresh_token.view(), "ms-refresh");
}

}  // namespace
}  // namespace tarvik::testing
