#include "tarvik/backend/content/local_install.h"
#include "tarvik/backend/content/install.h"

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <fstream>

#include "content_fixture.h"
#include "tarvik/backend/launch/game_table.h"

namespace tarvik::content_testing {
namespace {

using content::detect_content_kind;

class LocalInstallTest : public ContentFixture {
 protected:
  void SetUp() override {
    ContentFixture::SetUp();
    id_ = make_profile();
  }
  // Drops `bytes` saved as `name` onto the profile.
  Json drop(const std::string& name, const std::string& bytes, Json extra = Json::object()) {
    fs::path source = drops_ / name;
    testing::write_file(source, bytes);
    extra["path"] = source.string();
    return request("POST", "/instances/" + id_ + "/install-file", to_compact(extra));
  }
  fs::path mods() const { return profile_dir(id_) / "mods"; }
  std::size_t trash_entries() const {
    fs::path trash = profile_dir(id_) / "tarvik" / "trash";
    if (!fs::exists(trash)) return 0;
    return static_cast<std::size_t>(std::distance(fs::directory_iterator(trash), fs::directory_iterator()));
  }

  testing::TempDir drops_;
  std::string id_;
};

TEST(ContentKind, NamesAndArchiveLayouts) {
  testing::TempDir dir;
  const std::string pack = to_compact(Json{{"pack", {{"pack_format", 15}}}});
  struct Case {
    const char* name;
    std::vector<std::pair<std::string, std::string>> entries;  // empty: the bytes "x"
    const char* kind;                                          // nullptr: none
  };
  const Case cases[] = {
      {"Sodium.JAR", {}, "mod"},
      {"x.jar.disabled", {}, nullptr},
      {"x.mrpack", {{"modrinth.index.json", "{}"}}, nullptr},
      {"a.zip", {}, nullptr},  // not an archive
      {"pack.ZIP", {{"pack.mcmeta", pack}, {"assets/a.png", "p"}, {"data/x.json", "{}"}}, "resourcepack"},
      {"d.zip", {{"pack.mcmeta", pack}, {"data/x/f.json", "{}"}}, "datapack"},
      {"s.zip", {{"pack.mcmeta", pack}, {"assets/a", "a"}, {"shaders/x.fsh", "s"}}, "shader"},
      {"n.zip", {{"data/x.json", "{}"}}, nullptr},
      {"r.zip", {{"/pack.mcmeta", pack}, {"assets/a", "a"}}, "resourcepack"},
      {"u.zip", {{"sub/pack.mcmeta", pack}, {"assets/a", "a"}}, nullptr},
      {"c.zip", {{"Shaders/x", "s"}, {"PACK.MCMETA", pack}}, nullptr},
  };
  for (const auto& c : cases) {
    testing::write_file(dir / c.name, c.entries.empty() ? std::string("x") : make_zip(c.entries));
    auto kind = detect_content_kind(dir / c.name);
    EXPECT_EQ(kind.value_or("-"), c.kind ? c.kind : "-") << c.name;
  }
}

TEST_F(LocalInstallTest, FilesLandInTheirKindsFolders) {
  const std::string pack = to_compact(Json{{"pack", {{"pack_format", 15}}}});
  Json r = drop("fast.zip", make_zip({{"shaders/a.fsh", "s"}}));
  EXPECT_EQ(r["data"], (Json{{"file", "fast.zip"}, {"type", "shader"}, {"bytes", fs::file_size(drops_ / "fast.zip")},
                             {"replaced", Json::array()}}));
  EXPECT_TRUE(fs::exists(profile_dir(id_) / "shaderpacks" / "fast.zip"));

  const std::string data_pack = make_zip({{"pack.mcmeta", pack}, {"data/f.json", "{}"}});
  r = drop("dp.zip", data_pack);
  EXPECT_EQ(status(r), 400);
  EXPECT_EQ(error(r), content::kDataPackNeedsWorld);
  fs::create_directories(profile_dir(id_) / "saves" / "My World");
  r = drop("dp.zip", data_pack, Json{{"world", "My World"}});
  ASSERT_EQ(status(r), 200) << to_compact(r);
  EXPECT_TRUE(fs::exists(profile_dir(id_) / "saves" / "My World" / "datapacks" / "dp.zip"));

  r = drop("x.mrpack", "x");
  EXPECT_EQ(error(r), content::kNotContentFile);
  for (const auto& n : fs::directory_iterator(mods().parent_path() / "shaderpacks"))
    EXPECT_EQ(n.path().filename(), "fast.zip");  // no temporary file left behind
}

TEST_F(LocalInstallTest, SameModIsReplacedAndANameClashAsks) {
  fs::create_directories(mods());
  testing::write_file(mods() / "sodium-old.jar", simple_jar("sodium"));
  testing::write_file(mods() / "sodium-older.jar.disabled", simple_jar("sodium"));
  testing::write_file(mods() / "a.jar", simple_jar("other"));

  Json r = drop("sodium-new.jar", simple_jar("sodium"));
  ASSERT_EQ(status(r), 200) << to_compact(r);
  EXPECT_EQ(r["data"]["replaced"], (Json{"sodium-old.jar", "sodium-older.jar.disabled"}));
  EXPECT_FALSE(fs::exists(mods() / "sodium-old.jar"));
  EXPECT_EQ(trash_entries(), 2u);

  const std::string a = simple_jar("a");
  r = drop("a.jar", a);
  EXPECT_EQ(r["data"], (Json{{"exists", "a.jar"}, {"type", "mod"}}));
  EXPECT_EQ(testing::read_file(mods() / "a.jar"), simple_jar("other"));
  r = drop("a.jar", a, Json{{"onExists", "keep"}});
  EXPECT_EQ(r["data"]["file"], "a (2).jar");
  // A taken ".disabled" twin counts as taken too (with another id, so it is not replaced).
  fs::remove(mods() / "a (2).jar");
  testing::write_file(mods() / "a (2).jar.disabled", simple_jar("third"));
  const std::string b = simple_jar("b");
  r = drop("a.jar", b, Json{{"onExists", "keep"}});
  EXPECT_EQ(r["data"]["file"], "a (3).jar");
  fs::remove(mods() / "a (3).jar");
  r = drop("a.jar", b, Json{{"onExists", "replace"}});
  EXPECT_EQ(r["data"]["replaced"], Json{"a.jar"});
  EXPECT_EQ(testing::read_file(mods() / "a.jar"), b);
}

TEST_F(LocalInstallTest, UnsafeOrOversizedSourcesAreRefusedBeforeCopying) {
  fs::path big = drops_ / "big.jar";
  { std::ofstream(big).put('x'); }
  fs::resize_file(big, content::kMaxContentFileBytes + 1);
  fs::create_directories(drops_ / "folder.jar");
  fs::create_symlink(drops_ / "big.jar", drops_ / "link.jar");
  ASSERT_EQ(::mkfifo((drops_ / "pipe.jar").c_str(), 0600), 0);
  for (std::string path : {big.string(), std::string("relative/a.jar"), (drops_ / "folder.jar").string(),
                           (drops_ / "link.jar").string(), (drops_ / "pipe.jar").string()}) {
    Json r = request("POST", "/instances/" + id_ + "/install-file", to_compact(Json{{"path", path}}));
    EXPECT_EQ(status(r), 400) << path;
    EXPECT_EQ(error(r), content::kInvalidContentFile) << path;
  }
  EXPECT_FALSE(fs::exists(mods()) && !fs::is_empty(mods()));
}

TEST_F(LocalInstallTest, AGameStartingForTheProfileHoldsTheInstallBack) {
  handle_.state->running_games->lock()->emplace(id_, GameSlot::game());
  EXPECT_EQ(status(drop("m.jar", simple_jar("m"))), 409);
  EXPECT_FALSE(fs::exists(mods() / "m.jar"));
}

TEST_F(LocalInstallTest, RemovalOfOneInstalledFile) {
  fs::create_directories(mods());
  testing::write_file(mods() / "a.jar.disabled", "x");
  const std::string base = "/instances/" + id_ + "/items?type=";
  EXPECT_EQ(status(request("DELETE", base + "mod&file=a.jar")), 404);
  EXPECT_EQ(status(request("DELETE", base + "mods&file=a.jar.disabled")), 400);
  EXPECT_EQ(status(request("DELETE", base + "mod&file=..%2Fx")), 400);
  EXPECT_EQ(status(request("DELETE", base + "mod")), 400);
  Json r = request("DELETE", base + "mod&file=a.jar.disabled");
  EXPECT_EQ(r["data"], (Json{{"deleted", "a.jar.disabled"}}));
  EXPECT_FALSE(fs::exists(mods() / "a.jar.disabled"));
}

}  // namespace
}  // namespace tarvik::content_testing
