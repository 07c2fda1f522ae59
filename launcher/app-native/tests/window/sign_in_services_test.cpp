// The sign-in stand-ins with the real sign-in window: the authorize page is shown, posts its form
// when the test lets it, and the window reports the redirect with the request's state.
#include <gtest/gtest.h>

#include "harness/sign_in_services.h"
#include "harness/window_harness.h"
#include "tarvik/backend/auth/microsoft_sign_in.h"
#include "tarvik/sign_in_settings.h"

namespace tarvik::harness {
namespace {

TEST(SignInServices, TheSignInWindowShowsThePageAndReportsItsRedirect) {
  WindowSession* session = WindowSession::shared();
  if (session == nullptr) GTEST_SKIP() << "needs Xvfb";
  LauncherHome home;
  SignInServices services;
  services.install(home);
  std::vector<std::string> env = home.environment();
  for (const auto& e : session->environment()) env.push_back(e);
  env.push_back(services.web_view_flags());
  const std::string state = "st8-Walk_1";
  ProgramRun window({(LauncherRun::program().parent_path() / "tarvik-signin").string(),
                     build_authorization_address(kMicrosoftClientId, state, std::string(43, 'v'))},
                    env);

  auto page = SignInServices::wait_for_page(*session);
  ASSERT_TRUE(page) << window.errors();
  Screenshot shot = session->screenshot("page");
  EXPECT_GT(shot.share_of(*page, SignInServices::kPageColour, 0), 0.9);
  EXPECT_EQ(window.output(), "") << "nothing is reported before the form is posted";

  services.let_the_page_post();
  EXPECT_EQ(window.wait_exit(), 0) << window.errors();
  EXPECT_EQ(window.output(), "callback https://" + std::string(kSignInHost) + std::string(kNativeClientPath) +
                                 "?code=fixture-code&state=" + state + "\n");
  const auto posts = services.server().requests(std::string(kAuthorizePath));
  ASSERT_EQ(posts.size(), 2u);
  EXPECT_EQ(posts[1].method, "POST");
}

}  // namespace
}  // namespace tarvik::harness
