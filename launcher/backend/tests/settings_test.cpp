// The settings documents through the request interface, and the saved-document rules under them.
#include <gtest/gtest.h>
#include <sys/file.h>
#include <sys/wait.h>
#include <unistd.h>

#include <fcntl.h>

#include "backend_fixture.h"
#include "tarvik/backend/documents.h"
#include "tarvik/backend/hardware/graphics_detection.h"
#include "tarvik/backend/settings.h"
#include "tarvik/clock.h"

namespace tarvik::testing {
namespace {

namespace fs = std::filesystem;

class SettingsTest : public BackendFixture {};

TEST_F(SettingsTest, FreshFolderGivesDefaultsAndWritesNothing) {
  fs::remove_all(home() / "config");
  Json reply = request("GET", "/settings");
  ASSERT_EQ(status(reply), 200);
  EXPECT_EQ(reply["data"].size(), 40u);
  EXPECT_EQ(reply["data"], graphics_defaults(default_launcher_settings()));
  EXPECT_TRUE(fs::exists(home() / "config" / "launcher-settings.json.lock"));
  EXPECT_FALSE(fs::exists(home() / "config" / "launcher-settings.json"));
}

TEST_F(SettingsTest, PutStoresOnlyNamedKeysAndRoundTrips) {
  ASSERT_EQ(status(request("PUT", "/settings", R"({"gc":"ZGC","ui":{"theme":"dark","lang":"en"}})")), 200);
  ASSERT_EQ(status(request("PUT", "/settings", R"({"guardSeconds":2.5,"ui":{"theme":"light"}})")), 200);
  Json stored = *parse_json(read_file(home() / "config" / "launcher-settings.json"));
  EXPECT_EQ(stored, (Json{{"gc", "ZGC"}, {"guardSeconds", 2.5}, {"ui", {{"lang", "en"}, {"theme", "light"}}}}));
  Json reply = request("GET", "/settings");
  EXPECT_EQ(reply["data"]["gc"], "ZGC");
  EXPECT_EQ(reply["data"]["ui"], (Json{{"lang", "en"}, {"theme", "light"}}));
  EXPECT_EQ(reply["data"]["memoryMode"], "AUTO");
  // Written pretty, keys sorted, no trailing line break.
  std::string text = read_file(home() / "config" / "launcher-settings.json");
  EXPECT_EQ(text.rfind("{\n  \"gc\": \"ZGC\",", 0), 0u);
  EXPECT_NE(text.back(), '\n');
}

TEST_F(SettingsTest, InvalidValuesAreRefusedAndChangeNothing) {
  ASSERT_EQ(status(request("PUT", "/settings", R"({"gc":"G1"})")), 200);
  const std::string before = read_file(home() / "config" / "launcher-settings.json");
  std::string long_name(129, 'n'), long_value(4097, 'v');
  std::string many = "{";
  for (int i = 0; i < 257; ++i) many += (i ? ",\"k" : "\"k") + std::to_string(i) + "\":\"v\"";
  many += "}";
  const std::vector<std::string> bad = {
      R"({"gc":"zgc"})",         R"({"fixedMemoryMb":0})",   R"({"fixedMemoryMb":4096.0})",
      R"({"gameWidth":32769})",  R"({"unknownKey":true})",   R"({"guardSeconds":-1})",
      R"({"memoryGuard":"yes"})", R"({"handledCrashes":[1]})", R"({"ui":[]})",
      R"({"ui":{"":"x"}})",      R"({"ui":{"a":1}})",        "{\"ui\":{\"" + long_name + "\":\"x\"}}",
      "{\"ui\":{\"a\":\"" + long_value + "\"}}", "{\"ui\":" + many + "}", R"({"gc":"ZGC","gameWidth":-1})",
  };
  for (const auto& body : bad) {
    Json reply = request("PUT", "/settings", body);
    EXPECT_EQ(status(reply), 400) << body.substr(0, 60);
    EXPECT_EQ(error(reply), "Invalid settings or account identifier.") << body.substr(0, 60);
  }
  EXPECT_EQ(read_file(home() / "config" / "launcher-settings.json"), before);
  for (const auto& body : {R"({"guardSeconds":0})", R"({"gameWidth":32768})", R"({"newsSeenAt":-5})"})
    EXPECT_EQ(status(request("PUT", "/settings", body)), 200) << body;
}

TEST_F(SettingsTest, InterfaceDocumentTakesOnlyItsThreeSwitches) {
  EXPECT_EQ(request("GET", "/interface")["data"], (Json{{"sounds", true}, {"titleMusic", true}, {"guides", true}}));
  EXPECT_EQ(status(request("PUT", "/interface", R"({"guides":false})")), 200);
  EXPECT_EQ(request("GET", "/interface")["data"]["guides"], false);
  EXPECT_EQ(status(request("PUT", "/interface", R"({"guides":1})")), 400);
  EXPECT_EQ(status(request("PUT", "/interface", R"({"gc":"G1"})")), 400);
}

TEST_F(SettingsTest, DamagedDocumentsAreSetAsideAndListedOnce) {
  const std::vector<std::string> damaged = {std::string(4194305, ' '), "[1,2]", "{\"gc\": \"G1\"", "\xEF\xBB\xBF{}"};
  for (const auto& content : damaged) {
    for (const auto& e : fs::directory_iterator(home() / "config"))
      if (e.path().filename().string().find(".damaged-") != std::string::npos) fs::remove(e.path());
    write_file(home() / "config" / "launcher-settings.json", content);
    Json reply = request("GET", "/settings");
    ASSERT_EQ(status(reply), 200);
    EXPECT_EQ(reply["data"], graphics_defaults(default_launcher_settings()));
    EXPECT_FALSE(fs::exists(home() / "config" / "launcher-settings.json"));
    int aside = 0;
    for (const auto& e : fs::directory_iterator(home() / "config"))
      if (e.path().filename().string().rfind("launcher-settings.json.damaged-", 0) == 0) ++aside;
    EXPECT_EQ(aside, 1);
    EXPECT_EQ(request("GET", "/recovered")["data"], (Json{{"files", {"config/launcher-settings.json"}}}));
    EXPECT_EQ(request("GET", "/recovered")["data"], (Json{{"files", Json::array()}}));
  }
  // Exactly 4 MiB of valid JSON is accepted.
  std::string exact = "{}" + std::string(4194304 - 2, ' ');
  write_file(home() / "config" / "launcher-settings.json", exact);
  EXPECT_EQ(status(request("GET", "/settings")), 200);
  EXPECT_TRUE(fs::exists(home() / "config" / "launcher-settings.json"));
}

TEST_F(SettingsTest, StoredValueBreakingItsRuleIsRepairedByPut) {
  write_file(home() / "config" / "launcher-settings.json", R"({"fixedMemoryMb":"4096"})");
  Json reply = request("GET", "/settings");
  EXPECT_EQ(status(reply), 500);
  EXPECT_EQ(error(reply), "The saved document could not be read.");
  EXPECT_EQ(status(request("PUT", "/settings", R"({"fixedMemoryMb":8192})")), 200);
  EXPECT_EQ(request("GET", "/settings")["data"]["fixedMemoryMb"], 8192);
}

TEST_F(SettingsTest, LinkedOrFolderDocumentIsRefused) {
  write_file(dir_ / "elsewhere.json", R"({"gc":"G1"})");
  fs::create_symlink(dir_ / "elsewhere.json", home() / "config" / "launcher-settings.json");
  EXPECT_EQ(error(request("GET", "/settings")), "The saved document could not be read.");
  EXPECT_EQ(status(request("PUT", "/settings", R"({"gc":"ZGC"})")), 500);
  EXPECT_EQ(read_file(dir_ / "elsewhere.json"), R"({"gc":"G1"})");
  fs::remove(home() / "config" / "launcher-settings.json");
  fs::create_directory(home() / "config" / "launcher-settings.json");
  EXPECT_EQ(status(request("GET", "/settings")), 500);
  EXPECT_TRUE(request("GET", "/recovered")["data"]["files"].empty());
  // A config folder that is a link is refused for every document.
  fs::rename(home() / "config", dir_ / "real-config");
  fs::create_directory_symlink(dir_ / "real-config", home() / "config");
  EXPECT_EQ(status(request("GET", "/interface")), 500);
}

TEST_F(SettingsTest, LockHeldByAnotherProcessGivesBusyAfterTheBudget) {
  fs::path lock = home() / "config" / "launcher-settings.json.lock";
  int ready[2];
  ASSERT_EQ(::pipe(ready), 0);
  pid_t child = ::fork();
  if (child == 0) {
    int fd = ::open(lock.c_str(), O_RDWR | O_CREAT, 0644);
    ::flock(fd, LOCK_EX);
    char c = 'x';
    (void)!::write(ready[1], &c, 1);
    ::pause();
    ::_exit(0);
  }
  char c;
  ASSERT_EQ(::read(ready[0], &c, 1), 1);
  FakeClock clock;
  std::optional<ScopedDefaultClock> use_clock(std::in_place, clock);
  auto start = clock.monotonic_now();
  Json reply = request("GET", "/settings");
  auto waited = clock.monotonic_now() - start;
  use_clock.reset();
  ::kill(child, SIGKILL);
  ::waitpid(child, nullptr, 0);
  ::close(ready[0]);
  ::close(ready[1]);
  EXPECT_EQ(status(reply), 503);
  EXPECT_EQ(error(reply), "The saved document is busy.");
  EXPECT_GE(waited, std::chrono::milliseconds(800));
  EXPECT_LT(waited, std::chrono::milliseconds(830));
  // Once the other process is gone the document is served again.
  EXPECT_EQ(status(request("GET", "/settings")), 200);
}

TEST_F(SettingsTest, SavedDocumentsFollowTheirShapeAndSizeRules) {
  // servers.json is an array; any other document an object.
  Json seen;
  auto capture = [&](DocumentView& v) -> Status {
    seen = v.doc;
    return {};
  };
  ASSERT_TRUE(read_saved_document(home(), "servers.json", capture).ok());
  EXPECT_EQ(seen, Json::array());
  write_file(home() / "config" / "servers.json", "{}");
  ASSERT_TRUE(read_saved_document(home(), "servers.json", capture).ok());
  EXPECT_EQ(seen, Json::array());
  EXPECT_EQ(take_damaged_documents(), std::vector<std::string>{"config/servers.json"});

  // The account document refuses damage instead of setting it aside.
  write_file(home() / "config" / "account.json", "not json");
  bool told = false;
  DocumentOptions refuse{DamagePolicy::Refuse, nullptr, [&] { told = true; }};
  EXPECT_EQ(read_saved_document(home(), "account.json", capture, refuse).error().status, 500);
  EXPECT_TRUE(told);
  EXPECT_EQ(read_file(home() / "config" / "account.json"), "not json");

  // A change to exactly 4 MiB is written and read back; one byte more is refused and
  // the old file stays.
  const std::size_t overhead = to_pretty(Json{{"a", 1}, {"blob", ""}}).size();
  for (std::size_t total : {std::size_t{4'194'304}, std::size_t{4'194'305}}) {
    SCOPED_TRACE(total);
    write_file(home() / "config" / "big.json", R"({"a":1})");
    auto grow = [&](DocumentView& v) -> Status {
      v.doc["blob"] = std::string(total - overhead, 'x');
      return {};
    };
    auto r = update_saved_document(home(), "big.json", grow);
    if (total == 4'194'304) {
      ASSERT_TRUE(r.ok()) << r.error().message;
      EXPECT_EQ(fs::file_size(home() / "config" / "big.json"), total);
      Json stored;
      ASSERT_TRUE(read_saved_document(home(), "big.json", [&](DocumentView& v) -> Status {
                    stored = v.doc;
                    return {};
                  }).ok());
      EXPECT_EQ(stored["blob"].get_ref<const std::string&>().size(), total - overhead);
    } else {
      EXPECT_EQ(r.error(), (BackendError{"Invalid settings or account identifier.", 400}));
      EXPECT_EQ(read_file(home() / "config" / "big.json"), R"({"a":1})");
    }
  }
  for (const auto& e : fs::directory_iterator(home() / "config"))
    EXPECT_NE(e.path().filename().string().rfind(".tmp", 0), 0u) << "temporary file left behind";
}

}  // namespace
}  // namespace tarvik::testing
