// The request tasks beside the bridge: the import search's modes, one profile's import, the
// sign-in window's failure code and the avatar reply step.
#include <gtest/gtest.h>

#include "bridge/request_tasks.h"
#include "fake_bridge.h"
#include "tarvik/base64.h"

namespace tarvik::app::test {
namespace {

TEST(ImportScan, AutomationAndTourModesGiveAnEmptyListWithoutScanning) {
  int scans = 0;
  ImportScan scan = [&](const std::optional<std::string>& app_data, const std::optional<std::string>& user) {
    ++scans;
    return Json::array({app_data.value_or("-"), user.value_or("-")});
  };
  EXPECT_EQ(scan_for_imports(FakeEnvironment{{"TARVIK_DRIVE", "1"}}, scan), Json::array());
  EXPECT_EQ(scan_for_imports(FakeEnvironment{{"TARVIK_NATIVE_TOUR", "yes"}}, scan), Json::array());
  EXPECT_EQ(scans, 0);
  EXPECT_EQ(scan_for_imports(FakeEnvironment{{"TARVIK_DRIVE", "true"}, {"TARVIK_NATIVE_TOUR", ""}, {"APPDATA", "/a"}}, scan),
            Json::array({"/a", "-"}));
  EXPECT_EQ(scans, 1);
  EXPECT_EQ(scan_for_imports(FakeEnvironment{}, [](auto&, auto&) -> Json { throw 1; }), Json::array());

  auto task = scan_for_imports_task(FakeEnvironment{{"USERPROFILE", "/u"}}, scan, AppMsg::SetupImportScanned);
  Message m = (*task.job())();
  ASSERT_TRUE(m.is(AppMsg::SetupImportScanned));
  EXPECT_EQ(*m.get<Json>(), Json::array({"-", "/u"}));
}

struct ImportRig {
  FakeBridge bridge;
  ImportRig() {
    bridge.reply("POST", "/instances", 200, Json{{"created", "new id"}});
    bridge.reply("GET", "/instances/new%20id/path", 200, Json{{"path", "/home/p/new id"}});
  }
  ImportOutcome run(Json copy_result, std::string name = "Old") {
    QueuedImport queued{Json{{"name", std::move(name)}, {"gameDir", "/old"}}, "1.21.1", 3};
    return import_one_profile(bridge, queued, true, [copy_result](const Json&, const std::filesystem::path& folder, bool) {
      return folder == "/home/p/new id" ? copy_result : Json(nullptr);
    });
  }
};

TEST(ImportOneProfile, CopyResultsBecomeTheCountLeftBehindOrASentence) {
  struct Case {
    Json copy;
    std::variant<std::uint64_t, std::string> expected;
  };
  const std::vector<Case> cases = {
      {Json{{"ok", true}, {"files", 4}, {"left", 2}}, std::uint64_t{2}},
      {Json{{"ok", true}}, std::uint64_t{0}},
      {Json{{"ok", true}, {"left", -1}}, std::uint64_t{0}},
      {Json{{"ok", "yes"}, {"left", 1}}, std::string("The files could not be copied.")},
      {Json{{"ok", false}, {"error", "Folder not found"}}, std::string("Folder not found")},
      {Json(nullptr), std::string("The files could not be copied.")},
  };
  for (const auto& c : cases) {
    ImportRig rig;
    ImportOutcome out = rig.run(c.copy);
    EXPECT_EQ(out.position, 3u);
    EXPECT_EQ(out.result, c.expected) << c.copy.dump();
  }
}

TEST(ImportOneProfile, NamesAreCutToFortyEightCharactersAndMissingStepsStopWithTheirSentence) {
  ImportRig rig;
  std::string long_name;
  for (int i = 0; i < 60; ++i) long_name += "é";
  rig.run(Json{{"ok", true}}, long_name);
  const auto made = rig.bridge.requests().front();
  EXPECT_EQ(made.body, (Json{{"name", long_name.substr(0, 96)}, {"version", "1.21.1"}}));

  ImportRig no_path;
  no_path.bridge.reply("GET", "/instances/new%20id/path", 404, Json{{"error", "Profile not found."}});
  EXPECT_EQ(no_path.run(Json{{"ok", true}}).result,
            (std::variant<std::uint64_t, std::string>(std::string("The new profile's folder was not found."))));
  EXPECT_EQ(no_path.bridge.count("DELETE", "/instances/new%20id"), 0u);

  ImportRig refused;
  refused.bridge.reply("POST", "/instances", 400, Json{{"error", "Name is taken."}});
  EXPECT_EQ(refused.run(Json{{"ok", true}}).result, (std::variant<std::uint64_t, std::string>(std::string("Name is taken."))));
  refused.bridge.reply("POST", "/instances", 200, Json{{"created", 5}});
  EXPECT_EQ(refused.run(Json{{"ok", true}}).result,
            (std::variant<std::uint64_t, std::string>(std::string("The profile could not be made."))));
}

TEST(SignInWindow, AHelperThatFailsGivesCodeFour) {
  auto task = run_sign_in_window("https://login.example/authorize", [](const std::string&) -> SignInOutcome { throw 1; });
  Message m = (*task.job())();
  ASSERT_TRUE(m.is(AppMsg::SignInCallback));
  EXPECT_EQ(m.get<SignInOutcome>()->result, (std::variant<std::string, std::int32_t>(kSignInWindowFailed)));
}

TEST(AvatarReply, IdsDifferingInCaseAndDashesShareOnePictureAndBadRepliesStoreNothing) {
  AvatarCache cache;
  const Json reply{{"status", 200}, {"data", {{"png", base64_encode("\x89PNG fake")}}}};
  Message done = store_avatar_reply(reply, {"AB-CD-ef", "abcdEF"}, cache, Message(AppMsg::Ignore));
  EXPECT_TRUE(done.is(AppMsg::Ignore));
  {
    auto map = cache.lock();
    ASSERT_EQ(map->size(), 1u);
    EXPECT_EQ(map->begin()->first, "abcdef");
    EXPECT_EQ(*map->begin()->second.bytes, "\x89PNG fake");
  }
  for (const Json& bad : {Json{{"data", {{"png", "not base64!"}}}}, Json{{"data", {{"png", 5}}}}, Json(nullptr)}) {
    store_avatar_reply(bad, {"other"}, cache, Message(AppMsg::Ignore));
  }
  cache.mark_poisoned();
  store_avatar_reply(reply, {"poisoned"}, cache, Message(AppMsg::Ignore));
  EXPECT_EQ(cache.lock()->size(), 1u);
}

}  // namespace
}  // namespace tarvik::app::test
