#include "replies/world_records.h"

#include <gtest/gtest.h>

#include "replies_test_support.h"

namespace tarvik::app {
namespace {

using testing::ReplyReaderTest;

using testing::parse;

const std::vector<std::string> kSupported{"1.20.1", "1.21"};

class WorldRecords : public ReplyReaderTest {};

TEST_F(WorldRecords, world_names_fall_back_to_the_id) {
  auto worlds = read_worlds_list(parse(R"({"worlds": [{"id": "a", "name": ""}, {"id": "b"}, {"id": "c", "name": 3},
      {"name": "no id"}, {"id": "d", "lastPlayed": -7, "sizeBytes": 10, "icon": true}]})"));
  ASSERT_EQ(worlds.size(), 4u);
  EXPECT_EQ(worlds[0].name, "");
  EXPECT_EQ(worlds[1].name, "b");
  EXPECT_EQ(worlds[2].name, "c");
  EXPECT_EQ(worlds[3].last_played, -7);
  EXPECT_EQ(worlds[3].size_bytes, 10u);
  EXPECT_TRUE(worlds[3].icon);
  EXPECT_TRUE(read_worlds_list(parse(R"({"worlds": {"id": "a"}})")).empty());
}

TEST_F(WorldRecords, import_candidate_problems) {
  struct Case {
    const char* entry;
    std::optional<std::string> problem;
  } cases[] = {
      {R"({"loader": "forge", "version": "1.21"})", std::nullopt},
      {R"({"loader": "neoforge"})", std::nullopt},
      {R"({"version": "1.20.1"})", std::nullopt},
      {R"({"loader": 5, "version": "1.21"})", std::nullopt},
      {R"({"loader": "quilt", "version": "1.8.9"})", "Minecraft 1.8.9 is not supported"},
      {R"({"loader": "liteloader", "version": "1.21"})", "Tarvik runs Fabric, and Liteloader profiles can't come over"},
      {R"({"loader": "Forge", "version": "1.21"})", "Tarvik runs Fabric, and Forge profiles can't come over"},
  };
  for (const Case& c : cases) {
    Json entry = parse(c.entry);
    entry["name"] = "n";
    entry["dir"] = "/d";
    auto candidate = read_import_candidate(entry, kSupported);
    ASSERT_TRUE(candidate) << c.entry;
    EXPECT_EQ(candidate->problem, c.problem) << c.entry;
  }
  EXPECT_FALSE(read_import_candidate(parse(R"({"name": "n"})"), kSupported));
}

TEST_F(WorldRecords, import_sources_and_selection) {
  auto sources = read_import_instances(parse(R"([
      {"name": "Other", "instances": [{"name": "a"}, {"name": "b"}]},
      {"instances": [{"name": "ok", "dir": "/ok", "version": "1.21"}]},
      {"name": "", "instances": [{"name": "x", "dir": "/x"}]},
      {"name": "No list"}])"),
                                       kSupported);
  ASSERT_EQ(sources.size(), 2u);
  EXPECT_EQ(sources[0].name, "Launcher");
  EXPECT_EQ(sources[1].name, "");
  EXPECT_TRUE(read_import_instances(parse(R"({"instances": []})"), kSupported).empty());

  std::vector<ImportCandidate> candidates(4);
  candidates[0] = {"bad", "/bad", "", "rift", "1.21", "problem"};
  candidates[1] = {"own", "/own", "i", "fabric", "1.21", std::nullopt};
  candidates[2] = {"chosen", "/chosen", "", "vanilla", "", std::nullopt};
  candidates[3] = {"none", "/none", "", "vanilla", "", std::nullopt};
  auto selection = next_import_selection(candidates, {true, true, true, true}, {"1.20.1", "", "1.20.1", ""});
  ASSERT_EQ(selection.size(), 2u);
  EXPECT_EQ(selection[0].name, "own");
  EXPECT_EQ(selection[0].version, "1.21");
  EXPECT_EQ(selection[0].icon, "i");
  EXPECT_EQ(selection[1].version, "1.20.1");
  EXPECT_EQ(selection[1].index, 2u);
  EXPECT_TRUE(next_import_selection(candidates, {false, false}, {}).empty());
}

TEST_F(WorldRecords, setup_versions_to_download) {
  Json list = parse(R"([{"id": "1.21", "bytes": 5, "downloaded": true}, {"id": "1.20.1", "suggested": true},
                        {"id": "1.19"}, {"bytes": 3}])");
  auto versions = read_setup_versions(&list);
  ASSERT_EQ(versions.size(), 3u);
  EXPECT_TRUE(versions[1].suggested);
  EXPECT_EQ(versions_to_download(versions, {"1.21", "1.20.1", "9"}), (std::vector<std::string>{"1.20.1"}));
}

}  // namespace
}  // namespace tarvik::app
