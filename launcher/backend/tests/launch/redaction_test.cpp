#include "tarvik/backend/launch/redaction.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace tarvik {
namespace {

using namespace std::string_literals;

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
  // A masked value after a key stays one mask.
  EXPECT_EQ(redactor->redact("--accessToken " + token + " --version 1"), "--accessToken [REDACTED] --version 1");
  EXPECT_EQ(redactor->redact("access_token=[REDACTED]]"), "access_token=[REDACTED]]");
}

// Hostile lines: secrets split by escape sequences or control characters, and lines built
// to make the rules backtrack.
TEST(RedactionOrder, ControlsAndEscapesAreRemovedBeforeMatching) {
  auto redactor = make({"SECRETSECRETSECRET1234"});
  const std::vector<std::pair<std::string, std::string>> cases = {
      {"SECRETSECRET\x1b[0mSECRET1234", "[REDACTED]"},
      {"x SECRET\x1b[1;31mSECRET\x1b[0mSECRET1234 y", "x [REDACTED] y"},
      {"SECRETSECRET\rSECRET1234", "[REDACTED]"},
      {"SECRETSECRET\x7fSECRET\x01" "1234", "[REDACTED]"},
      {"SECRETSECRET\xC2\x85SECRET1234", "[REDACTED]"},  // U+0085, a C1 control
      {"SECRETSECRET\x1bSECRET1234", "[REDACTED]"},      // a lone escape
      {"Bearer\0 abcdefghijkl"s, "Bearer [REDACTED]"},
      {"Bear\x1b[0mer abcdefghijkl", "Bearer [REDACTED]"},
      {"access\x1b[2mToken\x1b[0m=abc123", "accessToken=[REDACTED]"},
      {"password:\x1b[0m hunter2", "password: [REDACTED]"},
      {"tab\tstays", "tab\tstays"},
  };
  for (const auto& [in, out] : cases) EXPECT_EQ(redactor->redact(in), out) << ::testing::PrintToString(in);
}

TEST(RedactionLimits, LongRunsAfterAKeyOrInATokenAreStillRedacted) {
  auto redactor = make({});
  const std::string spaces(3000, ' ');
  // A keyword followed by a long run of spaces and no value used to exhaust the engine, which
  // let the whole line, and the token earlier in it, through unchanged.
  EXPECT_EQ(redactor->redact("accessToken=abc123 password" + spaces),
            "accessToken=[REDACTED] password" + spaces);
  EXPECT_EQ(redactor->redact("accessToken" + spaces + "abc123"), "accessToken" + spaces + "[REDACTED]");
  EXPECT_EQ(redactor->redact("password" + spaces + ":" + spaces + "\"abc\""),
            "password" + spaces + ":" + spaces + "\"[REDACTED]\"");

  std::string line(16 * 1024, ' ');
  line.replace(0, 17, "accessToken=zz99 ");
  EXPECT_EQ(redactor->redact(line), "accessToken=[REDACTED] " + std::string(line.size() - 17, ' '));
  std::string dashes;
  while (dashes.size() < 16 * 1024) dashes += "a-";
  EXPECT_EQ(redactor->redact("refresh_token=q " + dashes), "refresh_token=[REDACTED] " + dashes);
  std::string keys;
  while (keys.size() < 16 * 1024) keys += "password ";
  EXPECT_NE(redactor->redact(keys), std::string(kUncheckedLine));
}

TEST(RedactionLimits, TokenRuleStartsWhereItAlwaysDid) {
  auto redactor = make({});
  const std::string part(20, 'a');
  const std::string jwt = part + "." + part + "." + part;
  const std::vector<std::pair<std::string, std::string>> cases = {
      {"x " + jwt + " y", "x [REDACTED-JWT] y"},
      {"--" + jwt, "--[REDACTED-JWT]"},
      {"ab-" + jwt, "[REDACTED-JWT]"},
      {"\xC3\xA9" + jwt, "\xC3\xA9" + jwt},               // no boundary after a letter
      {"\xC3\xA9x-" + jwt, "\xC3\xA9x[REDACTED-JWT]"},    // the first boundary is at the dash
      {part + "." + jwt, "[REDACTED-JWT]." + part},
      {jwt + "-", "[REDACTED-JWT]-"},
      {std::string(19, 'a') + "." + part + "." + part, std::string(19, 'a') + "." + part + "." + part},
  };
  for (const auto& [in, out] : cases) EXPECT_EQ(redactor->redact(in), out) << in;
}

}  // namespace
}  // namespace tarvik
