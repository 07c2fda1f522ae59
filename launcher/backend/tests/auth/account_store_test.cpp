#include "account_fixture.h"
#include "tarvik/clock.h"
#include "tarvik/testing/lock_in_other_process.h"

namespace tarvik::testing {
namespace {

namespace fs = std::filesystem;

using AccountStoreTest = AccountFixture;

const std::string kMicrosoftA = std::string("MICROSOFT:") + kUuidA;
const std::string kOfflineB = std::string("OFFLINE:") + kUuidB;
const std::string kOfflineC = std::string("OFFLINE:") + kUuidC;

Json microsoft_entry(const char* uuid, const char* name) {
  return {{"accountType", "MICROSOFT"}, {"uuid", uuid}, {"username", name}, {"protectedCredentials", "AAAA"}};
}

Json three_accounts() {
  return {{"accounts", Json::array({microsoft_entry(kUuidA, "Alpha"), offline_entry(kUuidB, "Bravo"),
                                    offline_entry(kUuidC, "Charlie")})},
          {"activeUuid", kOfflineB},
          {"credentialStore", "dpapi-v1"}};
}

TEST_F(AccountStoreTest, MissingDocumentListsNothingAndDeleteAllWritesAnEmptyStore) {
  fs::remove_all(home() / "config");
  Json reply = request("GET", "/accounts");
  EXPECT_EQ(reply["status"], 200);
  EXPECT_EQ(reply["data"], (Json{{"accounts", Json::array()},
                                 {"active", nullptr},
                                 {"microsoftConfigured", true},
                                 {"offlineRule", "Use 3–16 letters, numbers or underscores for your Minecraft username."}}));
  EXPECT_TRUE(fs::is_regular_file(home() / "config" / "account.json.lock"));
  EXPECT_FALSE(fs::exists(account_path()));
  // The active read has nobody to give.
  EXPECT_EQ(read_active_account_locked(state()).error(), (BackendError{"Choose an account before starting Minecraft.", 401}));

  EXPECT_EQ(status(request("DELETE", "/accounts")), 200);
  EXPECT_EQ(doc(), (Json{{"accounts", Json::array()}, {"activeUuid", nullptr}}));
}

TEST_F(AccountStoreTest, LockHeldByAnotherProcessIsBusyAfterTheBudget) {
  Json reply;
  FakeClock clock;
  auto start = clock.monotonic_now();
  {
    LockInOtherProcess other(home() / "config" / "account.json.lock");
    ASSERT_TRUE(other.held());
    ScopedDefaultClock use(clock);
    reply = request("DELETE", "/accounts");
  }
  auto waited = clock.monotonic_now() - start;
  EXPECT_EQ(status(reply), 503);
  EXPECT_EQ(error(reply), "The saved document is busy.");
  EXPECT_GE(waited, std::chrono::milliseconds(800));
  EXPECT_LT(waited, std::chrono::milliseconds(830));
  EXPECT_FALSE(fs::exists(account_path()));
  // Once the other process is gone the route works again.
  EXPECT_EQ(status(request("DELETE", "/accounts")), 200);
}

TEST_F(AccountStoreTest, UnreadableDocumentsAreRefusedByEveryRouteAndLeftAlone) {
  const std::vector<std::pair<std::string, std::string>> routes = {
      {"GET", "/accounts"}, {"DELETE", "/accounts"}, {"POST", "/accounts/active"}, {"DELETE", "/accounts/" + kOfflineB}};
  auto expect_refused = [&](const std::string& what) {
    for (const auto& [method, path] : routes) {
      std::optional<std::string> body;
      if (method == "POST") body = R"({"uuid":")" + kOfflineB + R"("})";
      Json reply = request(method, path, body);
      EXPECT_EQ(status(reply), 500) << what << ": " << method << " " << path;
      EXPECT_EQ(error(reply), "The saved document could not be read.") << what;
    }
  };
  auto bad_content = [&](const std::string& what, const std::string& text) {
    write_doc(text);
    expect_refused(what);
    EXPECT_EQ(doc_text(), text) << what;
  };
  bad_content("not JSON", "{\"accounts\": [");
  bad_content("array", "[]");
  Json doc = three_accounts();
  doc["activeUuid"] = 42;
  bad_content("activeUuid 42", to_pretty(doc));
  doc = three_accounts();
  doc["accounts"][0]["accountType"] = "Microsoft";
  bad_content("mixed-case type", to_pretty(doc));
  doc = three_accounts();
  doc["accounts"][1]["username"] = "Seventeen_chars_x";
  bad_content("17-character name", to_pretty(doc));
  doc = three_accounts();
  doc["accounts"][2]["username"] = "ab";
  bad_content("2-character name", to_pretty(doc));
  doc = three_accounts();
  doc["accounts"] = Json::object();
  bad_content("accounts not a list", to_pretty(doc));
  bad_content("neither shape", R"({"something": 1})");

  // Nothing was ever set aside.
  for (const auto& e : fs::directory_iterator(home() / "config"))
    EXPECT_EQ(e.path().filename().string().find(".damaged-"), std::string::npos) << e.path();

  // A link or a folder where the document belongs stays as it is.
  fs::remove(account_path());
  write_file(dir_.path() / "elsewhere.json", to_pretty(three_accounts()));
  fs::create_symlink(dir_.path() / "elsewhere.json", account_path());
  expect_refused("link");
  EXPECT_TRUE(fs::is_symlink(account_path()));
  fs::remove(account_path());
  fs::create_directory(account_path());
  expect_refused("folder");
  EXPECT_TRUE(fs::is_directory(account_path()));
}

TEST_F(AccountStoreTest, BrokenAccountStoreLockTouchesNoFile) {
  fs::remove_all(home() / "config");
  store().memo.mark_poisoned();
  EXPECT_EQ(error(request("GET", "/accounts")), "The saved document could not be read.");
  EXPECT_EQ(status(request("DELETE", "/accounts")), 500);
  EXPECT_FALSE(fs::exists(home() / "config"));
}

TEST_F(AccountStoreTest, DocumentOfExactlyTheLimitIsReadOneByteMoreIsRefused) {
  auto padded = [](std::size_t total) {
    const std::string head = R"({"accounts":[],"pad":")";
    const std::string tail = "\"}";
    return head + std::string(total - head.size() - tail.size(), 'x') + tail;
  };
  const std::size_t limit = 4'194'304;
  write_doc(padded(limit));
  EXPECT_EQ(status(request("GET", "/accounts")), 200);
  const std::string over = padded(limit + 1);
  write_doc(over);
  EXPECT_EQ(status(request("GET", "/accounts")), 500);
  EXPECT_EQ(status(request("DELETE", "/accounts")), 500);
  EXPECT_EQ(doc_text(), over);
}

TEST_F(AccountStoreTest, OlderShapesAreReadAndRewrittenAsAList) {
  // One account at the top level, with its credential store beside it.
  Json single = offline_entry(kUuidB, "Bravo");
  single["credentialStore"] = "dpapi-v1";
  write_doc(single);
  Json listed = request("GET", "/accounts")["data"];
  EXPECT_EQ(listed["accounts"],
            (Json::array({{{"active", true}, {"name", "Bravo"}, {"type", "offline"}, {"uuid", kUuidB}}})));
  EXPECT_EQ(listed["active"], kOfflineB);
  EXPECT_EQ(doc(), single) << "a read writes nothing";

  ASSERT_EQ(status(request("POST", "/accounts/active", R"({"uuid":")" + kOfflineB + R"("})")), 200);
  Json expected_entry = offline_entry(kUuidB, "Bravo");
  EXPECT_EQ(doc(), (Json{{"accounts", Json::array({expected_entry})},
                         {"activeUuid", kOfflineB},
                         {"credentialStore", "dpapi-v1"}}));

  // An empty object is a store without accounts.
  write_doc(Json::object());
  EXPECT_EQ(request("GET", "/accounts")["data"]["accounts"], Json::array());
  EXPECT_EQ(read_active_account_locked(state()).error().status, 401);
}

TEST_F(AccountStoreTest, SelectingAndRemovingAccounts) {
  write_doc(three_accounts());
  auto select = [&](const std::string& id) {
    return request("POST", "/accounts/active", Json{{"uuid", id}}.dump());
  };
  // Any letter case and UUID form, as long as the type is named.
  Json chosen = select("microsoft:0F1E2D3C-4B5A-6978-8796-A5B4C3D2E1F0");
  ASSERT_EQ(status(chosen), 200);
  EXPECT_EQ(chosen["data"]["active"], kMicrosoftA);
  EXPECT_EQ(doc()["activeUuid"], kMicrosoftA);
  EXPECT_EQ(chosen["data"]["accounts"][0]["active"], true);
  EXPECT_EQ(chosen["data"]["accounts"][1]["active"], false);

  struct Refusal {
    std::string id;
    int status;
    std::string error;
  };
  for (const auto& r : std::vector<Refusal>{{kUuidA, 400, "Invalid settings or account identifier."},
                                            {std::string("GUEST:") + kUuidA, 400, "Invalid settings or account identifier."},
                                            {"offline:not-a-uuid", 400, "Invalid settings or account identifier."},
                                            {std::string("OFFLINE:") + kUuidA, 404, "Account not found."}}) {
    Json reply = select(r.id);
    EXPECT_EQ(status(reply), r.status) << r.id;
    EXPECT_EQ(error(reply), r.error) << r.id;
  }
  EXPECT_EQ(status(request("POST", "/accounts/active", R"({"uuid":5})")), 400);
  Json slash = request("DELETE", "/accounts/OFFLINE:" + std::string(kUuidB) + "%2F");
  EXPECT_EQ(status(slash), 400);
  EXPECT_EQ(error(slash), "Invalid account identifier");
  EXPECT_EQ(doc()["activeUuid"], kMicrosoftA) << "refusals change nothing";

  // Removing another account keeps the active one; removing the active one activates the first left.
  Json removed = request("DELETE", "/accounts/" + kOfflineC);
  ASSERT_EQ(status(removed), 200);
  EXPECT_EQ(removed["data"]["active"], kMicrosoftA);
  removed = request("DELETE", "/accounts/microsoft:" + std::string(kUuidA));
  ASSERT_EQ(status(removed), 200);
  EXPECT_EQ(removed["data"]["active"], kOfflineB);
  EXPECT_EQ(doc()["accounts"], Json::array({offline_entry(kUuidB, "Bravo")}));
  removed = request("DELETE", "/accounts/" + kOfflineB);
  ASSERT_EQ(status(removed), 200);
  EXPECT_EQ(removed["data"]["active"], nullptr);
  EXPECT_EQ(doc(), (Json{{"accounts", Json::array()}, {"activeUuid", nullptr}, {"credentialStore", "dpapi-v1"}}));
  EXPECT_EQ(status(request("DELETE", "/accounts/" + kOfflineB)), 404);
}

TEST_F(AccountStoreTest, StoredActiveKeyIsNormalisedAndOlderBareUuidsStillMatch) {
  Json doc = three_accounts();
  // A key of a removed account: the first account counts as active, but only for the list.
  doc["activeUuid"] = std::string("OFFLINE:") + "99999999999999999999999999999999";
  write_doc(doc);
  EXPECT_EQ(request("GET", "/accounts")["data"]["active"], kMicrosoftA);
  EXPECT_EQ(read_active_account_locked(state()).error(), (BackendError{"Account not found.", 404}));

  // A stored key of an unknown type is malformed.
  doc["activeUuid"] = std::string("GUEST:") + kUuidB;
  write_doc(doc);
  EXPECT_EQ(error(request("GET", "/accounts")), "Invalid settings or account identifier.");
  EXPECT_EQ(status(request("DELETE", "/accounts")), 400);

  // An older bare UUID names the one account with that UUID.
  doc["activeUuid"] = kUuidC;
  write_doc(doc);
  EXPECT_EQ(request("GET", "/accounts")["data"]["active"], kOfflineC);
  EXPECT_EQ(read_active_account_locked(state())->key, kOfflineC);

  // A bare UUID shared by an offline name and a Microsoft account is ambiguous, except for a
  // selection that names its type.
  doc["accounts"][1]["uuid"] = kUuidA;
  doc["activeUuid"] = kUuidA;
  write_doc(doc);
  Json listed = request("GET", "/accounts");
  EXPECT_EQ(status(listed), 409);
  EXPECT_EQ(error(listed), "Choose an account by type and UUID.");
  EXPECT_EQ(status(request("DELETE", "/accounts")), 409);
  Json chosen = request("POST", "/accounts/active", Json{{"uuid", "offline:" + std::string(kUuidA)}}.dump());
  ASSERT_EQ(status(chosen), 200);
  EXPECT_EQ(this->doc()["activeUuid"], "OFFLINE:" + std::string(kUuidA));
}

TEST_F(AccountStoreTest, OfflineNameIsAddedOnceAndMadeActive) {
  write_doc(three_accounts());
  const std::string key = "OFFLINE:" + std::string("cccccccccccccccccccccccccccccccc");
  for (int i = 0; i < 2; ++i) {
    auto reply = store_offline_account(state(), key, "Delta", "cccccccccccccccccccccccccccccccc");
    ASSERT_TRUE(reply.ok());
    EXPECT_EQ((*reply)["active"], key);
  }
  EXPECT_EQ(doc()["accounts"].size(), 4u);
  EXPECT_EQ(doc()["accounts"][3], offline_entry("cccccccccccccccccccccccccccccccc", "Delta"));
}

TEST_F(AccountStoreTest, RecordsReadEarlierAreConfirmedOnlyWhileTheSelectionIsUnchanged) {
  write_doc(three_accounts());
  auto record = read_active_account_locked(state());
  ASSERT_TRUE(record.ok());
  EXPECT_EQ(record->key, kOfflineB);
  // Reads in between keep it valid.
  EXPECT_EQ(status(request("GET", "/accounts")), 200);
  ASSERT_TRUE(active_account_route(state(), *record).ok());

  // Any account route write ends it, even one that leaves the same account active.
  ASSERT_EQ(status(request("POST", "/accounts/active", Json{{"uuid", kOfflineB}}.dump())), 200);
  EXPECT_EQ(active_account_route(state(), *record).error(),
            (BackendError{"The selected account changed. Start Minecraft again.", 409}));

  // So does a hand edit of the active entry.
  record = read_active_account_locked(state());
  ASSERT_TRUE(record.ok());
  Json edited = doc();
  edited["accounts"][1]["skinUrl"] = "https://textures.example/skin";
  write_doc(edited);
  EXPECT_EQ(active_account_route(state(), *record).error().status, 409);
  // Hand edits of other entries do not concern the active account.
  record = read_active_account_locked(state());
  edited["accounts"][2]["username"] = "Charles";
  write_doc(edited);
  EXPECT_TRUE(active_account_route(state(), *record).ok());

  // A damaged document invalidates every record, also once it is mended.
  std::string good = doc_text();
  write_doc(std::string("{"));
  EXPECT_EQ(active_account_route(state(), *record).error().status, 500);
  write_doc(good);
  EXPECT_EQ(active_account_route(state(), *record).error().status, 409);
}

TEST_F(AccountStoreTest, SessionProofIsClearedAfterAccountRoutesOnly) {
  write_doc(three_accounts());
  auto cache = [&] { return state().session_proof.lock()->has_value(); };
  auto seed = [&] { *state().session_proof.lock() = SessionProof{SecretBuffer("proof"), kOfflineB}; };
  seed();
  EXPECT_EQ(status(request("GET", "/accounts")), 200);
  EXPECT_TRUE(cache());
  EXPECT_EQ(status(request("POST", "/accounts/active", Json{{"uuid", kUuidB}}.dump())), 400);
  EXPECT_TRUE(cache()) << "a refused request keeps the proof";
  auto before = state().session_proof_generation.load();
  EXPECT_EQ(status(request("POST", "/accounts/active", Json{{"uuid", kMicrosoftA}}.dump())), 200);
  EXPECT_FALSE(cache());
  EXPECT_EQ(state().session_proof_generation.load(), before + 1);

  // A clear while a proof is being made does not wait; the generation still moves on.
  seed();
  {
    auto held = state().session_proof.lock();
    clear_session_proof_cache(state());
  }
  EXPECT_TRUE(cache());
  EXPECT_EQ(state().session_proof_generation.load(), before + 2);
}

}  // namespace
}  // namespace tarvik::testing
