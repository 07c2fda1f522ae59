#include "harness/sign_in_services.h"

#include "tarvik/json_io.h"
#include "tarvik/sign_in_settings.h"
#include "tarvik/url.h"

namespace tarvik::harness {

namespace {

using testing::FixtureRequest;
using testing::FixtureResponse;

// The services other than the identity platform sit on test hosts of their own, reached through
// their base address settings.
constexpr const char* kUserAuthHost = "user-auth.sign-in.test";
constexpr const char* kXstsHost = "xsts.sign-in.test";
constexpr const char* kGameServicesHost = "game-services.sign-in.test";
constexpr const char* kSessionHost = "sessions.sign-in.test";

testing::FixtureServer::Options hosts() {
  testing::FixtureServer::Options o;
  o.host_names = {std::string(kSignInHost), kUserAuthHost, kXstsHost, kGameServicesHost, kSessionHost};
  return o;
}

FixtureResponse json(const Json& body) {
  FixtureResponse r = FixtureResponse::ok(body.dump(), "application/json");
  return r;
}

std::string authorize_page() {
  return std::string(R"(<!doctype html><html><body style="margin:0">
<div style="position:fixed;inset:0;background:#1f8a4c"></div>
<form id="f" method="post" action=")") +
         std::string(kAuthorizePath) + R"("><input type="hidden" name="state"></form>
<script>
document.querySelector("input[name=state]").value = new URLSearchParams(location.search).get("state") || "";
function post() {
  fetch("/proceed").then(r => r.text()).then(t => {
    if (t === "go") document.getElementById("f").submit(); else setTimeout(post, 100);
  }).catch(() => setTimeout(post, 100));
}
window.addEventListener("load", post);
</script></body></html>)";
}

}  // namespace

SignInServices::SignInServices() : server_(hosts()) {
  server_.on(std::string(kAuthorizePath), [](const FixtureRequest& r) {
    if (r.method != "POST") return FixtureResponse::ok(authorize_page(), "text/html; charset=utf-8");
    std::string state;
    for (const auto& [k, v] : parse_form_fields(r.body))
      if (k == "state") state = v;
    return FixtureResponse::redirect(302, "https://" + std::string(kSignInHost) + std::string(kNativeClientPath) +
                                              "?code=fixture-code&state=" + percent_encode(state));
  });
  server_.on("/proceed", [this](const FixtureRequest&) {
    return FixtureResponse::ok(proceed_ ? "go" : "wait", "text/plain");
  });
  server_.on("/consumers/oauth2/v2.0/token", [](const FixtureRequest&) {
    return json({{"access_token", "ms-access"}, {"refresh_token", "ms-refresh"}, {"expires_in", 3600}});
  });
  server_.on("/user/authenticate", [](const FixtureRequest&) { return json({{"Token", "user-token"}}); });
  server_.on("/xsts/authorize", [](const FixtureRequest&) {
    return json({{"Token", "xsts-token"}, {"DisplayClaims", {{"xui", Json::array({{{"uhs", "hash1"}}})}}}});
  });
  server_.on("/authentication/login_with_xbox",
             [](const FixtureRequest&) { return json({{"access_token", "game-access"}, {"expires_in", 86400}}); });
  server_.on("/minecraft/profile", [](const FixtureRequest&) {
    return json({{"id", kPlayerId}, {"name", kPlayerName}, {"skins", Json::array()}});
  });
}

void SignInServices::install(LauncherHome& home) const {
  home.route_to(server_, true);
  home.set_setting("TARVIK_XBOX_USER_AUTH_URL", std::string("https://") + kUserAuthHost);
  home.set_setting("TARVIK_XSTS_URL", std::string("https://") + kXstsHost);
  home.set_setting("TARVIK_MINECRAFT_SERVICES_URL", std::string("https://") + kGameServicesHost);
  home.set_setting("TARVIK_SESSION_SERVICE_URL", std::string("https://") + kSessionHost);
}

std::optional<Rect> SignInServices::wait_for_page(WindowSession& session, std::chrono::milliseconds limit) {
  Rect page;
  const bool shown = wait_until(
      [&] {
        auto windows = session.windows_titled("Sign in to Microsoft");
        if (windows.empty()) return false;
        page = windows.front();
        return session.pixel_on_screen(page.centre_x(), page.centre_y()) == kPageColour;
      },
      limit);
  return shown ? std::optional<Rect>(page) : std::nullopt;
}

std::string SignInServices::web_view_flags() const {
  return "QTWEBENGINE_CHROMIUM_FLAGS=--no-sandbox --disable-gpu \"--host-resolver-rules=MAP " +
         std::string(kSignInHost) + " 127.0.0.1:" + std::to_string(server_.port()) + "\"";
}

}  // namespace tarvik::harness
