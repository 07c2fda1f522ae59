// The bridge: replies without a back end, a request made while the back end starts, the
// translation of reply texts, and the no-wait handle functions.
#include <gtest/gtest.h>

#include <thread>

#include "bridge/bridge.h"
#include "fake_bridge.h"
#include "i18n/translation.h"
#include "jobs/executor.h"
#include "jobs_test_support.h"
#include "tarvik/testing/temp_dir.h"

namespace tarvik::app::test {
namespace {

// German with a small table of its own; English and the built-in table again afterwards.
class BridgeReplyTexts : public ::testing::Test {
 protected:
  void SetUp() override {
    german_ = *parse_language_code("de");
    saved_ = std::string(translation_document(german_));
    replace_translation_document(german_, R"({"Profile not found.": "Profil nicht gefunden.",
      "Same text.": "Same text.",
      "The launcher's game service did not start.": "Der Spieldienst ist nicht gestartet.",
      "Installed.": "Installiert."})");
    set_current_language(german_);
  }
  void TearDown() override {
    set_current_language(kEnglish);
    replace_translation_document(german_, saved_);
  }
  std::size_t german_ = 0;
  std::string saved_;
};

Json with_data(Json data) { return Json{{"status", 404}, {"data", std::move(data)}}; }

TEST_F(BridgeReplyTexts, ReplyTextsAreTranslatedAndKeepTheirEnglishOnlyWhenChanged) {
  struct Case {
    const char* name;
    Json reply;
    Json expected;
  };
  const std::vector<Case> cases = {
      {"entry", with_data({{"error", "Profile not found."}}),
       with_data({{"error", "Profil nicht gefunden."}, {"errorEnglish", "Profile not found."}})},
      {"context without entry", with_data({{"error", "@ctx:text: more"}}),
       with_data({{"error", "text: more"}, {"errorEnglish", "@ctx:text: more"}})},
      {"at sign without colon", with_data({{"error", "@ctx"}}), with_data({{"error", "@ctx"}})},
      {"no entry", with_data({{"error", "Nothing like it."}}), with_data({{"error", "Nothing like it."}})},
      {"identical translation", with_data({{"note", "Same text."}}), with_data({{"note", "Same text."}})},
      {"message of a success", Json{{"status", 200}, {"data", {{"message", "Installed."}, {"id", "Profile not found."}}}},
       Json{{"status", 200},
            {"data", {{"message", "Installiert."}, {"messageEnglish", "Installed."}, {"id", "Profile not found."}}}}},
      {"error not a text", with_data({{"error", 5}}), with_data({{"error", 5}})},
      {"array data", Json{{"status", 200}, {"data", Json::array({"Profile not found."})}},
       Json{{"status", 200}, {"data", Json::array({"Profile not found."})}}},
      {"number data", Json{{"status", 200}, {"data", 3}}, Json{{"status", 200}, {"data", 3}}},
      {"not an object", Json::array({1}), Json::array({1})},
  };
  for (const auto& c : cases) EXPECT_EQ(translate_reply_texts(c.reply), c.expected) << c.name;
}

TEST_F(BridgeReplyTexts, WithoutBackendBothFormsAnswerStatusZeroInTheirOwnWordsWithoutEnglish) {
  LocalBackendCell cell;
  cell.settle(BackendSlotValue{});
  BackendBridge bridge(cell);

  Json called = bridge.call("GET", "/running", std::nullopt);
  EXPECT_EQ(called, (Json{{"status", 0}, {"data", {{"error", "Der Spieldienst ist nicht gestartet."}}}}));

  set_current_language(kEnglish);
  Json requested = bridge.request("GET", "/running", std::nullopt);
  EXPECT_EQ(requested["status"], 0);
  EXPECT_EQ(requested["data"], (Json{{"error", std::string(kServiceDidNotStartRestart)}}));
  EXPECT_EQ(requested["error"], std::string(kServiceDidNotStartRestart));
  EXPECT_FALSE(bridge.home_folder().has_value());
}

// A bridge whose request fails outright.
class ThrowingBridge final : public Bridge {
 public:
  std::optional<std::filesystem::path> home_folder() const override { return std::nullopt; }
  void release_instance(const std::filesystem::path&) override {}

 protected:
  Json exchange(std::string_view, std::string_view, const std::optional<Json>&, std::string_view) override {
    throw std::runtime_error("boom");
  }
};

TEST(Bridge, ARequestThatFailsAnswersSomethingWentWrongWhileTheBlockingCallFails) {
  ThrowingBridge bridge;
  Json reply = bridge.request("GET", "/running", std::nullopt);
  EXPECT_EQ(reply, (Json{{"status", 0}, {"data", {{"error", std::string(kSomethingWentWrong)}}},
                         {"error", std::string(kSomethingWentWrong)}}));
  EXPECT_THROW(bridge.call("GET", "/running", std::nullopt), std::runtime_error);
}

struct StartedBackend {
  testing::TempDir dir;
  BackendHandle handle = start_backend_at(dir.path() / "home").value();
};

TEST(Bridge, ARequestMadeWhileTheBackendStartsGetsTheRealReplyAndTheRunnerKeepsDraining) {
  StartedBackend backend;
  LocalBackendCell cell;
  BackendBridge bridge(cell);
  FakeClock clock;
  WakingHost host;
  JobTable jobs;
  AppExecutor executor(clock, host, bridge, jobs);

  executor.spawn(AppTask::request("GET", "/running", std::nullopt, AppMsg::RunningLoaded));
  executor.spawn(AppTask::delayed(std::chrono::milliseconds(0), Message(AppMsg::Ignore)));
  std::thread starter([&] {
    std::this_thread::sleep_for(std::chrono::milliseconds(100));
    cell.settle(BackendSlotValue{backend.handle});
  });
  std::vector<Message> seen;
  auto running = drain_until(executor, host, AppMsg::RunningLoaded, seen);
  starter.join();
  ASSERT_TRUE(running.has_value());
  // The other task was delivered on the way, before the back end was there.
  ASSERT_FALSE(seen.empty());
  EXPECT_TRUE(seen.front().is(AppMsg::Ignore));
  const Json* reply = running->get<Json>();
  ASSERT_NE(reply, nullptr);
  EXPECT_EQ((*reply)["status"], 200);
  EXPECT_FALSE(reply->contains("error"));
}

TEST(Bridge, TheBodyCrossesAsJsonTextAndTheHandleFunctionsNeverWait) {
  StartedBackend backend;
  LocalBackendCell cell;
  BackendBridge bridge(cell);
  // Unsettled: nothing, at once.
  EXPECT_FALSE(bridge.home_folder().has_value());
  bridge.release_instance(backend.dir.path() / "home" / "instances" / "abc");
  cell.settle(BackendSlotValue{backend.handle});
  EXPECT_EQ(bridge.home_folder(), backend.dir.path() / "home");

  Json refused = bridge.call("PUT", "/settings", Json::array({1}));
  EXPECT_EQ(refused["status"], 400);
  EXPECT_EQ(refused["data"]["error"], "Expected a JSON object");
  Json missing = bridge.call("GET", "/no-such-route", std::nullopt);
  EXPECT_EQ(missing["status"], 404);
}

TEST(Bridge, TheReleasePathTakesTheFoldersLastNameEncodedOrNothing) {
  const std::vector<std::pair<std::filesystem::path, std::optional<std::string>>> cases = {
      {"/home/i/instances/abc-1", "/instances/abc-1/release"},
      {"/home/i/instances/abc-1/", "/instances/abc-1/release"},
      {"/home/i/instances/a?b=c", "/instances/a%3Fb%3Dc/release"},
      {"/home/i/instances/\xff\xfe", std::nullopt},
      {"/", std::nullopt},
      {"", std::nullopt},
      {"/home/i/instances/..", std::nullopt},
  };
  for (const auto& [folder, expected] : cases) EXPECT_EQ(release_request_path(folder), expected) << folder;
}

TEST(FakeBridgeForTests, ScriptsRecordsAndAnswersAsTheBridgeDoes) {
  FakeBridge bridge;
  bridge.reply("GET", "/running", 200, Json{{"running", Json::array()}});
  EXPECT_EQ(bridge.request("GET", "/running", std::nullopt)["data"], (Json{{"running", Json::array()}}));
  EXPECT_EQ(bridge.request("POST", "/x", Json{{"a", 1}})["status"], 404);
  ASSERT_EQ(bridge.requests().size(), 2u);
  EXPECT_EQ(bridge.requests()[1].body, (Json{{"a", 1}}));
  bridge.set_absent();
  EXPECT_EQ(bridge.call("GET", "/running", std::nullopt)["data"]["error"], std::string(kServiceDidNotStart));
  EXPECT_EQ(bridge.requests().size(), 2u);
}

}  // namespace
}  // namespace tarvik::app::test
