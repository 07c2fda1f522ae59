#include "tarvik/backend/launch/redaction.h"

#include <gtest/gtest.h>

namespace tarvik {
namespace {

std::shared_ptr<const DiagnosticRedactor> make(std::vector<std::string> secrets) {
  std::vector<SecretBuffer> buffers;
  for (auto& s : secrets) buffers.emplace_back(std::move(s));
  auto r = redact_secrets(std::move(buffers));
  EXPECT_TRUE(r.ok());
  return r.ok() ? *r : nullptr;
}

TEST(Redaction, RulesMaskCredentialsTokensAndControls) {
  auto redactor = make({});
  const std::string jwt = std::string(20, 'a') + "." + std::string(20, 'B') + "." + std::string(10, '-') + std::string(11, 'c');
  const std::string short_jwt = std::string(19, 'a') + "." + std::string(20, 'b') + "." + std::string(20, 'c');
  const std::vector<std::pair<std::string, std::string>> cases = {
      {"access_token=abc123 rest", "access_token=[REDACTED] rest"},
      {"ACCESS-TOKEN:   xyz", "ACCESS-TOKEN:   [REDACTED]"},
      {"--accessToken 0123abc --x", "--accessToken [REDACTED] --x"},
      {"{\"password\": \"hunter2\", \"n\":1}", "{\"password\": \"[REDACTED]\", \"n\":1}"},
      {"password 'se;cret'", "password '[REDACTED];cret'"},
      {"Authorization: Bearer abc.def", "Authorization: [REDACTED]"},
      {"sent bearer abc.DEF~+/= now", "sent Bearer [REDACTED] now"},
      {"X-Tarvik-Token=q1", "X-Tarvik-Token=[REDACTED]"},
      {"token " + jwt + " end", "token [REDACTED-JWT] end"},
      {short_jwt, short_jwt},
      {"\x1b[31mred\x1b[0m text", "red text"},
      {"lone \x1b escape", "lone  escape"},
      {"tab\tstays\r", "tab\tstays"},
      {"bad \xFF byte \xC2\x85 c1", "bad \xEF\xBF\xBD byte  c1"},
      {"no secrets here", "no secrets here"},
  };
  for (const auto& [in, out] : cases) EXPECT_EQ(redactor->redact(in), out) << in;
}

TEST(Redaction, SecretsReplacedLongestFirstAndShortOnesDropped) {
  const std::string token = "tok0123456789abcdef";           // 19 bytes
  const std::string longer = token + "-with-more-suffix";     // contains the token
  const std::string fifteen = "fifteen-bytes!!";             // 15 bytes: not replaced literally
  auto redactor = make({token, fifteen, longer});
  EXPECT_EQ(redactor->secret_count(), 2u);
  EXPECT_EQ(redactor->redact("a " + longer + " b " + token + "x " + fifteen),
            "a [REDACTED] b [REDACTED]x " + fifteen);
  // Literal secrets go before the rules, so a rule never leaves half a token behind.
  EXPECT_EQ(redactor->redact("Bearer " + token), "Bearer [REDACTED]");
  EXPECT_EQ(redactor->redact("inside" + token + "word"), "inside[REDACTED]word");
}

}  // namespace
}  // namespace tarvik
