#include <gtest/gtest.h>

#include "content_fixture.h"
#include <thread>

#include "tarvik/backend/launch/game_table.h"
#include "tarvik/backend/content/live_state.h"
#include "tarvik/backend/content/repair.h"

namespace tarvik::content {
namespace {

using testing::FixtureRequest;
using testing::FixtureResponse;
namespace fs = std::filesystem;

class RepairTest : public content_testing::ContentFixture {
 protected:
  void SetUp() override {
    ContentFixture::SetUp();
    id_ = make_profile();
    dir_path_ = profile_dir(id_);
    fs::create_directories(dir_path_ / "mods");
    server_.on("/v2/version_files", [this](const FixtureRequest& req) {
      Json answer = Json::object();
      const Json body = parse_json(req.body).value();
      for (const auto& h : body["hashes"])
        if (known_.count(h)) answer[h.get<std::string>()] = known_[h.get<std::string>()];
      return FixtureResponse::ok(to_compact(answer), "application/json");
    });
  }
  // Modrinth's version `vid` with one file `name` holding `bytes`.
  void offer(const std::string& vid, const std::string& name, const std::string& bytes) {
    Json record{{"id", vid},
                {"project_id", "P" + vid},
                {"files", Json::array({Json{{"filename", name},
                                            {"primary", true},
                                            {"url", serve_file(vid + "/" + name, bytes)},
                                            {"size", bytes.size()},
                                            {"hashes", {{"sha512", sha512_hex(bytes)}}}}})}};
    server_.serve("/v2/version/" + vid, to_compact(record));
    known_[sha512_hex(bytes)] = record;
  }
  void record(const Json& list) { testing::write_file(dir_path_ / "installed-mods.json", to_compact(list)); }
  Json repair() { return post("/instances/" + id_ + "/repair", Json::object()); }

  std::string id_;
  fs::path dir_path_;
  std::map<std::string, Json> known_;
};

TEST_F(RepairTest, ReplacesMissingAndDamagedFilesAndKeepsTheOldOnes) {
  offer("va", "a.jar", "fresh a");
  offer("vb", "b.jar", "fresh b");
  testing::write_file(dir_path_ / "mods" / "b.jar.disabled", "damaged b");
  testing::write_file(dir_path_ / "mods" / "ok.jar", "fresh ok");
  offer("vok", "ok.jar", "fresh ok");
  record(Json::array({Json{{"filename", "a.jar"}, {"projectId", "Pva"}, {"versionId", "va"}},
                      Json{{"filename", "b.jar"}, {"projectId", "Pvb"}, {"versionId", "vb"}},
                      Json{{"filename", "ok.jar"}, {"projectId", "Pok"}, {"versionId", "vok"}},
                      Json{{"filename", "local.jar"}}}));
  auto reply = repair();
  ASSERT_EQ(status(reply), 200) << reply.dump();
  EXPECT_EQ(reply["data"]["repaired"], Json::array({"mods/a.jar", "mods/b.jar.disabled"}));
  EXPECT_EQ(reply["data"]["left"],
            Json::array({Json{{"file", "mods/local.jar"}, {"fixable", false}, {"problem", "missing"}}}));
  fs::path kept = reply["data"]["kept"].get<std::string>();
  EXPECT_EQ(kept.parent_path(), dir_path_ / "tarvik" / "repair");
  EXPECT_EQ(testing::read_file(kept / "b.jar.disabled"), "damaged b");
  EXPECT_EQ(testing::read_file(dir_path_ / "mods" / "a.jar"), "fresh a");
  EXPECT_EQ(testing::read_file(dir_path_ / "mods" / "b.jar.disabled"), "fresh b");
  EXPECT_EQ(names_in(dir_path_ / "mods"), (std::vector<std::string>{"a.jar", "b.jar.disabled", "ok.jar"}));
  EXPECT_TRUE(handle_.state->running_games->lock()->empty());

  // A second damage of b lands beside the first backup as "b.jar.disabled (2)".
  testing::write_file(dir_path_ / "mods" / "b.jar.disabled", "damaged again");
  reply = repair();
  ASSERT_EQ(status(reply), 200);
  EXPECT_EQ(reply["data"]["repaired"], Json::array({"mods/b.jar.disabled"}));
  EXPECT_EQ(testing::read_file(kept / "b.jar.disabled (2)"), "damaged again");
}

TEST_F(RepairTest, NothingChangesWhenOneOfTwoDownloadsFails) {
  offer("va", "a.jar", "fresh a");
  offer("vb", "b.jar", "fresh b");
  server_.script("/data/vb/b.jar", {FixtureResponse::with_status(500)});
  testing::write_file(dir_path_ / "mods" / "a.jar", "damaged a");
  record(Json::array({Json{{"filename", "a.jar"}, {"projectId", "Pva"}, {"versionId", "va"}},
                      Json{{"filename", "b.jar"}, {"projectId", "Pvb"}, {"versionId", "vb"}}}));
  auto reply = repair();
  EXPECT_EQ(status(reply), 502);
  EXPECT_EQ(error(reply), kDownloadFailed);
  EXPECT_EQ(names_in(dir_path_ / "mods"), (std::vector<std::string>{"a.jar"}));
  EXPECT_EQ(testing::read_file(dir_path_ / "mods" / "a.jar"), "damaged a");
  EXPECT_FALSE(fs::exists(dir_path_ / "tarvik" / "repair"));
}

TEST_F(RepairTest, RemovedVersionStopsBeforeLaterDownloads) {
  offer("vb", "b.jar", "fresh b");
  server_.script("/v2/version/gone", {FixtureResponse::with_status(404)});
  record(Json::array({Json{{"filename", "a.jar"}, {"projectId", "P"}, {"versionId", "gone"}},
                      Json{{"filename", "b.jar"}, {"projectId", "Pvb"}, {"versionId", "vb"}}}));
  auto reply = repair();
  EXPECT_EQ(status(reply), 404);
  EXPECT_EQ(error(reply), kRepairGone);
  EXPECT_EQ(server_.count("/data/vb/b.jar"), 0);
  EXPECT_TRUE(names_in(dir_path_ / "mods").empty());
}

TEST_F(RepairTest, AFailedPlacementUndoesTheEarlierOnes) {
  offer("va", "a.jar", "fresh a");
  offer("vb", "b.jar", "fresh b");
  offer("vc", "c.jar", "fresh c");
  testing::write_file(dir_path_ / "mods" / "a.jar", "old a");
  testing::write_file(dir_path_ / "mods" / "b.jar", "old b");
  fs::create_directories(dir_path_ / "mods" / "c.jar");  // a folder stands where c belongs
  record(Json::array({Json{{"filename", "a.jar"}, {"projectId", "P"}, {"versionId", "va"}},
                      Json{{"filename", "b.jar"}, {"projectId", "P"}, {"versionId", "vb"}},
                      Json{{"filename", "c.jar"}, {"projectId", "P"}, {"versionId", "vc"}}}));
  known_.clear();  // Modrinth no longer recognises the old files, so both count as damaged
  auto reply = repair();
  EXPECT_EQ(status(reply), 409);
  EXPECT_EQ(error(reply), kRepairNotPlaced);
  EXPECT_EQ(testing::read_file(dir_path_ / "mods" / "a.jar"), "old a");
  EXPECT_EQ(testing::read_file(dir_path_ / "mods" / "b.jar"), "old b");
  EXPECT_EQ(names_in(dir_path_ / "mods"), (std::vector<std::string>{"a.jar", "b.jar", "c.jar"}));
}

TEST_F(RepairTest, NothingToRepairAndARunningGame) {
  fs::remove(dir_path_ / "mods");
  auto reply = repair();
  ASSERT_EQ(status(reply), 200);
  EXPECT_EQ(reply["data"], (Json{{"kept", nullptr}, {"left", Json::array()}, {"repaired", Json::array()}}));
  EXPECT_TRUE(fs::is_directory(dir_path_ / "mods"));

  handle_.state->running_games->lock()->emplace(id_, GameSlot::game());
  auto marked = repair_profile_mods(*handle_.state, id_);
  EXPECT_EQ(marked.error(), backend_error(409, "Minecraft is already running or starting for this profile."));
}

TEST(AfterCloseFile, ReplacementRules) {
  Json install_a{{"kind", "install"}, {"body", {{"filename", "a.jar"}}}};
  Json switch_a{{"kind", "switch"}, {"body", {{"file", "a.jar"}}}};
  Json no_body{{"kind", "install"}};
  EXPECT_FALSE(keeps_waiting_install("install", Json{{"filename", "a.jar"}}, install_a));
  EXPECT_TRUE(keeps_waiting_install("install", Json{{"filename", "b.jar"}}, install_a));
  EXPECT_TRUE(keeps_waiting_install("switch", Json{{"file", "a.jar"}}, install_a));
  EXPECT_TRUE(keeps_waiting_switch("switch", Json{{"file", "a.jar"}}, install_a));
  EXPECT_FALSE(keeps_waiting_switch("switch", Json{{"file", "a.jar"}}, switch_a));
  EXPECT_FALSE(keeps_waiting_install("install", Json::object(), no_body));
  EXPECT_EQ(read_change_message(Json{{"message", "Done"}}, "fallback"), "Done");
  EXPECT_EQ(read_change_message(Json{{"message", 3}}, "fallback"), "fallback");
}

TEST(AfterCloseFile, FreeFileNames) {
  testing::TempDir dir;
  testing::write_file(dir / "pack (2).zip.disabled", "x");
  EXPECT_EQ(find_free_file_name(dir.path(), "pack.zip"), "pack (3).zip");
  EXPECT_EQ(find_free_file_name(dir.path(), "archive.tar.gz"), "archive.tar (2).gz");
  EXPECT_EQ(find_free_file_name(dir.path(), "plain"), "plain (2)");
}

TEST_F(RepairTest, AfterCloseRoute) {
  auto empty = request("GET", "/instances/" + id_ + "/after-close");
  ASSERT_EQ(status(empty), 200);
  EXPECT_EQ(empty["data"], (Json{{"files", Json::array()}, {"waiting", 0}}));
  testing::write_file(dir_path_ / "tarvik" / "live" / "after-close.json",
                      R"([{"kind":"install","body":{"filename":"a.zip"}},{"kind":"switch","body":{"file":"b.jar"}}])");
  auto reply = request("GET", "/instances/" + id_ + "/after-close");
  EXPECT_EQ(reply["data"], (Json{{"files", {"a.zip"}}, {"waiting", 2}}));
  fs::remove_all(dir_path_ / "tarvik" / "live");
  testing::write_file(dir_path_ / "tarvik" / "live", "a file");
  EXPECT_EQ(status(request("GET", "/instances/" + id_ + "/after-close")), 500);
}

}  // namespace
}  // namespace tarvik::content

namespace tarvik::content {
namespace {

TEST_F(RepairTest, BusyMarksExcludeOtherJobsOfTheProfile) {
  auto first = claim_profile(handle_.state->running_games, id_, clock_);
  ASSERT_TRUE(first.ok());
  EXPECT_EQ(handle_.state->running_games->lock()->at(id_)->owner, std::this_thread::get_id());
  // The same thread again: refused at once.
  auto start = clock_.monotonic_now();
  EXPECT_EQ(claim_profile(handle_.state->running_games, id_, clock_).error().status, 409);
  EXPECT_EQ(clock_.monotonic_now(), start);
  // Another thread waits out the 300 s, then gives up.
  std::optional<BackendError> other;
  std::thread([&] { other = claim_profile(handle_.state->running_games, id_, clock_).error(); }).join();
  EXPECT_EQ(other->status, 409);
  EXPECT_GE(clock_.monotonic_now() - start, std::chrono::seconds(300));
  first->release();
  EXPECT_TRUE(handle_.state->running_games->lock()->empty());
  std::thread([&] { EXPECT_TRUE(claim_profile(handle_.state->running_games, id_, clock_).ok()); }).join();
  EXPECT_TRUE(handle_.state->running_games->lock()->empty());
}

TEST(TempFiles, NoClobberMoveLeavesBothFilesWhenTheTargetExists) {
  testing::TempDir dir;
  auto tmp = TempFile::create_in(dir.path()).value();
  testing::write_file(tmp.path(), "new");
  testing::write_file(dir / "target.jar", "old");
  fs::path tmp_path = tmp.path();
  EXPECT_FALSE(tmp.persist_noclobber(dir / "target.jar").ok());
  EXPECT_EQ(testing::read_file(dir / "target.jar"), "old");
  EXPECT_EQ(testing::read_file(tmp_path), "new");
  tmp.remove();
  EXPECT_FALSE(fs::exists(tmp_path));
}

}  // namespace
}  // namespace tarvik::content
