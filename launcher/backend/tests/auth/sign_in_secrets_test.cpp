#include <gtest/gtest.h>

#include <string>

#include "tarvik/backend/auth/sign_in_secrets.h"

namespace tarvik {
namespace {

TEST(SignInSecrets, ChallengeMatchesTheS256ExampleAndTokensAreUrlSafe) {
  EXPECT_EQ(pkce_challenge("dBjftJeZ4CVP-mB92K27uhbUJU1p1r_wW1gFWFOEjXk"), "E9Melhoa2OwvFrEMTJguCHaoeK1t8URWbuGJSstw-cM");
  auto a = random_urlsafe_token();
  auto b = random_urlsafe_token();
  ASSERT_TRUE(a.ok() && b.ok());
  EXPECT_NE(a->view(), b->view());
  for (const auto* t : {&*a, &*b}) {
    EXPECT_EQ(t->size(), 43u);
    EXPECT_EQ(t->view().find_first_not_of("ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789-_"),
              std::string_view::npos);
  }
  EXPECT_EQ(base64url_encode("\xfb\xff"), "-_8");
}

TEST(SignInSecrets, RedirectQueryRefusesRepeatedKeysAndDecodesValues) {
  auto read = [](const std::string& query) { return read_redirect_query(*parse_url("https://h.test/p?" + query)); };
  EXPECT_FALSE(read("state=a&state=a"));
  EXPECT_FALSE(read("code=1&%63ode=2")) << "a percent-escaped form is the same key";
  auto q = read("code=a+b%2F&&state=s&error");
  ASSERT_TRUE(q);
  EXPECT_EQ(read_callback_state(*q), "s");
  EXPECT_TRUE(read_callback_error(*q));
  auto code = read_callback_code(*q);
  ASSERT_TRUE(code);
  EXPECT_EQ(code->view(), "a b/");
  EXPECT_FALSE(read_callback_code(*q)) << "the code is taken out";
  auto empty = read("code=");
  EXPECT_FALSE(check_callback_value(read_callback_code(*empty)));
}

TEST(SignInSecrets, OutsideTextRule) {
  struct Case {
    std::string text;
    bool ok;
  };
  const Case cases[] = {
      {"", false},
      {std::string(65536, 'a'), true},
      {std::string(65537, 'a'), false},
      {"a\tb", false},
      {"a\nb", false},
      {"a\x7f", false},
      {"a\xc2\x85", false},  // U+0085
      {"a\xc2\x9f", false},
      {"a b", true},
      {"a\xc2\xa0", true},  // U+00A0
      {"\xc3\xa9t\xc3\xa9", true},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(token_text_ok(c.text), c.ok) << c.text.size();
    EXPECT_EQ(check_callback_value(SecretBuffer(c.text)).has_value(), c.ok) << c.text.size();
  }
}

TEST(SignInSecrets, TokenPayloadIsCompactWithNullForNoRefreshToken) {
  EXPECT_EQ(write_account_token_payload("a \"b\"", std::nullopt).view(),
            R"({"minecraftAccessToken":"a \"b\"","microsoftRefreshToken":null})");
  EXPECT_EQ(write_account_token_payload("a", std::string_view("r")).view(),
            R"({"minecraftAccessToken":"a","microsoftRefreshToken":"r"})");
  EXPECT_TRUE(constant_time_equal("", ""));
}

}  // namespace
}  // namespace tarvik
