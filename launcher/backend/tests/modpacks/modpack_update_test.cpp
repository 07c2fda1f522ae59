// Comparing and updating an installed modpack profile.
#include <gtest/gtest.h>

#include <map>

#include "modpacks/modpack_fixture.h"
#include "tarvik/backend/launch/game_table.h"

namespace tarvik::modpacks_testing {
namespace {

struct Version {
  std::string id;
  Json files = Json::array();         // index entries
  std::vector<PackEntry> overrides;   // archive entries
  Json deps = Json{{"minecraft", "1.20.1"}};
};

class ModpackUpdateTest : public ModpackFixture {
 protected:
  // A content file of project `project`, served; answers its index entry.
  Json content(const std::string& path, const std::string& project, const std::string& version, const std::string& bytes) {
    const std::string file = path.substr(path.rfind('/') + 1);
    return index_file(path, serve_content(project, version, file, bytes), bytes);
  }
  // Serves the versions (newest first) and their pack files.
  void publish(const std::vector<Version>& versions) {
    Json list = Json::array();
    for (const auto& v : versions) {
      Json index = base_index(v.files, v.deps);
      const std::string pack = pack_with(index, v.overrides);
      packs_[v.id] = "/data/cozy/versions/" + v.id + "/cozy.mrpack";
      list.push_back(version_record(v.id, "release", serve_content("cozy", v.id, "cozy.mrpack", pack), pack));
    }
    serve_versions("cozy", list);
  }
  std::string install(const std::string& version_id) {
    // The install takes the first release; later versions are published afterwards.
    Json reply = post("/modpacks", Json{{"projectId", "cozy"}, {"name", "Cozy"}});
    EXPECT_EQ(status(reply), 200) << reply.dump();
    const std::string id = reply["data"]["created"];
    EXPECT_EQ(read_json(profile_dir(id) / "tarvik" / "modpack.json")["versionId"], version_id);
    return id;
  }
  Json update(const std::string& id, const std::string& version) {
    return post("/instances/" + id + "/modpack/update", Json{{"version", version}});
  }
  Json compare(const std::string& id, const std::string& version) {
    return request("GET", "/instances/" + id + "/modpack/compare?version=" + version);
  }
  static Json read_json(const fs::path& p) { return *parse_json(testing::read_file(p)); }
  // Every file of the profile outside "tarvik", with its bytes.
  std::map<std::string, std::string> tree(const std::string& id) {
    std::map<std::string, std::string> out;
    const fs::path dir = profile_dir(id);
    for (auto it = fs::recursive_directory_iterator(dir); it != fs::recursive_directory_iterator(); ++it) {
      const auto rel = it->path().lexically_relative(dir).string();
      if (rel.rfind("tarvik", 0) == 0) {
        it.disable_recursion_pending();
        continue;
      }
      if (it->is_regular_file()) out[rel] = testing::read_file(it->path());
    }
    return out;
  }
  std::vector<std::string> tarvik_entries(const std::string& id) { return names_in(profile_dir(id) / "tarvik"); }

  std::map<std::string, std::string> packs_;
};


TEST_F(ModpackUpdateTest, UpdateMovesFilesAndRecordsIt) {
  Version a{"A",
            Json::array({content("mods/a-1.0.jar", "alib", "a1", "a one"), content("mods/keep.jar", "keep", "k1", "kept")}),
            {{"overrides/config/edited.json", "pack edit"},
             {"overrides/config/changed.json", "old settings"},
             {"overrides/mods/old-override.jar", "old jar"}}};
  publish({a});
  const std::string id = install("A");
  const fs::path dir = profile_dir(id);
  fs::rename(dir / "mods" / "a-1.0.jar", dir / "mods" / "a-1.0.jar.disabled");
  testing::write_file(dir / "config" / "edited.json", "player edit");
  const std::string instance_before = testing::read_file(dir / "instance.json");

  Version b{"B",
            Json::array({content("mods/a-2.0.jar", "alib", "a2", "a two"), content("mods/keep.jar", "keep", "k1", "kept")}),
            {{"overrides/config/edited.json", "pack edit"}, {"overrides/config/changed.json", "new settings"}},
            Json{{"minecraft", "1.20.2"}, {"fabric-loader", "0.16.10"}}};
  publish({b, a});
  Json plan = compare(id, "B");
  ASSERT_EQ(status(plan), 200) << plan.dump();
  EXPECT_EQ(plan["data"]["next"]["id"], "B");
  EXPECT_EQ(plan["data"]["changes"]["game"], (Json{{"from", "1.20.1"}, {"to", "1.20.2"}}));
  EXPECT_EQ(server_.count(packs_["B"]), 1);

  const auto cursor = *handle_.state->event_queue->current_cursor();
  clock_.set_wall(Clock::WallTime(std::chrono::seconds(1'700'000'000)));
  Json reply = update(id, "B");
  ASSERT_EQ(status(reply), 200) << reply.dump();
  EXPECT_EQ(server_.count(packs_["B"]), 1) << "the compared pack is used again";
  const fs::path backup = dir / "tarvik" / "modpack-updates" / "1700000000";
  EXPECT_EQ(reply["data"], (Json{{"updated", true}, {"version", "B-number"}, {"backup", backup.string()}}));

  const auto files = tree(id);
  EXPECT_EQ(files.at("mods/a-2.0.jar.disabled"), "a two") << "a turned-off mod stays turned off";
  EXPECT_FALSE(files.count("mods/a-2.0.jar"));
  EXPECT_EQ(files.at("mods/keep.jar"), "kept");
  EXPECT_EQ(files.at("config/edited.json"), "player edit");
  EXPECT_EQ(files.at("config/changed.json"), "new settings");
  EXPECT_FALSE(files.count("mods/old-override.jar"));
  EXPECT_EQ(testing::read_file(backup / "mods" / "a-1.0.jar.disabled"), "a one");
  EXPECT_EQ(testing::read_file(backup / "config" / "changed.json"), "old settings");
  EXPECT_EQ(testing::read_file(backup / "mods" / "old-override.jar"), "old jar");

  Json instance = read_json(dir / "instance.json");
  Json expected = *parse_json(instance_before);
  expected["mcVersion"] = "1.20.2";
  expected["loaderVersion"] = "0.16.10";
  EXPECT_EQ(instance, expected);
  EXPECT_EQ(read_json(dir / "tarvik" / "modpack.json")["versionId"], "B");
  Json history = read_json(dir / "tarvik" / "modpack-history.json");
  ASSERT_EQ(history.size(), 1u);
  EXPECT_EQ(history[0]["at"], 1'700'000'000'000ull);
  EXPECT_EQ(history[0]["from"], (Json{{"version", "A-number"}, {"id", "A"}}));
  EXPECT_EQ(history[0]["to"], (Json{{"version", "B-number"}, {"id", "B"}}));
  EXPECT_EQ(history[0]["changes"], plan["data"]["changes"]);
  EXPECT_EQ(tarvik_entries(id), (std::vector<std::string>{"active-profile.json", "modpack-history.json",
                                                          "modpack-updates", "modpack.json"}));
  std::vector<double> fractions;
  for (const Json& e : events_of("pack-update", cursor)) fractions.push_back(e["fraction"]);
  EXPECT_EQ(fractions, (std::vector<double>{1.0 / 3, 2.0 / 3, 1.0}));
}

TEST_F(ModpackUpdateTest, FailedMoveUndoesEveryMove) {
  Version a{"A", Json::array({content("mods/a-1.0.jar", "alib", "a1", "a one")}),
            {{"overrides/mods/old-override.jar", "old jar"}, {"overrides/config/c.json", "one"}}};
  publish({a});
  const std::string id = install("A");
  Version b{"B", Json::array({content("mods/a-2.0.jar", "alib", "a2", "a two")}), {{"overrides/config/c.json", "two"}},
            Json{{"minecraft", "1.20.2"}}};
  publish({b, a});
  const auto before = tree(id);
  const std::string record_before = testing::read_file(profile_dir(id) / "tarvik" / "modpack.json");
  // The third move (the old override jar into the backup) meets a folder at its place.
  clock_.set_wall(Clock::WallTime(std::chrono::seconds(1'700'000'000)));
  fs::create_directories(profile_dir(id) / "tarvik" / "modpack-updates" / "1700000000" / "mods" / "old-override.jar");
  Json reply = update(id, "B");
  EXPECT_EQ(status(reply), 500) << reply.dump();
  EXPECT_EQ(tree(id), before);
  EXPECT_EQ(testing::read_file(profile_dir(id) / "tarvik" / "modpack.json"), record_before);
  for (const auto& name : tarvik_entries(id)) EXPECT_NE(name.rfind(".pack-", 0), 0u) << name;
  EXPECT_TRUE(fs::exists(profile_dir(id) / "tarvik" / "modpack-next" / "B.mrpack"));
}

TEST_F(ModpackUpdateTest, UnchangedUpdateAndHistoryLimit) {
  Version a{"A", Json::array({content("mods/k.jar", "keep", "k1", "kept")}), {{"overrides/config/c.json", "same"}}};
  Version b = a;
  b.id = "B";
  publish({a});
  const std::string id = install("A");
  Json old_history = Json::array();
  for (int i = 0; i < 20; ++i) old_history.push_back(Json{{"at", i}});
  testing::write_file(profile_dir(id) / "tarvik" / "modpack-history.json", to_compact(old_history));
  const auto instance_time = fs::last_write_time(profile_dir(id) / "instance.json");
  publish({b, a});
  const int downloads_before = server_.total_count();
  const auto cursor = *handle_.state->event_queue->current_cursor();
  Json reply = update(id, "B");
  ASSERT_EQ(status(reply), 200) << reply.dump();
  EXPECT_TRUE(reply["data"]["backup"].is_null());
  EXPECT_EQ(server_.total_count() - downloads_before, 2) << "the version list and the pack only";
  std::vector<double> fractions;
  for (const Json& e : events_of("pack-update", cursor)) fractions.push_back(e["fraction"]);
  EXPECT_EQ(fractions, (std::vector<double>{0.5, 1.0}));
  EXPECT_EQ(fs::last_write_time(profile_dir(id) / "instance.json"), instance_time);
  Json history = read_json(profile_dir(id) / "tarvik" / "modpack-history.json");
  ASSERT_EQ(history.size(), 20u);
  EXPECT_EQ(history[0]["to"]["id"], "B");
  EXPECT_EQ(history[1], (Json{{"at", 0}}));
  EXPECT_EQ(history[19], (Json{{"at", 18}}));
}

TEST_F(ModpackUpdateTest, ComparisonKeepsOnePackFile) {
  publish({Version{"A"}});
  const std::string id = install("A");
  Version b{"B", Json::array(), {{"overrides/config/c.json", "b"}}};
  Version c{"C", Json::array(), {{"overrides/config/c.json", "c"}}};
  Version refused{"R", Json::array(), {{"overrides/README.txt", "outside the allowed folders"}}};
  publish({refused, c, b, Version{"A"}});
  const std::string record = testing::read_file(profile_dir(id) / "tarvik" / "modpack.json");
  const fs::path next = profile_dir(id) / "tarvik" / "modpack-next";
  ASSERT_EQ(status(compare(id, "B")), 200);
  ASSERT_EQ(status(compare(id, "B")), 200);
  EXPECT_EQ(server_.count(packs_["B"]), 1);
  ASSERT_EQ(status(compare(id, "C")), 200);
  EXPECT_EQ(names_in(next), (std::vector<std::string>{"C.mrpack"}));
  // A kept file of the right length but other bytes is fetched again.
  std::string bytes = testing::read_file(next / "C.mrpack");
  bytes.back() ^= 1;
  testing::write_file(next / "C.mrpack", bytes);
  ASSERT_EQ(status(compare(id, "C")), 200);
  EXPECT_EQ(server_.count(packs_["C"]), 2);
  EXPECT_EQ(testing::read_file(profile_dir(id) / "tarvik" / "modpack.json"), record);
  EXPECT_EQ(status(compare(id, "R")), 400) << "refused while unpacking into the staging folder";
  for (const auto& name : tarvik_entries(id)) EXPECT_NE(name.rfind(".pack-read-", 0), 0u) << name;
  EXPECT_EQ(testing::read_file(profile_dir(id) / "tarvik" / "modpack.json"), record);
  EXPECT_EQ(status(compare(id, "Z")), 409);
}

TEST_F(ModpackUpdateTest, RefusedRequests) {
  publish({Version{"A"}});
  const std::string id = install("A");
  for (const Json& body : {Json::array(), Json::object(), Json{{"version", ""}}, Json{{"version", std::string(65, 'v')}},
                           Json{{"version", "a.b"}}})
    EXPECT_EQ(status(post("/instances/" + id + "/modpack/update", body)), 400) << body.dump();
  EXPECT_EQ(status(update(id, "Z")), 409);
  EXPECT_EQ(error(update(make_profile(), "A")), "This profile wasn't made from a modpack the launcher can update.");
  auto claim = claim_profile(handle_.state->running_games, id);
  ASSERT_TRUE(claim.ok());
  Json busy = update(id, "A");
  EXPECT_EQ(status(busy), 409);
  EXPECT_EQ(error(busy), "Minecraft is already running or starting for this profile.");
}

}  // namespace
}  // namespace tarvik::modpacks_testing
