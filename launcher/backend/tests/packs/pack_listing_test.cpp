#include "tarvik/backend/packs/pack_listing.h"

#include <gtest/gtest.h>

#include "pack_test_support.h"

namespace tarvik::packs {
namespace {

namespace fs = std::filesystem;
using packs_testing::mcmeta;
using packs_testing::write_zip;

class PackListingTest : public packs_testing::PackProfileFixture {
 protected:
  void write_jar(const std::string& id, const std::string& name, const std::string& fabric_json) {
    write_zip(profile_dir(id) / "mods" / name, {{"fabric.mod.json", fabric_json}});
  }
  void write_iris(const std::string& id, const std::string& name = "iris.jar") {
    write_jar(id, name, R"({"schemaVersion":1,"id" : "iris","version":"1.8"})");
  }
  Json entry(const Json& data, const char* list, const std::string& file) {
    for (const auto& e : data[list])
      if (e["file"] == file) return e;
    ADD_FAILURE() << "no entry " << file;
    return Json();
  }
};

TEST_F(PackListingTest, EmptyProfile) {
  const std::string id = make_profile("1.99");
  Json reply = packs(id);
  ASSERT_EQ(status(reply), 200) << reply.dump();
  EXPECT_EQ(reply["data"], (Json{{"iris", {{"enabled", false}, {"installed", false}}},
                                 {"minecraft", "1.99"},
                                 {"renderer", "opengl"},
                                 {"resourceFormat", nullptr},
                                 {"resourcePacks", Json::array()},
                                 {"shaderPack", nullptr},
                                 {"shaders", Json::array()}}));
}

TEST_F(PackListingTest, ResourcePacksWithTheirStatus) {
  const std::string id = make_profile("1.21.10");
  const fs::path packs_dir = profile_dir(id) / "resourcepacks";
  write_zip(packs_dir / "Pack.zip", {{"pack.mcmeta", mcmeta(34)}});
  write_zip(packs_dir / "Pack.ZIP", {{"pack.mcmeta", mcmeta(34)}});
  write_zip(packs_dir / "pack.zip.disabled", {{"pack.mcmeta", mcmeta(34)}});
  write_zip(packs_dir / "new.zip", {{"pack.mcmeta", R"({"pack":{"min_format":65,"max_format":[70,2]}})"}});
  write_zip(packs_dir / "old.zip", {{"pack.mcmeta", mcmeta(69)}});
  fs::create_directories(packs_dir / "Folder");
  testing::write_file(packs_dir / "notes.txt", "x");
  testing::write_file(profile_dir(id) / "options.txt",
                      "version:4556\r\nresourcePacks:[\"vanilla\",\"file/Pack.zip\",\"new.zip\",\"file/old.zip\","
                      "\"file/pack.zip\",\"file/Folder\"]\r\nincompatibleResourcePacks:[\"Pack.zip\"]\r\n");

  Json data = packs(id)["data"];
  EXPECT_EQ(data["resourceFormat"], "69");
  std::vector<std::string> files;
  for (const auto& e : data["resourcePacks"]) files.push_back(e["file"]);
  EXPECT_EQ(files, (std::vector<std::string>{"Folder", "Pack.zip", "new.zip", "old.zip", "pack.zip.disabled"}));

  EXPECT_EQ(entry(data, "resourcePacks", "Folder"),
            (Json{{"active", false}, {"disabledFile", false}, {"file", "Folder"}, {"name", "Folder"},
                  {"range", nullptr}, {"reason", "pack.mcmeta is not valid JSON."}, {"selected", true},
                  {"status", "broken"}}));
  Json incompatible = entry(data, "resourcePacks", "Pack.zip");
  EXPECT_EQ(incompatible["status"], "incompatible");
  EXPECT_EQ(incompatible["reason"], "Made for resource format 34\u201334; Minecraft 1.21.10 uses 69.");
  EXPECT_EQ(incompatible["range"], Json::array({"34", "34"}));
  EXPECT_TRUE(incompatible["selected"]);
  EXPECT_FALSE(incompatible["active"]);  // the bare name does not allow it
  Json fresh = entry(data, "resourcePacks", "new.zip");
  EXPECT_EQ(fresh["range"], Json::array({"65", "70.2"}));
  EXPECT_EQ(fresh["status"], "ok");
  EXPECT_EQ(fresh["reason"], "");
  EXPECT_TRUE(fresh["active"]);  // listed by its bare name
  Json old = entry(data, "resourcePacks", "old.zip");
  EXPECT_EQ(old["status"], "needs-repair");
  EXPECT_EQ(old["range"], Json::array({"69", "69"}));
  EXPECT_FALSE(old["active"]);
  Json off = entry(data, "resourcePacks", "pack.zip.disabled");
  EXPECT_EQ(off["name"], "pack.zip");
  EXPECT_TRUE(off["disabledFile"]);
  EXPECT_FALSE(off["selected"]);

  testing::write_file(profile_dir(id) / "options.txt",
                      "resourcePacks:[\"file/Pack.zip\"]\nincompatibleResourcePacks:[\"file/Pack.zip\"]\n");
  EXPECT_TRUE(entry(packs(id)["data"], "resourcePacks", "Pack.zip")["active"]);
}

TEST_F(PackListingTest, UnknownGameVersionUsesTheNewEraWithoutIncompatibility) {
  const std::string id = make_profile("9.9");
  write_zip(profile_dir(id) / "resourcepacks" / "a.zip", {{"pack.mcmeta", mcmeta(34)}});
  Json data = packs(id)["data"];
  EXPECT_EQ(data["resourceFormat"], nullptr);
  EXPECT_EQ(data["resourcePacks"][0]["status"], "ok");
}

TEST_F(PackListingTest, ShadersIrisAndRenderer) {
  struct Row {
    const char* version;
    const char* pending;  // nullptr: no pending file
    const char* options;
    const char* iris_jar;  // nullptr: no Iris
    const char* renderer;
    Json blocked;
    bool active;
  };
  const Row rows[] = {
      {"1.21.11", nullptr, "", "iris.jar", "opengl", nullptr, true},
      {"1.21.11", "vulkan\n", "", "iris.jar", "vulkan", nullptr, true},
      {"26.2", "vulkan\n", "", "iris.jar", "vulkan", "vulkan", false},
      {"26.2", "Vulkan", "", "iris.jar", "opengl", nullptr, true},
      {"26.2", "", "preferredGraphicsBackend:vulkan\n", "iris.jar", "opengl", nullptr, true},
      {"26.2", nullptr, "preferredGraphicsBackend:\"vulkan\"\n", "iris.jar", "vulkan", "vulkan", false},
      {"26.2", nullptr, "preferredGraphicsBackend: vulkan \n", "iris.jar", "vulkan", "vulkan", false},
      {"1.21.11", nullptr, "", "iris.jar.disabled", "opengl", "iris-off", false},
      {"1.21.11", nullptr, "", nullptr, "opengl", "no-iris", false},
  };
  for (const Row& row : rows) {
    const std::string id = make_profile(row.version);
    const fs::path dir = profile_dir(id);
    if (row.pending) testing::write_file(dir / "graphics-api-pending.txt", row.pending);
    testing::write_file(dir / "options.txt", row.options);
    if (row.iris_jar) write_iris(id, row.iris_jar);
    write_jar(id, "sodium.jar", R"({"id":"sodium"})");
    testing::write_file(dir / "mods" / "broken.jar", "not an archive");
    fs::create_directories(dir / "config");
    testing::write_file(dir / "config" / "iris.properties", "shaderPack=BSL.zip\nenableShaders=true\n");
    testing::write_file(dir / "shaderpacks" / "BSL.zip", "x");
    testing::write_file(dir / "shaderpacks" / "BSL.zip.txt", "x");
    fs::create_directories(dir / "shaderpacks" / "Folder");
    Json data = packs(id)["data"];
    SCOPED_TRACE(std::string(row.version) + " " + (row.pending ? row.pending : "-") + " " + row.options);
    EXPECT_EQ(data["renderer"], row.renderer);
    EXPECT_EQ(data["shaderPack"], "BSL.zip");
    EXPECT_EQ(data["iris"]["installed"], row.iris_jar != nullptr);
    ASSERT_EQ(data["shaders"].size(), 2u);
    Json bsl = entry(data, "shaders", "BSL.zip");
    EXPECT_TRUE(bsl["selected"]);
    EXPECT_EQ(bsl["active"], row.active);
    EXPECT_EQ(bsl["blocked"], row.blocked);
    EXPECT_FALSE(entry(data, "shaders", "Folder")["selected"]);
  }
}

TEST_F(PackListingTest, ShadersTurnedOffInIrisSettings) {
  const std::string id = make_profile("1.21.11");
  write_iris(id);
  fs::create_directories(profile_dir(id) / "config");
  testing::write_file(profile_dir(id) / "config" / "iris.properties", "shaderPack=BSL.zip\nenableShaders=false\n");
  testing::write_file(profile_dir(id) / "shaderpacks" / "BSL.zip", "x");
  Json data = packs(id)["data"];
  EXPECT_EQ(data["shaderPack"], nullptr);
  EXPECT_FALSE(data["shaders"][0]["selected"]);
}

TEST_F(PackListingTest, HostileModMetadataAndLinks) {
  const std::string id = make_profile("1.21.11");
  // An id of a mebibyte: the matcher gives up and the jar is not Iris.
  write_jar(id, "huge.jar", "{\"id\":\"" + std::string(1024 * 1024 - 10, 'a'));
  write_jar(id, "long.jar", "{\"id\":\"" + std::string(100000, 'i') + "\"}");
  Json reply = packs(id);
  ASSERT_EQ(status(reply), 200) << reply.dump().substr(0, 200);
  EXPECT_FALSE(reply["data"]["iris"]["installed"]);
  EXPECT_EQ(find_mod_id(R"({"version":"1","id":"iris"})"), "iris");
  EXPECT_EQ(find_mod_id(R"({"identity":"iris"})"), std::nullopt);

  // A link where a pack archive or a folder belongs ends the listing with 500.
  testing::TempDir outside;
  write_zip(outside / "real.zip", {{"pack.mcmeta", mcmeta(34)}});
  fs::create_directories(profile_dir(id) / "resourcepacks");
  fs::create_symlink(outside / "real.zip", profile_dir(id) / "resourcepacks" / "linked.zip");
  EXPECT_EQ(status(packs(id)), 500);
  fs::remove(profile_dir(id) / "resourcepacks" / "linked.zip");
  fs::create_symlink(outside.path(), profile_dir(id) / "shaderpacks");
  EXPECT_EQ(status(packs(id)), 500);
}

TEST(PackOptions, FindPackInOptions) {
  using Lines = std::vector<std::string>;
  struct Row {
    Lines lines;
    bool listed, allowed;
  };
  const Row rows[] = {
      {{"resourcePacks:[\"file/x.zip\"]"}, true, false},
      {{"resourcePacks: [\"x.zip\"] ", "incompatibleResourcePacks:[\"file/x.zip\"]"}, true, true},
      {{"resourcePacks:[\"x.zip\"]", "incompatibleResourcePacks:[\"x.zip\"]"}, true, false},
      {{"resourcePacks:not json"}, false, false},
      {{"resourcePacks:[1]"}, false, false},
      {{"resourcePacks:[]", "resourcePacks:[\"x.zip\"]"}, false, false},
      {{}, false, false},
  };
  for (const Row& row : rows) {
    auto found = find_pack_in_options(row.lines, "x.zip");
    EXPECT_EQ(found.listed, row.listed) << row.lines.size();
    EXPECT_EQ(found.allowed, row.allowed) << row.lines.size();
  }
}

}  // namespace
}  // namespace tarvik::packs
