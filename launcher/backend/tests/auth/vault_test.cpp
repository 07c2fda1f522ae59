#include "account_fixture.h"
#include "tarvik/backend/auth/vault.h"

namespace tarvik::testing {
namespace {

using VaultTest = AccountFixture;

TEST(VaultName, PrefixFromTheEnvironmentOrTheFlavour) {
  struct Case {
    std::optional<std::string> prefix;
    std::optional<std::string> flavor;
    std::string expected_prefix;
  };
  const std::vector<Case> cases = {
      {std::nullopt, std::nullopt, "Tarvik"},
      {std::nullopt, "canary", "TarvikCanary"},
      {std::nullopt, "Canary", "Tarvik"},
      {"Team-1.test_x", "canary", "Team-1.test_x"},
      {std::string(64, 'p'), std::nullopt, std::string(64, 'p')},
      {std::string(65, 'p'), "canary", "TarvikCanary"},
      {"with space", std::nullopt, "Tarvik"},
      {"", "canary", "TarvikCanary"},
      {"caf\xc3\xa9", std::nullopt, "Tarvik"},
  };
  for (const auto& c : cases) {
    FakeEnvironment env;
    if (c.prefix) env.set("TARVIK_VAULT_PREFIX", *c.prefix);
    if (c.flavor) env.set("TARVIK_FLAVOR", *c.flavor);
    EXPECT_EQ(vault_credential_name(env), c.expected_prefix + "/com.wendrake.tarvik.account/tarvik")
        << c.prefix.value_or("-") << " " << c.flavor.value_or("-");
  }
}

TEST_F(VaultTest, SavedSignInIsWrittenReadAndDeleted) {
  const std::string name = vault_credential_name(SystemEnvironment());
  auto put = [&](const std::string& value) { return request("PUT", "/vault/tarvik", Json{{"value", value}}.dump()); };

  EXPECT_EQ(request("GET", "/vault/tarvik")["data"], (Json{{"value", nullptr}}));
  const std::string longest(2048, '~');
  ASSERT_EQ(put(longest)["data"], (Json{{"ok", true}}));
  EXPECT_EQ(request("GET", "/vault/tarvik")["data"]["value"], longest);
  auto stored = secrets_->read_credential(name);
  ASSERT_TRUE(stored.ok() && stored->has_value());
  EXPECT_EQ((*stored)->user_name, "Tarvik account");

  for (const std::string& bad : {std::string(2049, 'a'), std::string("a\tb"), std::string("caf\xc3\xa9"), std::string()}) {
    Json reply = put(bad);
    EXPECT_EQ(status(reply), 400) << bad.size();
    EXPECT_EQ(error(reply), "Invalid saved sign-in.");
  }
  EXPECT_EQ(request("GET", "/vault/tarvik")["data"]["value"], longest) << "refused writes change nothing";
  EXPECT_EQ(error(request("PUT", "/vault/tarvik", R"({"value":3})")), "Missing or invalid field");

  for (int i = 0; i < 2; ++i) EXPECT_EQ(request("DELETE", "/vault/tarvik")["data"], (Json{{"ok", true}}));
  EXPECT_EQ(request("GET", "/vault/tarvik")["data"]["value"], nullptr);

  // Written by another tool: a line break reads as nothing, bytes that are no UTF-8 are refused.
  ASSERT_TRUE(secrets_->write_credential(name, "someone", "line\nbreak").ok());
  EXPECT_EQ(request("GET", "/vault/tarvik")["data"]["value"], nullptr);
  ASSERT_TRUE(secrets_->write_credential(name, "someone", "\xff\xfe").ok());
  Json reply = request("GET", "/vault/tarvik");
  EXPECT_EQ(status(reply), 400);
  EXPECT_EQ(error(reply), "Invalid saved sign-in.");
}

TEST_F(VaultTest, FailingStoreIsUnavailable) {
  secrets_->set_failing(true);
  for (const auto& [method, body] : std::vector<std::pair<std::string, std::optional<std::string>>>{
           {"GET", std::nullopt}, {"PUT", R"({"value":"abc"})"}, {"DELETE", std::nullopt}}) {
    Json reply = request(method, "/vault/tarvik", body);
    EXPECT_EQ(status(reply), 503) << method;
    EXPECT_EQ(error(reply), "Could not reach the system credential store.") << method;
  }
}

}  // namespace
}  // namespace tarvik::testing
