#pragma once
// Loopback HTTPS stand-ins for every service a Microsoft sign-in reaches, for window tests of the
// whole launcher: the authorize page the sign-in window shows (a coloured page whose form posts
// itself once the test lets it, answered with a redirect to the native-client address carrying a
// code and the request's state), the token endpoint, the Xbox user and XSTS tokens, and the game
// service's login and profile.
//
//   SignInServices services;
//   services.install(home);                                   // route, trust, settings
//   LauncherRun run(session, home, {}, {services.web_view_flags()});
//   ... click "Continue with Microsoft", look at the page (kPageColour) ...
//   services.let_the_page_post();
#include <atomic>
#include <chrono>
#include <cstdint>
#include <optional>
#include <string>

#include "harness/window_harness.h"
#include "tarvik/testing/fixture_server.h"

namespace tarvik::harness {

class SignInServices {
 public:
  static constexpr std::uint32_t kPageColour = 0x1F8A4C;
  static constexpr const char* kPlayerName = "Fixture_Player";
  static constexpr const char* kPlayerId = "5e1f0c0a-11aa-4b2c-9d3e-7f8091a2b3c4";

  SignInServices();

  // Routes the services' hosts to the fixture, trusts its authority (the web view's too, in the
  // home's NSS database) and points the back end's sign-in service settings at it.
  void install(LauncherHome& home) const;
  // QTWEBENGINE_CHROMIUM_FLAGS for the sign-in window: no sandbox (tests run as root), no GPU,
  // the sign-in host resolved to the fixture.
  std::string web_view_flags() const;

  // The sign-in window's bounds once it shows the authorize page, or nothing after `limit`.
  static std::optional<Rect> wait_for_page(WindowSession& session,
                                           std::chrono::milliseconds limit = std::chrono::seconds(60));
  // The authorize page submits its form from now on.
  void let_the_page_post() { proceed_ = true; }

  testing::FixtureServer& server() { return server_; }
  const testing::FixtureServer& server() const { return server_; }

 private:
  testing::FixtureServer server_;
  std::atomic<bool> proceed_{false};
};

}  // namespace tarvik::harness
