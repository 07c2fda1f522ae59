#include "account_fixture.h"
#include "tarvik/base64.h"

namespace tarvik::testing {
namespace {

namespace fs = std::filesystem;

using AccountCredentialsTest = AccountFixture;

const std::string kKeyA = std::string("MICROSOFT:") + kUuidA;
const std::string kKeyB = std::string("MICROSOFT:") + kUuidB;

// The tokens sealed in an entry, unsealed with the store's current settings.
std::optional<Payload> unseal_entry(const AccountStoreShared& shared, const Json& doc, const Json& entry) {
  auto sealed = base64_decode(entry["protectedCredentials"].get<std::string>());
  if (!sealed) return std::nullopt;
  auto plain = unseal_account_tokens(shared, json_text(doc, "credentialStore"), entry["uuid"].get<std::string>(), *sealed);
  if (!plain) return std::nullopt;
  return read_payload(plain->view());
}

TEST_F(AccountCredentialsTest, SignInStoresOneSealedEntryAndUpdatesItInPlace) {
  // The real file store, as the launcher uses it.
  auto file_store = std::make_shared<FileSecretStore>(dir_.path() / "secrets");
  store().secrets = file_store;
  fs::remove_all(home() / "config");
  ASSERT_TRUE(store_signed_in_account(
                  state(), signed_in(kUuidA, "Alpha", "access-token-1", "refresh-token-1", "https://textures.example/a"))
                  .ok());
  Json stored = doc();
  EXPECT_EQ(stored["credentialStore"], "dpapi-v1");
  EXPECT_EQ(stored["activeUuid"], kKeyA);
  ASSERT_EQ(stored["accounts"].size(), 1u);
  const Json& entry = stored["accounts"][0];
  EXPECT_EQ(entry["accountType"], "MICROSOFT");
  EXPECT_EQ(entry["username"], "Alpha");
  EXPECT_EQ(entry["skinUrl"], "https://textures.example/a");
  EXPECT_EQ(entry["microsoftApp"], AccountStoreSettings{}.microsoft_client_id);
  EXPECT_EQ(entry["accessTokenExpiresAtEpochMillis"], 1'700'000'000'000);
  std::string text = doc_text();
  for (const char* secret : {"access-token-1", "refresh-token-1", "YWNjZXNz" /* base64 of "access" */})
    EXPECT_EQ(text.find(secret), std::string::npos) << secret;
  auto payload = unseal_entry(store(), stored, entry);
  ASSERT_TRUE(payload);
  EXPECT_EQ(payload->minecraft_access_token.view(), "access-token-1");
  ASSERT_TRUE(payload->microsoft_refresh_token);
  EXPECT_EQ(payload->microsoft_refresh_token->view(), "refresh-token-1");

  // A second account, then the first again: updated in place (members of its own kept, the
  // plain tokens of older builds and the skin dropped), made active, no second entry.
  ASSERT_TRUE(store_signed_in_account(state(), signed_in(kUuidB, "Bravo", "b-token", "")).ok());
  stored = doc();
  stored["accounts"][0]["note"] = "kept";
  stored["accounts"][0]["accessToken"] = "old-plain";
  stored["accounts"][0]["minecraftAccessToken"] = "older-plain";
  write_doc(stored);
  ASSERT_TRUE(store_signed_in_account(state(), signed_in(kUuidA, "Alpha2", "access-token-2", "")).ok());
  stored = doc();
  ASSERT_EQ(stored["accounts"].size(), 2u);
  EXPECT_EQ(stored["activeUuid"], kKeyA);
  const Json& again = stored["accounts"][0];
  EXPECT_EQ(again["username"], "Alpha2");
  EXPECT_EQ(again["note"], "kept");
  for (const char* gone : {"skinUrl", "accessToken", "minecraftAccessToken"}) EXPECT_FALSE(again.contains(gone)) << gone;
  payload = unseal_entry(store(), stored, again);
  ASSERT_TRUE(payload);
  EXPECT_EQ(payload->minecraft_access_token.view(), "access-token-2");
  EXPECT_FALSE(payload->microsoft_refresh_token) << "an empty refresh token is not sealed";
}

TEST_F(AccountCredentialsTest, SealsOpenOnlyForTheirOwnAccountAndScheme) {
  ASSERT_TRUE(store_signed_in_account(state(), signed_in(kUuidA, "Alpha", "a-token", "a-refresh")).ok());
  ASSERT_TRUE(store_signed_in_account(state(), signed_in(kUuidB, "Bravo", "b-token", "b-refresh")).ok());
  Json stored = doc();
  ASSERT_TRUE(unseal_entry(store(), stored, stored["accounts"][1]));
  // A blob copied to another account's entry does not open.
  stored["accounts"][1]["protectedCredentials"] = stored["accounts"][0]["protectedCredentials"];
  auto sealed = base64_decode(stored["accounts"][1]["protectedCredentials"].get<std::string>());
  auto copied = unseal_account_tokens(store(), std::string("dpapi-v1"), kUuidB, *sealed);
  EXPECT_EQ(copied.error(),
            (BackendError{"Could not protect the account credentials in the system credential store.", 500}));
  // The scheme must be named to unseal.
  EXPECT_FALSE(unseal_account_tokens(store(), std::nullopt, kUuidA, *sealed).ok());
  EXPECT_FALSE(unseal_account_tokens(store(), std::string("other"), kUuidA, *sealed).ok());

  // A document of another scheme is read, but nothing new is sealed into it.
  stored = doc();
  stored["credentialStore"] = "other";
  write_doc(stored);
  const std::string before = doc_text();
  EXPECT_EQ(status(request("GET", "/accounts")), 200);
  auto refused = store_signed_in_account(state(), signed_in(kUuidC, "Charlie", "c-token", ""));
  EXPECT_EQ(refused.error().message, "Could not protect the account credentials in the system credential store.");
  EXPECT_EQ(doc_text(), before);

  // A failing secret store refuses the sign-in the same way.
  stored["credentialStore"] = "dpapi-v1";
  write_doc(stored);
  secrets_->set_failing(true);
  EXPECT_EQ(store_signed_in_account(state(), signed_in(kUuidC, "Charlie", "c-token", "")).error().status, 500);
  EXPECT_EQ(doc()["accounts"].size(), 2u);
}

TEST_F(AccountCredentialsTest, LegacyLabelOpensOlderSealsAndTheWriteBackUsesTheCurrentOne) {
  store().settings.legacy_sealing_label = "Earlier game account credentials 00";
  auto legacy = protect_credentials(*secrets_, R"({"minecraftAccessToken":"old","microsoftRefreshToken":"r"})",
                                    store().settings.legacy_sealing_label, kUuidA, SealDirection::Seal);
  ASSERT_TRUE(legacy.ok());
  Json doc{{"accounts",
            Json::array({{{"uuid", kUuidA},
                          {"username", "Alpha"},
                          {"protectedCredentials", base64_encode(legacy->view())},
                          {"refreshToken", "plain-from-long-ago"},
                          {"accessToken", "plain-too"}}})},
           {"credentialStore", "dpapi-v1"}};
  write_doc(doc);
  auto payload = unseal_entry(store(), doc, doc["accounts"][0]);
  ASSERT_TRUE(payload);
  EXPECT_EQ(payload->minecraft_access_token.view(), "old");

  auto record = read_active_account_locked(state());
  ASSERT_TRUE(record.ok());
  auto fresh = store_refreshed_account(state(), *record, signed_in(kUuidA, "Alpha", "new", "r2"));
  ASSERT_TRUE(fresh.ok()) << fresh.error().message;
  Json written = this->doc();
  const Json& entry = written["accounts"][0];
  EXPECT_FALSE(entry.contains("refreshToken"));
  EXPECT_FALSE(entry.contains("accessToken"));
  // Only the current label opens the new seal.
  store().settings.legacy_sealing_label.clear();
  payload = unseal_entry(store(), written, entry);
  ASSERT_TRUE(payload);
  EXPECT_EQ(payload->minecraft_access_token.view(), "new");
  // The write-back keeps the launch's records valid.
  EXPECT_TRUE(active_account_route(state(), *record).ok());
  EXPECT_TRUE(active_account_route(state(), *fresh).ok());
  EXPECT_TRUE(json_values_equal(fresh->entry, entry));
  // The launch's final check accepts the record the write-back gave.
  LaunchFinalCheck last;
  last.account = *fresh;
  EXPECT_TRUE(switch_active_account_locked(state(), last).ok());
}

TEST_F(AccountCredentialsTest, RefreshedWriteBackIsRefusedWhenTheAccountChanged) {
  ASSERT_TRUE(store_signed_in_account(state(), signed_in(kUuidA, "Alpha", "a-token", "a-refresh")).ok());
  auto record = read_active_account_locked(state());
  ASSERT_TRUE(record.ok());
  // Another account signs in while the launch refreshes.
  ASSERT_TRUE(store_signed_in_account(state(), signed_in(kUuidB, "Bravo", "b-token", "")).ok());
  const std::string after_sign_in = doc_text();
  auto refused = store_refreshed_account(state(), *record, signed_in(kUuidA, "Alpha", "a-new", "a-refresh"));
  EXPECT_EQ(refused.error(), (BackendError{"The selected account changed. Start Minecraft again.", 409}));
  EXPECT_EQ(doc_text(), after_sign_in);

  // The same account signing in again (same tokens even) also ends the record.
  record = read_active_account_locked(state());
  ASSERT_TRUE(store_signed_in_account(state(), signed_in(kUuidB, "Bravo", "b-token", "")).ok());
  EXPECT_EQ(store_refreshed_account(state(), *record, signed_in(kUuidB, "Bravo", "b-new", "")).error().status, 409);
  // A refreshed session of another player is no write-back of this account.
  record = read_active_account_locked(state());
  EXPECT_EQ(store_refreshed_account(state(), *record, signed_in(kUuidA, "Alpha", "x", "")).error().status, 409);
  EXPECT_EQ(doc()["activeUuid"], kKeyB);
}

TEST(AccountPayload, ReadsTheTwoTokensStrictly) {
  struct Case {
    const char* text;
    bool ok;
    const char* access;
    const char* refresh;  // nullptr: none
  };
  const Case cases[] = {
      {R"({"minecraftAccessToken":"a","microsoftRefreshToken":"r"})", true, "a", "r"},
      {R"( {"minecraftAccessToken":"a"} )", true, "a", nullptr},
      {R"({"minecraftAccessToken":"a","microsoftRefreshToken":null,"other":{"x":[1,2.5e3,true]}})", true, "a", nullptr},
      {R"({"minecraftAccessToken":"a\"\\\u00e9\ud83d\ude00"})", true, "a\"\\\xc3\xa9\xf0\x9f\x98\x80", nullptr},
      {R"(["a","r"])", true, "a", "r"},
      {R"(["a",null])", true, "a", nullptr},
      {R"({"microsoftRefreshToken":"r"})", false, "", nullptr},
      {R"(["a"])", false, "", nullptr},
      {R"(["a","r","x"])", false, "", nullptr},
      {R"({"minecraftAccessToken":"a","minecraftAccessToken":"b"})", false, "", nullptr},
      {R"({"minecraftAccessToken":"a","microsoftRefreshToken":null,"microsoftRefreshToken":"r"})", false, "", nullptr},
      {R"({"minecraftAccessToken":5})", false, "", nullptr},
      {R"({"minecraftAccessToken":null})", false, "", nullptr},
      {R"({"minecraftAccessToken":"a"} x)", false, "", nullptr},
      {R"({"minecraftAccessToken":"a\ud800"})", false, "", nullptr},
      {"{\"minecraftAccessToken\":\"a\tb\"}", false, "", nullptr},
      {R"({"minecraftAccessToken":"a",})", false, "", nullptr},
      {R"("a")", false, "", nullptr},
  };
  for (const auto& c : cases) {
    auto p = read_payload(c.text);
    ASSERT_EQ(p.has_value(), c.ok) << c.text;
    if (!p) continue;
    EXPECT_EQ(p->minecraft_access_token.view(), c.access) << c.text;
    EXPECT_EQ(p->microsoft_refresh_token.has_value(), c.refresh != nullptr) << c.text;
    if (c.refresh && p->microsoft_refresh_token) {
      EXPECT_EQ(p->microsoft_refresh_token->view(), c.refresh) << c.text;
    }
  }
  // What the store writes reads back, escapes included.
  auto written = write_credentials_payload("to\"k\\en\n\x01", "refresh");
  auto back = read_payload(written.view());
  ASSERT_TRUE(back);
  EXPECT_EQ(back->minecraft_access_token.view(), "to\"k\\en\n\x01");
  EXPECT_EQ(back->microsoft_refresh_token->view(), "refresh");
}

TEST(AccountClientRegistration, OnlyTheExactCurrentIdentifierSelectsTheCurrentClient) {
  AccountStoreSettings s;
  s.microsoft_client_id = "5d0c3b2e-8f4a-4c71-9e26-1a7b3f9d8c40";
  std::string upper = s.microsoft_client_id;
  for (char& c : upper) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
  EXPECT_EQ(select_microsoft_app(s, Json{{"microsoftApp", s.microsoft_client_id}}), s.microsoft_client_id);
  for (const Json& entry : {Json{{"microsoftApp", upper}}, Json::object(), Json{{"microsoftApp", 7}},
                            Json{{"microsoftApp", s.legacy_microsoft_client_id}}})
    EXPECT_EQ(select_microsoft_app(s, entry), s.legacy_microsoft_client_id) << entry;
}

TEST_F(AccountCredentialsTest, FinalLaunchCheckRunsTheCommandOnlyForAnUnchangedAccountAndProfile) {
  ASSERT_TRUE(store_signed_in_account(state(), signed_in(kUuidA, "Alpha", "a-token", "")).ok());
  int written = 0;
  int dropped = 0;
  auto launch = [&]() {
    LaunchFinalCheck l;
    l.account = *read_active_account_locked(state());
    l.cancelled = std::make_shared<std::atomic<bool>>(false);
    l.inspect_profile = [] { return Result<std::string>(std::string("fingerprint-1")); };
    l.write_launch_command = [&] {
      ++written;
      return Status{};
    };
    l.drop_prepared_launch = [&] { ++dropped; };
    return l;
  };
  auto ok = launch();
  ok.accepted_fingerprint = "fingerprint-1";
  EXPECT_TRUE(switch_active_account_locked(state(), ok).ok());
  EXPECT_EQ(written, 1);

  auto cancelled = launch();
  cancelled.cancelled->store(true);
  EXPECT_EQ(switch_active_account_locked(state(), cancelled).error(), (BackendError{"Game launch cancelled.", 409}));

  auto changed_profile = launch();
  changed_profile.accepted_fingerprint = "fingerprint-0";
  EXPECT_EQ(switch_active_account_locked(state(), changed_profile).error().message,
            "This profile changed after it was checked. Check it again.");

  auto switched = launch();
  ASSERT_TRUE(store_signed_in_account(state(), signed_in(kUuidB, "Bravo", "b-token", "")).ok());
  EXPECT_EQ(switch_active_account_locked(state(), switched).error().message, kAccountChanged);
  EXPECT_EQ(written, 1);
  EXPECT_EQ(dropped, 3);
}

}  // namespace
}  // namespace tarvik::testing
