// Signing in with Microsoft as a player does: from the welcome step through the real sign-in
// window to the account menu, every outside service a loopback stand-in.
#include <gtest/gtest.h>

#include "harness/sign_in_services.h"
#include "harness/window_harness.h"
#include "tarvik/sign_in_settings.h"

namespace tarvik::harness {
namespace {

TEST(SignInWalk, MicrosoftSignInFromTheWelcomeStepToTheAccountMenu) {
  WindowSession* session = WindowSession::shared();
  if (session == nullptr) GTEST_SKIP() << "needs Xvfb";
  LauncherHome home;  // no account yet: the welcome step
  SignInServices services;
  services.install(home);
  LauncherRun run(*session, home, {}, {services.web_view_flags()});

  // The welcome step.
  auto start = run.wait_for_control("Continue with Microsoft");
  ASSERT_TRUE(start) << run.errors() << run.dump();
  // Drawn once the step has faded in: the button and its label.
  EXPECT_TRUE(wait_until([&] { return session->screenshot("1-welcome").distinct_colours(start->bounds) > 4; },
                         std::chrono::seconds(10)));
  session->click(*start);

  // The sign-in window shows the authorize page while the welcome step waits for it.
  EXPECT_TRUE(run.wait_for_text("Finish signing in in the Microsoft window. It closes by itself.")) << run.dump();
  auto page = SignInServices::wait_for_page(*session);
  ASSERT_TRUE(page) << run.errors();
  Screenshot sign_in = session->screenshot("2-sign-in-window");
  EXPECT_GT(sign_in.share_of(*page, SignInServices::kPageColour, 0), 0.9);
  EXPECT_EQ(services.server().count(std::string(kAuthorizePath)), 1);

  // The page posts its form; the redirect is caught and the back end runs the token chain.
  services.let_the_page_post();
  EXPECT_TRUE(run.wait_until_gone("Continue with Microsoft")) << run.dump();
  EXPECT_TRUE(wait_until([&] { return session->windows_titled("Sign in to Microsoft").empty(); }));
  for (const char* path : {"/consumers/oauth2/v2.0/token", "/user/authenticate", "/xsts/authorize",
                           "/authentication/login_with_xbox"})
    EXPECT_EQ(services.server().count(path), 1) << path;
  EXPECT_GE(services.server().count("/minecraft/profile"), 1);
  EXPECT_EQ(services.server().count(std::string(kAuthorizePath)), 2) << "the page and its one post";

  // The ordinary window; its account menu names the signed-in player.
  auto account = run.wait_for_control("Your account");
  ASSERT_TRUE(account) << run.dump();
  session->click(*account);
  auto name = run.wait_for_text(SignInServices::kPlayerName);
  ASSERT_TRUE(name) << run.dump();
  EXPECT_TRUE(run.wait_for_text("Microsoft account")) << run.dump();
  // Drawn once the menu has slid in: the player's name.
  Screenshot menu;
  EXPECT_TRUE(wait_until(
      [&] {
        menu = session->screenshot("3-account-menu");
        return menu.distinct_colours(name->bounds) > 4;
      },
      std::chrono::seconds(10)));
  EXPECT_EQ(menu.share_of(*page, SignInServices::kPageColour, 0), 0.0) << "the sign-in window is gone";
}

}  // namespace
}  // namespace tarvik::harness
