#pragma once
// A back end whose Microsoft sign-in services are a loopback HTTPS fixture (the real host names
// mapped to it), a fake clock, and helpers to script the chain, start a sign-in and wait for its
// completion thread.
#include <gtest/gtest.h>

#include <chrono>
#include <thread>

#include "account_fixture.h"
#include "tarvik/backend/auth/microsoft_sign_in.h"
#include "tarvik/clock.h"
#include "tarvik/testing/fixture_server.h"
#include "tarvik/url.h"

namespace tarvik::testing {

inline constexpr const char* kTokenPath = "/consumers/oauth2/v2.0/token";
inline constexpr const char* kUserAuthPath = "/user/authenticate";
inline constexpr const char* kXstsPath = "/xsts/authorize";
inline constexpr const char* kLoginPath = "/authentication/login_with_xbox";
inline constexpr const char* kProfilePath = "/minecraft/profile";
inline constexpr const char* kJoinPath = "/session/minecraft/join";

inline FixtureServer::Options sign_in_hosts() {
  FixtureServer::Options o;
  o.host_names = {std::string(kSignInHost), "user.auth.xboxlive.com", "xsts.auth.xboxlive.com",
                  "api.minecraftservices.com", "sessionserver.mojang.com"};
  return o;
}

inline FixtureResponse json_answer(int status, const Json& body) {
  FixtureResponse r = FixtureResponse::with_status(status, body.dump());
  r.headers.emplace_back("Content-Type", "application/json");
  return r;
}

class SignInFixture : public AccountFixture {
 protected:
  void SetUp() override {
    AccountFixture::SetUp();
    script_happy_chain();
  }
  void TearDown() override {
    wait_for_completions();
    AccountFixture::TearDown();
  }

  void script_happy_chain(const char* profile_id = "0f1e2d3c-4b5a-6978-8796-a5b4c3d2e1f0") {
    server_.serve(kTokenPath, Json{{"access_token", "ms-access"}, {"refresh_token", "ms-refresh"}}.dump());
    server_.serve(kUserAuthPath, Json{{"Token", "user-token"}}.dump());
    server_.serve(kXstsPath,
                  Json{{"Token", "xsts-token"}, {"DisplayClaims", {{"xui", Json::array({{{"uhs", "hash1"}}})}}}}.dump());
    server_.serve(kLoginPath, Json{{"access_token", "mc-access"}, {"expires_in", 86400}}.dump());
    server_.serve(kProfilePath,
                  Json{{"id", profile_id},
                       {"name", "Steve_1"},
                       {"skins", Json::array({{{"state", "INACTIVE"}, {"url", "http://textures.minecraft.net/texture/00"}},
                                              {{"state", "ACTIVE"}, {"url", "http://textures.minecraft.net/texture/ab12"}}})}}
                      .dump());
  }

  MicrosoftSignIn& sign_in() { return *state().network->microsoft_sign_in; }
  void wait_for_completions() {
    for (int i = 0; i < 20'000 && sign_in().completions_running.load() > 0; ++i)
      std::this_thread::sleep_for(std::chrono::milliseconds(1));
    ASSERT_EQ(sign_in().completions_running.load(), 0);
  }

  // Starts a sign-in and answers its authorization address.
  std::string start() {
    auto reply = request("POST", "/accounts/microsoft");
    EXPECT_EQ(status(reply), 200) << reply.dump();
    return reply["data"]["authorizationUrl"].get<std::string>();
  }
  static std::string state_of(const std::string& authorization) {
    auto url = parse_url(authorization);
    for (const auto& [k, v] : parse_form_fields(url->query.value_or(""))) if (k == "state") return v;
    return {};
  }
  static std::string redirect(const std::string& query) {
    return "https://" + std::string(kSignInHost) + "/common/oauth2/nativeclient?" + query;
  }
  Json callback(const std::string& address) {
    return request("POST", "/accounts/microsoft/callback", Json{{"callback", address}}.dump());
  }
  Json poll() { return request("GET", "/accounts/microsoft")["data"]; }

  FakeClock clock_;
  ScopedDefaultClock scoped_clock_{clock_};
  FixtureServer server_{sign_in_hosts()};
  ScopedConnectionRoute route_{server_.route()};
};

}  // namespace tarvik::testing
