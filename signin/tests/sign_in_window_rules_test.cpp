#include <gtest/gtest.h>

#include <sys/stat.h>

#include "tarvik/sign_in_settings.h"
#include "tarvik/signin/sign_in_window_rules.h"
#include "tarvik/testing/temp_dir.h"

namespace tarvik::signin {
namespace {

const std::string kHost(kSignInHost);
const std::string kRedirect = "https://" + kHost + "/common/oauth2/nativeclient";

std::string authorize(const std::string& query) { return "https://" + kHost + "/consumers/oauth2/v2.0/authorize?" + query; }

std::string good_query() {
  return "client_id=" + std::string(kMicrosoftClientId) +
         "&response_type=code&response_mode=query&redirect_uri=https%3A%2F%2F" + kHost +
         "%2Fcommon%2Foauth2%2Fnativeclient&scope=XboxLive.signin+offline_access&prompt=select_account&state=st8"
         "&code_challenge_method=S256&code_challenge=ch";
}

TEST(SignInAddress, AcceptsOnlyTheLaunchersRequest) {
  struct Case {
    std::string address;
    bool ok;
  };
  const Case cases[] = {
      {authorize(good_query()), true},
      {"", false},
      {"/consumers/oauth2/v2.0/authorize?" + good_query(), false},
      {"not an address", false},
      {authorize(good_query() + "&state=other"), true},
      {authorize("state=&" + good_query()), false},
      {authorize([] {
         auto q = good_query();
         return q.substr(0, q.find("&code_challenge=ch"));
       }()),
       false},
      {authorize(good_query() + "&response_type=token"), true},
      {authorize("response_type=token&" + good_query()), false},
      {"https://" + kHost + ":443/consumers/oauth2/v2.0/authorize?" + good_query(), true},
      {"https://" + kHost + ":8443/consumers/oauth2/v2.0/authorize?" + good_query(), false},
      {"HTTPS://" + [] {
         std::string h = kHost;
         for (char& c : h) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
         return h;
       }() + "/consumers/oauth2/v2.0/authorize?" + good_query(),
       true},
      {"http://" + kHost + "/consumers/oauth2/v2.0/authorize?" + good_query(), false},
      {"https://user@" + kHost + "/consumers/oauth2/v2.0/authorize?" + good_query(), false},
      {"https://" + kHost + "/common/oauth2/v2.0/authorize?" + good_query(), false},
      {authorize("client_id=other&" + good_query()), false},
      {authorize("code_challenge_method=plain&" + good_query()), false},
  };
  for (const auto& c : cases) EXPECT_EQ(authorization_address_accepted(c.address), c.ok) << c.address;
}

TEST(SignInNavigation, FilterAllowsSignInPagesAndCatchesTheRedirectOnce) {
  Locked<SignInWindowState> state(SignInWindowState{authorize(good_query()), false, false});
  std::vector<std::string> posted;
  auto nav = [&](const std::string& a) {
    return signin_navigation_handler(state, a, [&](std::string s) { posted.push_back(std::move(s)); });
  };
  EXPECT_TRUE(nav(authorize(good_query())));
  EXPECT_TRUE(nav("https://" + std::string(kAllowedSignInHosts[1]) + "/ppsecure/post.srf"));
  EXPECT_FALSE(nav("http://" + kHost + "/"));
  EXPECT_FALSE(nav("https://elsewhere.example.test/"));
  EXPECT_FALSE(nav("https://" + kHost + ":444/"));
  EXPECT_FALSE(nav("::"));
  EXPECT_TRUE(nav(kRedirect + "?code=c&state=st8#frag")) << "with a fragment it is an ordinary page";
  EXPECT_FALSE(nav(kRedirect + "?code=c&state=st8&state=st8"));
  EXPECT_FALSE(nav(kRedirect + "?code=c&state=st9"));
  EXPECT_FALSE(nav(kRedirect + "?code=c"));
  EXPECT_TRUE(posted.empty());
  EXPECT_FALSE(nav(kRedirect + "?code=c%2Bd&state=st8"));
  EXPECT_EQ(posted, std::vector<std::string>{kRedirect + "?code=c%2Bd&state=st8"});
  EXPECT_FALSE(nav(kRedirect + "?code=again&state=st8"));
  EXPECT_EQ(posted.size(), 1u);
  EXPECT_EQ(close_request_exit_code(state), kExitCaptured);
  EXPECT_EQ(callback_line("https://a/b?x=%20"), "callback https://a/b?x=%20\n");

  Locked<SignInWindowState> fresh(SignInWindowState{authorize(good_query()), false, false});
  EXPECT_EQ(close_request_exit_code(fresh), kExitClosed);
  fresh.mark_poisoned();
  EXPECT_FALSE(signin_navigation_handler(fresh, authorize(good_query()), nullptr));
}

TEST(SignInWindowFit, SmallScreensShrinkTheWindowNeverGrowIt) {
  auto big = fit_window(WorkArea{0, 0, 1920, 1040, 1.0}, 10, 30);
  EXPECT_EQ(big.width, 500);
  EXPECT_EQ(big.height, 680);
  EXPECT_EQ(big.min_width, 420);
  EXPECT_EQ(big.min_height, 560);
  auto small = fit_window(WorkArea{0, 0, 800, 600, 2.0}, 0, 40);  // 400 × 280 logical
  EXPECT_EQ(small.width, 400);
  EXPECT_EQ(small.height, 280);
  EXPECT_EQ(small.min_width, 400);
  EXPECT_EQ(small.min_height, 280);
  EXPECT_EQ(centre_window(WorkArea{100, 50, 1000, 800, 1.0}, 501, 700), (std::pair<int, int>{349, 100}));
  EXPECT_EQ(centre_window(WorkArea{100, 50, 300, 300, 1.0}, 500, 700), (std::pair<int, int>{100, 50}));
}

TEST(SignInDataFolder, MadeExclusivelyPrivateAndRemovedWithoutFollowingLinks) {
  testing::TempDir dir;
  auto folder = make_data_folder(dir.path(), 4242);
  ASSERT_TRUE(folder);
  struct stat st {};
  ASSERT_EQ(::lstat(folder->c_str(), &st), 0);
  EXPECT_EQ(st.st_mode & 0777, 0700u);
  EXPECT_FALSE(make_data_folder(dir.path(), 4242)) << "an existing name is refused";

  auto outside = dir.path() / "outside";
  std::filesystem::create_directory(outside);
  std::filesystem::create_directory_symlink(outside, *folder / "link");
  remove_data_folder(*folder);
  EXPECT_FALSE(std::filesystem::exists(*folder));
  EXPECT_TRUE(std::filesystem::exists(outside));

  std::filesystem::create_directory_symlink(outside, dir.path() / "tarvik-signin-7");
  EXPECT_FALSE(make_data_folder(dir.path(), 7));
  remove_data_folder(dir.path() / "tarvik-signin-7");
  EXPECT_TRUE(std::filesystem::exists(outside));
}

}  // namespace
}  // namespace tarvik::signin
