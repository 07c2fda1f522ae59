// The content jobs over a temporary profile: listing, trash moves, bin listing and restores,
// the reset and the content digests.
#include <gtest/gtest.h>
#include <fcntl.h>
#include <sys/stat.h>

#include "fake_bridge.h"
#include "files/trash.h"
#include "jobs/content_jobs.h"
#include "tarvik/clock.h"
#include "tarvik/digest.h"
#include "tarvik/testing/temp_dir.h"
#include "tarvik/testing/zip_bytes.h"

namespace tarvik::app {
namespace {

namespace fs = std::filesystem;
using tarvik::testing::names_in;
using tarvik::testing::read_file;
using tarvik::testing::write_file;
using tarvik::testing::write_zip_files;

class ContentJobs : public ::testing::Test {
 protected:
  void SetUp() override {
    clock_.set_wall(Clock::WallTime{} + std::chrono::milliseconds(1'700'000'000'000));
    profile_ = dir_.path() / "instances" / "p1";
    fs::create_directories(profile_);
  }
  void mod(const std::string& name, const std::string& mod_json) {
    write_zip_files(profile_ / "mods" / name, {{"fabric.mod.json", mod_json}});
  }
  tarvik::testing::TempDir dir_;
  FakeClock clock_;
  ScopedDefaultClock use_clock_{clock_};
  test::FakeBridge bridge_;
  fs::path profile_;
};

TEST_F(ContentJobs, ListingReadsTitlesAndSortsByKindThenTitle) {
  write_file(profile_ / "mods/sodium.jar.disabled", "not a zip");
  mod("b.jar", R"({"id":"b","name":"beta","version":"2","authors":["Ann"]})");
  mod("a1.jar", R"({"id":"a1","name":"Alpha"})");
  mod("a2.jar", R"({"id":"a2","name":"alpha","version":""})");
  write_file(profile_ / "mods/notes.txt", "n");
  write_file(profile_ / "mods/.hidden.jar", "h");
  write_file(profile_ / "resourcepacks/notes.txt", "n");
  write_file(profile_ / "resourcepacks/pack.zip.disabled.disabled", "p");
  write_file(profile_ / "shaderpacks/BSL/shaders/x", "s");
  const struct ::timespec before_1970[2] = {{-5, 0}, {-5, 0}};
  ::utimensat(AT_FDCWD, (profile_ / "resourcepacks/notes.txt").c_str(), before_1970, 0);

  Json rows = list_content_files(profile_);
  std::vector<std::string> order;
  for (const auto& r : rows) order.push_back(r["type"].get<std::string>() + ":" + r["title"].get<std::string>());
  EXPECT_EQ(order, (std::vector<std::string>{"mod:Alpha", "mod:alpha", "mod:beta", "mod:sodium", "resourcepack:notes.txt",
                                             "resourcepack:pack", "shader:BSL"}));
  EXPECT_EQ(rows[2]["version"], "2");
  EXPECT_EQ(rows[2]["author"], "Ann");
  EXPECT_EQ(rows[1]["version"], "");
  EXPECT_EQ(rows[3]["enabled"], false);
  EXPECT_EQ(rows[3]["file"], "sodium.jar.disabled");
  EXPECT_EQ(rows[4]["added"], 0);
  EXPECT_EQ(list_content_files(dir_ / "none"), Json::array());
}

TEST_F(ContentJobs, BinMoveListAndRestore) {
  mod("sodium.jar", R"({"id":"sodium","name":"Sodium"})");
  write_file(profile_ / "mods/plain.jar", "p");
  EXPECT_EQ(run_bin_move(bridge_, profile_, "mod", {"sodium.jar", "missing.jar", "../plain.jar", "plain.jar"}),
            (Json{"missing.jar", "../plain.jar"}));
  write_file(profile_ / "saves/W/datapacks/dp.zip", "d");
  EXPECT_EQ(run_bin_move(bridge_, profile_, "datapack", {"dp.zip"}), (Json{"dp.zip"}));
  EXPECT_EQ(bridge_.released(), (std::vector<fs::path>{profile_, profile_}));

  Json listed = run_bin_listing(profile_);
  ASSERT_EQ(listed.size(), 2u);
  std::set<std::string> titles{listed[0]["title"], listed[1]["title"]};
  EXPECT_EQ(titles, (std::set<std::string>{"Sodium", "plain"}));
  EXPECT_EQ(listed[0]["deletedAt"], 1'700'000'000'000);

  // Exactly seven days on, the entries stay; a millisecond later they are gone.
  clock_.advance(std::chrono::milliseconds(files::kTrashKeepMillis));
  EXPECT_EQ(run_bin_listing(profile_).size(), 2u);
  const std::string first = listed[0]["id"];
  write_file(profile_ / "mods" / listed[1]["file"].get<std::string>(), "in the way");
  EXPECT_EQ(run_bin_restore_many(profile_, {first, listed[1]["id"]}),
            (Json{{"ok", false}, {"count", 1}, {"error", "taken"}, {"file", listed[1]["file"]}}));
  EXPECT_EQ(run_bin_restore_many(profile_, {}), (Json{{"ok", true}, {"count", 0}, {"error", ""}, {"file", ""}}));
  clock_.advance(std::chrono::milliseconds(1));
  EXPECT_EQ(run_bin_listing(profile_), Json::array());
  EXPECT_TRUE(names_in(files::trash_folder(profile_)).empty());
}

TEST_F(ContentJobs, MovesAndResetReleaseTheProfileFirst) {
  write_file(profile_ / "mods/a.jar", "a");
  EXPECT_EQ(move_content_file_to_trash(bridge_, profile_, "datapack", "a.jar"), (Json{{"ok", false}}));
  EXPECT_EQ(move_content_file_to_trash(bridge_, profile_, "mod", "a.jar"), (Json{{"ok", true}}));
  EXPECT_EQ(bridge_.released().size(), 2u);

  for (const char* name : {"tarvik-client.jar", "fabric-api-0.1.jar", "osl-1.jar", "ornithe-standard-libraries-2.jar",
                           "fabric-apix.jar", "user.jar"})
    write_file(profile_ / "mods" / name, "m");
  write_file(profile_ / "resourcepacks/osl-pack.zip", "r");
  write_file(profile_ / "resourcepacks/Folder Pack/pack.mcmeta", "{}");
  write_file(profile_ / "config/keep.txt", "c");
  EXPECT_EQ(reset_profile_content(bridge_, profile_), (Json{{"ok", true}, {"moved", 4}, {"failed", 0}}));
  EXPECT_EQ(names_in(profile_ / "mods"), (std::vector<std::string>{"fabric-api-0.1.jar", "ornithe-standard-libraries-2.jar",
                                                                    "osl-1.jar", "tarvik-client.jar"}));
  EXPECT_TRUE(names_in(profile_ / "resourcepacks").empty());
  EXPECT_EQ(read_file(profile_ / "config/keep.txt"), "c");
  EXPECT_EQ(reset_profile_content(bridge_, profile_), (Json{{"ok", true}, {"moved", 0}, {"failed", 0}}));
  EXPECT_EQ(bridge_.released().size(), 4u);
}

TEST_F(ContentJobs, DigestsOfContentFiles) {
  write_file(profile_ / "mods/Mod.JAR", "mod");
  write_file(profile_ / "mods/lib.zip", "zip");
  write_file(profile_ / "mods/mod.jar.disabled", "off");
  write_file(profile_ / "mods/notes.txt", "n");
  write_file(profile_ / "resourcepacks/pack.zip/pack.mcmeta", "{}");
  write_file(profile_ / "resourcepacks/odd.jar", "odd");
  ContentHashCache cache;
  auto hashes = hash_profile_content(profile_, cache);
  std::multiset<std::string> seen;
  for (const auto& h : hashes) seen.insert(h.kind + ":" + h.hash);
  EXPECT_EQ(seen, (std::multiset<std::string>{"mod:" + sha1_hex("mod"), "mod:" + sha1_hex("zip"),
                                               "resourcepack:" + sha1_hex("odd")}));

  // Unchanged files are not read again: new bytes under the same size and time go unseen.
  const struct ::timespec times[2] = {{1'600'000'000, 0}, {1'600'000'000, 0}};
  ::utimensat(AT_FDCWD, (profile_ / "resourcepacks/odd.jar").c_str(), times, 0);
  hash_profile_content(profile_, cache);
  write_file(profile_ / "resourcepacks/odd.jar", "ODD");
  ::utimensat(AT_FDCWD, (profile_ / "resourcepacks/odd.jar").c_str(), times, 0);
  EXPECT_EQ(hash_profile_content(profile_, cache).back().hash, sha1_hex("odd"));
}

TEST_F(ContentJobs, DigestsLookAtTheFirst500EntriesOnly) {
  for (int i = 0; i < 600; ++i) write_file(profile_ / "mods" / ("m" + std::to_string(i) + ".jar"), std::to_string(i));
  ContentHashCache cache;
  EXPECT_EQ(hash_profile_content(profile_, cache).size(), 500u);
}

TEST_F(ContentJobs, TableEntriesReadTheirInputs) {
  JobTable table;
  add_content_jobs(table);
  JobContext context{bridge_};
  write_file(profile_ / "shaderpacks/bsl.zip", "s");
  const JobEntry* move = table.find(kBinMoveJob);
  ASSERT_NE(move, nullptr);
  EXPECT_EQ(move->fallback, Json::array());
  EXPECT_EQ(move->body(Json{{"folder", profile_.string()}, {"kind", "shader"}, {"names", {"bsl.zip", "gone.zip", 3}}},
                       context),
            (Json{"gone.zip"}));
  Json listed = table.find(kBinListingJob)->body(Json{{"folder", profile_.string()}}, context);
  ASSERT_EQ(listed.size(), 1u);
  Json ids = Json::array({listed[0]["id"]});
  EXPECT_EQ(table.find(kBinRestoreManyJob)->body(Json{{"folder", profile_.string()}, {"ids", ids}}, context)["count"], 1);
  EXPECT_EQ(table.find(kResetContentJob)->body(Json{{"folder", profile_.string()}}, context)["moved"], 1);
  EXPECT_EQ(table.find(kTrashContentOfKindJob)->body(Json("not an object"), context), (Json{{"ok", false}}));
}

TEST(ContentHashCacheTest, AnInsertPastTheLimitEmptiesTheCache) {
  ContentHashCache cache;
  for (int i = 0; i < 5001; ++i) cache.insert("k" + std::to_string(i), "d");
  EXPECT_EQ(cache.size(), 5001u);
  EXPECT_EQ(cache.find("k7").value_or(""), "d");
  cache.insert("one more", "d");
  EXPECT_EQ(cache.size(), 1u);
}

}  // namespace
}  // namespace tarvik::app
