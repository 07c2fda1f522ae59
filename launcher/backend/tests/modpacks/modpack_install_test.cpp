// Installing a modpack as a new profile, from Modrinth and from a file.
#include <gtest/gtest.h>

#include "modpacks/modpack_fixture.h"
#include "tarvik/backend/modpacks/mrpack.h"

namespace tarvik::modpacks_testing {
namespace {

const char* kInvalid = "This modpack has an invalid or unsupported format, version, loader or download.";

class ModpackInstallTest : public ModpackFixture {
 protected:
  // Serves the pack as the only version of project "cozy" and installs it.
  Json install_served(const std::string& pack, const std::string& name = "Cozy Pack") {
    const std::string url = serve_content("cozy", "v1", "cozy.mrpack", pack);
    serve_versions("cozy", Json::array({version_record("v1", "release", url, pack)}));
    return post("/modpacks", Json{{"projectId", "cozy"}, {"name", name}});
  }
  void expect_nothing_installed() {
    EXPECT_TRUE(import_folders().empty());
    for (const auto& name : profile_folders()) ADD_FAILURE() << "left in instances: " << name;
  }
};

TEST_F(ModpackInstallTest, HostileArchivesAreRefusedWholeOnBothRoutes) {
  const fs::path canary = dir_.path() / "canary.txt";
  testing::write_file(canary, "untouched");
  const std::string escape = "../../../canary.txt";
  Json bad_index_path = base_index(Json::array({index_file("mods/../../x.jar", std::string(kCdn) + "/data/x/versions/y/x.jar", "x")}));
  const std::vector<std::pair<const char*, std::string>> packs = {
      {"climbing override", pack_with(base_index(), {{"overrides/../x", "x"}})},
      {"climbing below mods", pack_with(base_index(), {{"overrides/mods/../../x.jar", "x"}})},
      {"climbing outside the overrides", pack_with(base_index(), {{"../evil", "x"}, {escape, "overwritten"}})},
      {"absolute outside the overrides", pack_with(base_index(), {{"/tmp/evil", "x"}})},
      {"backslash", pack_with(base_index(), {{"overrides/mods\\x.jar", "x"}})},
      {"link inside the overrides", pack_with(base_index(), {{"overrides/config/l", "/", true}})},
      {"link outside the overrides", pack_with(base_index(), {{"elsewhere/l", "/", true}})},
      {"index path climbing", pack_with(bad_index_path)},
  };
  int n = 0;
  for (const auto& [what, pack] : packs) {
    Json reply = import_file(write_pack_file("p" + std::to_string(++n) + ".mrpack", pack));
    EXPECT_EQ(status(reply), 400) << what;
    EXPECT_EQ(error(reply), kInvalid) << what;
    const std::string url = serve_content("hostile", "v" + std::to_string(n), "p.mrpack", pack);
    serve_versions("hostile", Json::array({version_record("v" + std::to_string(n), "release", url, pack)}));
    reply = post("/modpacks", Json{{"projectId", "hostile"}, {"name", "Hostile"}});
    EXPECT_EQ(status(reply), 400) << what;
    EXPECT_EQ(error(reply), kInvalid) << what;
    expect_nothing_installed();
  }
  EXPECT_EQ(testing::read_file(canary), "untouched");
  EXPECT_FALSE(fs::exists("/tmp/evil") && testing::read_file("/tmp/evil") == "x");
}

TEST_F(ModpackInstallTest, InstallFromModrinthBuildsTheWholeProfile) {
  const std::string mod = "mod bytes";
  const std::string shader = "shader bytes";
  Json files = Json::array({index_file("mods/sodium.jar", serve_content("sodium", "s1", "sodium.jar", mod), mod),
                            index_file("shaderpacks/s.zip", serve_content("shady", "h1", "s.zip", shader), shader)});
  const std::string pack = pack_with(base_index(files, Json{{"minecraft", "1.20.1"}}),
                                     {{"overrides/config/app.json", "{}"}, {"overrides/mods/sodium.jar", "override"}});
  const std::string beta_pack = pack_with(base_index());
  const std::string release_url = serve_content("cozy", "rel", "cozy.mrpack", pack);
  const std::string beta_url = serve_content("cozy", "beta", "cozy.mrpack", beta_pack);
  serve_versions("cozy", Json::array({version_record("beta", "beta", beta_url, beta_pack),
                                      version_record("rel", "release", release_url, pack)}));
  const auto cursor = *handle_.state->event_queue->current_cursor();
  Json reply = post("/modpacks", Json{{"projectId", "cozy"}, {"name", "  Cozy Pack "}});
  ASSERT_EQ(status(reply), 200) << reply.dump();
  const std::string id = reply["data"]["created"];
  EXPECT_EQ(reply["data"]["name"], "Cozy Pack");

  std::vector<std::pair<std::uint64_t, std::uint64_t>> progress;
  for (const Json& e : events_of("modpack", cursor)) {
    EXPECT_EQ(e["instanceId"], id);
    EXPECT_EQ(e["projectId"], "cozy");
    progress.emplace_back(e["done"], e["total"]);
  }
  EXPECT_EQ(progress, (std::vector<std::pair<std::uint64_t, std::uint64_t>>{{0, 1}, {1, 3}, {2, 3}, {1, 1}}));

  const fs::path dir = profile_dir(id);
  Json instance = *parse_json(testing::read_file(dir / "instance.json"));
  std::vector<std::string> keys;
  for (auto& [k, v] : instance.items()) keys.push_back(k);
  EXPECT_EQ(keys, (std::vector<std::string>{"createdAtEpochMillis", "extraJvmArgs", "icon", "id", "loaderVersion",
                                            "mcVersion", "modpackProjectId", "name", "ramMaxMb", "ramMinMb"}));
  EXPECT_TRUE(instance["loaderVersion"].is_null());
  EXPECT_EQ(instance["modpackProjectId"], "cozy");
  EXPECT_EQ(instance["mcVersion"], "1.20.1");
  EXPECT_EQ(testing::read_file(dir / "tarvik" / "active-profile.json"),
            to_compact(Json{{"name", "Cozy Pack " + id.substr(0, 8)}}));
  EXPECT_EQ(testing::read_file(dir / "mods" / "sodium.jar"), "override");  // the override wins
  EXPECT_EQ(testing::read_file(dir / "shaderpacks" / "s.zip"), shader);
  for (const char* folder : {"logs", "saves", "resourcepacks", "config"}) EXPECT_TRUE(fs::is_directory(dir / folder));
  Json record = *parse_json(testing::read_file(dir / "tarvik" / "modpack.json"));
  EXPECT_EQ(record["project"], "cozy");
  EXPECT_EQ(record["versionId"], "rel");
  EXPECT_EQ(record["files"].size(), 2u);
  EXPECT_EQ(record["overrides"][1], (Json{{"path", "mods/sodium.jar"}, {"sha1", sha1_hex("override")}}));
  EXPECT_EQ(names_in(dir).size(), 8u) << "no temporary files left";

  Json listed = request("GET", "/instances");
  EXPECT_NE(listed.dump().find(id), std::string::npos);
}

TEST_F(ModpackInstallTest, ContentFileFailuresLeaveNothing) {
  const std::string real = "real bytes";
  const std::string url = serve_content("lib", "l1", "lib.jar", real);
  Json shorter = index_file("mods/lib.jar", url, real);
  shorter["fileSize"] = real.size() + 5;  // the served file is shorter than the index says
  Json wrong = index_file("mods/lib.jar", url, real);
  wrong["hashes"]["sha512"] = sha512_hex("other");
  const std::vector<std::tuple<const char*, Json, int>> cases = {
      {"another length", shorter, 400}, {"another digest", wrong, 422}};
  for (const auto& [what, file, code] : cases) {
    Json reply = install_served(pack_with(base_index(Json::array({file}))));
    EXPECT_EQ(status(reply), code) << what << reply.dump();
    expect_nothing_installed();
  }
}

TEST_F(ModpackInstallTest, NamesAndProjectIds) {
  const std::string pack = pack_with(base_index());
  EXPECT_EQ(status(install_served(pack, std::string(48, 'n'))), 200);
  for (const std::string& bad : {std::string(49, 'n'), std::string("   "), std::string("a\tb")}) {
    Json reply = install_served(pack, bad);
    EXPECT_EQ(status(reply), 400) << bad;
    EXPECT_EQ(error(reply), kInvalid);
  }
  EXPECT_EQ(status(post("/modpacks", Json{{"projectId", std::string(81, 'p')}, {"name", "x"}})), 400);
  // 80 characters pass the route's own test; Modrinth then has no such project.
  EXPECT_EQ(status(post("/modpacks", Json{{"projectId", std::string(80, 'p')}, {"name", "x"}})), 502);
}

TEST_F(ModpackInstallTest, FileRoute) {
  const std::string pack = pack_with(base_index());
  const fs::path good = write_pack_file("pack.MRPACK", pack);
  const fs::path folder = dir_.path() / "drop" / "dir.mrpack";
  fs::create_directories(folder);
  const std::vector<std::pair<std::string, std::string>> refused = {
      {"relative", "drop/pack.MRPACK"},
      {"folder", folder.string()},
      {"zip ending", write_pack_file("pack.zip", pack).string()},
      {"ending only", write_pack_file(".mrpack", pack).string()},
  };
  for (const auto& [what, path] : refused) {
    Json reply = post("/modpacks/file", Json{{"path", path}});
    EXPECT_EQ(status(reply), 400) << what;
    EXPECT_EQ(error(reply), kInvalid) << what;
  }
  const auto cursor = *handle_.state->event_queue->current_cursor();
  Json reply = import_file(good);
  ASSERT_EQ(status(reply), 200) << reply.dump();
  EXPECT_EQ(reply["data"]["name"], "Cozy Pack");
  EXPECT_EQ(events_of("modpack", cursor).front()["projectId"], "file");
  const fs::path dir = profile_dir(reply["data"]["created"]);
  EXPECT_TRUE((*parse_json(testing::read_file(dir / "instance.json")))["modpackProjectId"].is_null());
  EXPECT_TRUE((*parse_json(testing::read_file(dir / "tarvik" / "modpack.json")))["project"].is_null());
  EXPECT_TRUE(fs::exists(good)) << "the dropped file is only read";

  Json unnamed_index = base_index();
  unnamed_index.erase("name");
  const fs::path unnamed = write_pack_file("Summer Pack.mrpack", pack_with(unnamed_index));
  EXPECT_EQ(import_file(unnamed)["data"]["name"], "Summer Pack");
  EXPECT_EQ(import_file(good, "   ")["data"]["name"], "pack");
  Json long_index = base_index();
  long_index["name"] = std::string(60, 'L');
  EXPECT_EQ(import_file(write_pack_file("long.mrpack", pack_with(long_index)))["data"]["name"], std::string(48, 'L'));
  // A name every profile document can be read back with: no control characters.
  EXPECT_EQ(status(import_file(good, "a\tb")), 400);
}

}  // namespace
}  // namespace tarvik::modpacks_testing
