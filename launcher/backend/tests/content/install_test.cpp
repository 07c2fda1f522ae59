#include <gtest/gtest.h>

#include <thread>

#include "content_fixture.h"
#include "tarvik/backend/content/install.h"

namespace tarvik::content {
namespace {

using content_testing::mod_jar;
using content_testing::simple_jar;
using testing::FixtureResponse;
namespace fs = std::filesystem;

class InstallTest : public content_testing::ContentFixture {
 protected:
  void SetUp() override {
    ContentFixture::SetUp();
    id_ = make_profile();
    dir_path_ = profile_dir(id_);
  }
  Json install(const Json& body) { return post("/instances/" + id_ + "/install", body); }
  Json installed_list() { return parse_json(testing::read_file(dir_path_ / "installed-mods.json")).value(); }
  std::string id_;
  fs::path dir_path_;
};

TEST_F(InstallTest, PlacesTheJarAndRecordsIt) {
  std::string jar = simple_jar("sodium");
  auto reply = install(install_body("mod", "sodium-1.0.jar", jar, {{"project", "AANobbMI"}, {"versionId", "v1"}}));
  ASSERT_EQ(status(reply), 200) << reply.dump();
  EXPECT_EQ(reply["data"], (Json{{"bytes", jar.size()}, {"file", "sodium-1.0.jar"}, {"replaced", Json::array()}}));
  EXPECT_EQ(testing::read_file(dir_path_ / "mods" / "sodium-1.0.jar"), jar);
  EXPECT_EQ(names_in(dir_path_ / "mods"), (std::vector<std::string>{"sodium-1.0.jar"}));
  EXPECT_EQ(testing::read_file(dir_path_ / "installed-mods.json"),
            "[\n  {\n    \"filename\": \"sodium-1.0.jar\",\n    \"projectId\": \"AANobbMI\",\n    \"type\": \"mod\",\n"
            "    \"versionId\": \"v1\"\n  }\n]");
  // The busy mark is gone again.
  EXPECT_TRUE(handle_.state->running_games->lock()->empty());
}

TEST_F(InstallTest, FailedDownloadsLeaveNothingBehind) {
  std::string jar = simple_jar("sodium");
  Json wrong = install_body("mod", "a.jar", jar);
  wrong["sha512"] = sha512_hex("something else");
  Json redirected = install_body("mod", "b.jar", jar);
  server_.script("/data/moved/b.jar", {FixtureResponse::redirect(302, "https://resources.example.test/data/b.jar")});
  redirected["url"] = std::string(content_testing::kCdn) + "/data/moved/b.jar";
  struct Case {
    const char* what;
    Json body;
    int status;
    const char* message;
  } cases[] = {
      {"wrong digest", wrong, 422, kChecksumMismatch},
      {"redirect to another host", redirected, 502, kDownloadFailed},
  };
  for (const auto& c : cases) {
    auto reply = install(c.body);
    EXPECT_EQ(status(reply), c.status) << c.what;
    EXPECT_EQ(error(reply), c.message) << c.what;
    EXPECT_TRUE(names_in(dir_path_ / "mods").empty()) << c.what;
  }
  EXPECT_FALSE(fs::exists(dir_path_ / "installed-mods.json"));
}

TEST_F(InstallTest, RequestsRefusedBeforeAnyNetworkUse) {
  std::string bytes = "zip";
  auto with = [&](const char* key, Json value, Json body) {
    body[key] = std::move(value);
    return body;
  };
  Json base_mod = install_body("mod", "ok.jar", bytes);
  Json base_pack = install_body("shader", "ok.zip", bytes);
  const Json cases[] = {
      with("filename", "mod.zip", base_mod),
      with("filename", "pack.jar", base_pack),
      with("filename", "pack.ZIP", base_pack),
      with("filename", "con.zip", base_pack),
      with("filename", "Com1.jar", base_mod),
      with("filename", "AUX.tar.zip", base_pack),
      with("filename", "a<b.zip", base_pack),
      with("filename", ".hidden.zip", base_pack),
      with("filename", "blank .zip ", base_pack),
      with("filename", std::string(197, 'a') + ".zip", base_pack),
      with("type", "plugin", base_pack),
      with("type", 5, base_pack),
      with("sha512", std::string(127, 'a'), base_pack),
      with("url", "https://cdn.modrinth.test/data/ok.zip#frag", base_pack),
      with("url", "http://cdn.modrinth.test/data/ok.zip", base_pack),
  };
  for (const auto& body : cases) {
    auto reply = install(body);
    EXPECT_EQ(status(reply), 400) << body.dump();
    EXPECT_EQ(error(reply), kInvalidDownload) << body.dump();
  }
  EXPECT_EQ(server_.total_count(), 0);
  for (const char* ok : {"com0.jar", "console.jar"}) EXPECT_TRUE(is_valid_content_file_name(ok)) << ok;
}

TEST_F(InstallTest, ReplacesOlderCopiesOfTheSameModIntoTheTrash) {
  fs::create_directories(dir_path_ / "mods");
  testing::write_file(dir_path_ / "mods" / "old-sodium.jar.disabled", simple_jar("sodium"));
  testing::write_file(dir_path_ / "mods" / "iris.jar", simple_jar("iris"));
  testing::write_file(dir_path_ / "mods" / "same.jar", "old bytes");
  testing::write_file(dir_path_ / "installed-mods.json",
                      R"([{"filename":"old-sodium.jar","projectId":"P1","type":"mod","extra":1},"kept",)"
                      R"({"filename":"iris.jar","projectId":"P2","type":"mod","zeta":true,"alpha":2}])");
  auto reply = install(install_body("mod", "sodium-2.jar", simple_jar("sodium"), {{"project", "P1"}}));
  ASSERT_EQ(status(reply), 200) << reply.dump();
  EXPECT_EQ(reply["data"]["replaced"], Json::array({"old-sodium.jar.disabled"}));
  EXPECT_EQ(names_in(dir_path_ / "mods"), (std::vector<std::string>{"iris.jar", "same.jar", "sodium-2.jar"}));
  auto entries = names_in(dir_path_ / "tarvik" / "trash");
  ASSERT_EQ(entries.size(), 1u);
  EXPECT_TRUE(entries[0].ends_with("-0"));
  fs::path entry = dir_path_ / "tarvik" / "trash" / entries[0];
  EXPECT_EQ(names_in(entry), (std::vector<std::string>{"from", "old-sodium.jar.disabled"}));
  EXPECT_EQ(testing::read_file(entry / "from"), "mods");
  // Other elements are kept as they were, key order included.
  std::string list = testing::read_file(dir_path_ / "installed-mods.json");
  EXPECT_NE(list.find(R"("zeta": true,)"), std::string::npos);
  EXPECT_EQ(installed_list(), parse_json(R"(["kept",{"filename":"iris.jar","projectId":"P2","type":"mod","zeta":true,)"
                                         R"("alpha":2},{"filename":"sodium-2.jar","projectId":"P1","type":"mod"}])")
                                  .value());

  // Same name again: replaced in place, not listed; a 65-character version id is left out.
  std::string newer = simple_jar("other");
  reply = install(install_body("mod", "same.jar", newer, {{"project", "P3"}, {"versionId", std::string(65, 'v')}}));
  ASSERT_EQ(status(reply), 200);
  EXPECT_EQ(reply["data"]["replaced"], Json::array());
  EXPECT_EQ(testing::read_file(dir_path_ / "mods" / "same.jar"), newer);
  EXPECT_EQ(installed_list().back(), (Json{{"filename", "same.jar"}, {"projectId", "P3"}, {"type", "mod"}}));
}

TEST_F(InstallTest, ListIsLeftAloneWithoutProjectOrWhenDamaged) {
  auto reply = install(install_body("mod", "plain.jar", content_testing::make_zip({{"a.class", "x"}})));
  ASSERT_EQ(status(reply), 200);
  EXPECT_FALSE(fs::exists(dir_path_ / "installed-mods.json"));

  for (const char* damaged : {"not json", R"({"filename":"x"})"}) {
    testing::write_file(dir_path_ / "installed-mods.json", damaged);
    reply = install(install_body("mod", "m.jar", simple_jar("m"), {{"project", "P1"}}));
    ASSERT_EQ(status(reply), 200);
    EXPECT_EQ(testing::read_file(dir_path_ / "installed-mods.json"), damaged);
  }
}

TEST_F(InstallTest, OlderCopyThatCannotBeMovedGives409AndRemovesTheNewFile) {
  fs::create_directories(dir_path_ / "mods");
  testing::write_file(dir_path_ / "mods" / "old.jar", simple_jar("sodium"));
  testing::write_file(dir_path_ / "tarvik" / "trash", "a file where the trash folder belongs");
  auto reply = install(install_body("mod", "new.jar", simple_jar("sodium")));
  EXPECT_EQ(status(reply), 409);
  EXPECT_EQ(error(reply), kReplacedInUse);
  EXPECT_EQ(names_in(dir_path_ / "mods"), (std::vector<std::string>{"old.jar"}));
}

TEST_F(InstallTest, StagingFolderOfALiveInstallTrashesItsOwnOlderCopy) {
  fs::path incoming = dir_path_ / "tarvik" / "live" / "incoming";
  fs::create_directories(incoming);
  testing::write_file(incoming / "sodium-1.jar", simple_jar("sodium"));
  auto r = download_content_file(*handle_.state, id_, install_body("mod", "sodium-2.jar", simple_jar("sodium")), incoming);
  ASSERT_TRUE(r.ok()) << r.error().message;
  EXPECT_EQ((*r)["replaced"], Json::array({"sodium-1.jar"}));
  EXPECT_EQ(names_in(incoming), (std::vector<std::string>{"sodium-2.jar"}));
  auto entries = names_in(dir_path_ / "tarvik" / "trash");
  ASSERT_EQ(entries.size(), 1u);
  fs::path entry = dir_path_ / "tarvik" / "trash" / entries[0];
  EXPECT_EQ(testing::read_file(entry / "from"), "tarvik/live/incoming");
  EXPECT_TRUE(fs::exists(entry / "sodium-1.jar"));
}

TEST_F(InstallTest, PacksGoToTheirKindsFolder) {
  fs::create_directories(dir_path_ / "saves" / "World One");
  struct Case {
    Json extra;
    const char* type;
    fs::path folder;
  } cases[] = {
      {Json::object(), "shader", dir_path_ / "shaderpacks"},
      {Json::object(), "resourcepack", dir_path_ / "resourcepacks"},
      {Json{{"world", "World One"}}, "datapack", dir_path_ / "saves" / "World One" / "datapacks"},
      {Json{{"world", 7}}, "datapack", dir_path_ / "datapacks"},
  };
  for (const auto& c : cases) {
    auto reply = install(install_body(c.type, "pack.zip", "pack bytes", c.extra));
    ASSERT_EQ(status(reply), 200) << reply.dump();
    EXPECT_EQ(testing::read_file(c.folder / "pack.zip"), "pack bytes") << c.type;
  }
  auto missing_world = install(install_body("datapack", "pack.zip", "x", {{"world", "Nope"}}));
  EXPECT_EQ(status(missing_world), 404);
  EXPECT_FALSE(fs::exists(dir_path_ / "installed-mods.json"));
}

TEST_F(InstallTest, ConcurrentInstallsKeepEveryRecord) {
  constexpr int kCount = 20;
  std::vector<Json> bodies;
  for (int i = 0; i < kCount; ++i) {
    std::string n = std::to_string(i);
    bodies.push_back(install_body("mod", "mod" + n + ".jar", simple_jar("mod" + n), {{"project", "P" + n}}));
  }
  std::vector<std::thread> threads;
  std::vector<int> statuses(kCount, 0);
  for (int i = 0; i < kCount; ++i)
    threads.emplace_back([&, i] {
      auto r = install_downloaded_content(*handle_.state, id_, bodies[static_cast<std::size_t>(i)]);
      statuses[static_cast<std::size_t>(i)] = r.ok() ? 200 : r.error().status;
    });
  for (auto& t : threads) t.join();
  EXPECT_EQ(statuses, std::vector<int>(kCount, 200));
  Json list = installed_list();
  ASSERT_EQ(list.size(), static_cast<std::size_t>(kCount));
  std::set<std::string> projects;
  for (const auto& e : list) projects.insert(e["projectId"]);
  EXPECT_EQ(projects.size(), static_cast<std::size_t>(kCount));
  EXPECT_EQ(names_in(dir_path_ / "mods").size(), static_cast<std::size_t>(kCount));
}

TEST_F(InstallTest, ModSwitch) {
  fs::path mods = dir_path_ / "mods";
  fs::create_directories(mods);
  testing::write_file(mods / "a.jar", "a");
  auto sw = [&](const std::string& file, bool enabled) {
    return post("/instances/" + id_ + "/mod-switch", Json{{"file", file}, {"enabled", enabled}});
  };
  auto off = sw("a.jar", false);
  ASSERT_EQ(status(off), 200) << off.dump();
  EXPECT_EQ(off["data"], (Json{{"file", "a.jar.disabled"}, {"live", false}, {"running", false}}));
  EXPECT_EQ(names_in(mods), (std::vector<std::string>{"a.jar.disabled"}));
  EXPECT_EQ(sw("a.jar.disabled", false)["data"]["file"], "a.jar.disabled");
  testing::write_file(mods / "a.jar", "b");
  EXPECT_EQ(sw("a.jar.disabled", true)["data"]["file"], "a.jar");
  EXPECT_EQ(names_in(mods), (std::vector<std::string>{"a.jar", "a.jar.disabled"}));
  for (const char* bad : {"a.zip", "x/a.jar", ".a.jar"}) {
    auto r = sw(bad, true);
    EXPECT_EQ(status(r), 400) << bad;
    EXPECT_EQ(error(r), kInvalidLiveChange) << bad;
  }
}

}  // namespace
}  // namespace tarvik::content
