// Option lines, name lists and the shared game settings store.
#include "tarvik/backend/game/options/shared_settings.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>
#include <unistd.h>

#include <set>

#include "tarvik/backend/game/options/option_lines.h"
#include "tarvik/testing/temp_dir.h"

namespace tarvik {
namespace {

namespace fs = std::filesystem;
using ::testing::ElementsAre;
using testing::read_file;
using testing::write_file;

TEST(OptionLines, SetLineNameListsAndRemoval) {
  std::vector<std::string> lines = {"resourcePacksX:[]", "resourcePacks", "resourcePacks:[]", "resourcePacks:[\"a\"]"};
  set_option_line(lines, "resourcePacks", "[\"vanilla\"]");
  EXPECT_THAT(lines, ElementsAre("resourcePacksX:[]", "resourcePacks", "resourcePacks:[\"vanilla\"]",
                                 "resourcePacks:[\"a\"]"));
  set_option_line(lines, "lang", "en_us");
  EXPECT_EQ(lines.back(), "lang:en_us");

  EXPECT_EQ(write_text_list_json({}), "[]");
  EXPECT_EQ(write_text_list_json({"vanilla", "a\"b", "t\\\x01\n"}), R"(["vanilla","a\"b","t\\\u0001\n"])");

  auto parsed = parse_text_list_json(" [ \"a\" ,\t\"b\\\"\" ]\r\n");
  ASSERT_TRUE(parsed.ok());
  EXPECT_THAT(*parsed, ElementsAre("a", "b\""));
  EXPECT_TRUE(parse_text_list_json("[]")->empty());
  for (const char* bad : {"[1,2]", "[\"a\"] x", "{}", "", "[\"a\""})
    EXPECT_FALSE(parse_text_list_json(bad).ok()) << bad;
  EXPECT_FALSE(parse_text_list_json("[\"a\"] x").error().empty());

  std::vector<std::string> names = {"a", "b", "a", "ab", "a"};
  remove_equal_texts(names, "a");
  EXPECT_THAT(names, ElementsAre("b", "ab"));

  std::vector<Json> list = {Json(1), Json{{"id", "x"}}, Json{{"name", 5}}, Json{{"name", "p"}, {"n", 1}},
                            Json{{"name", "p"}, {"n", 2}}};
  EXPECT_EQ(find_object_by_name(list, "p").value()["n"], 1);
  EXPECT_FALSE(find_object_by_name(list, "q"));
}

TEST(SharedSettings, KeyClassesFollowTheirSwitches) {
  SyncSettings all{true, true, true, true, true, true, true, true, true, true};
  SyncSettings off = all;
  off.options = false;
  for (const char* key : {"version", "lastServer", "resourcePacks", "incompatibleResourcePacks"})
    EXPECT_FALSE(is_carried_option_key(all, key)) << key;
  EXPECT_FALSE(is_carried_option_key(off, "lang"));

  struct Case {
    const char* key;
    bool SyncSettings::*owner;
  };
  const std::vector<Case> cases = {
      {"key_key.forward", &SyncSettings::controls},   {"autoJump", &SyncSettings::controls},
      {"soundCategory_music", &SyncSettings::sound},  {"chatOpacity", &SyncSettings::chat},
      {"narratorHotkey", &SyncSettings::chat},        {"maxFps", &SyncSettings::video},
      {"useNativeTransport", &SyncSettings::video},   {"darkMojangStudiosBackground", &SyncSettings::video},
      {"lang", &SyncSettings::other_options},         {"modelPart_cape", &SyncSettings::other_options},
      {"ke", &SyncSettings::other_options},           {"cha", &SyncSettings::other_options},
      {"RenderDistance", &SyncSettings::other_options},
  };
  for (const auto& c : cases) {
    SyncSettings s = all;
    EXPECT_TRUE(is_carried_option_key(s, c.key)) << c.key;
    s.*c.owner = false;
    EXPECT_FALSE(is_carried_option_key(s, c.key)) << c.key;
  }

  EXPECT_EQ(read_sync_settings(Json{{"syncOptions", true}, {"syncVideo", "no"}, {"syncServers", true}}),
            (SyncSettings{true, true, true, true, true, true, true, false, false, false}));
}

TEST(SharedSettings, OptionsMapTakesTheLastLineOfAKey) {
  auto map = build_options_map("a:1\nb:2:3\r\nno colon\n:x\nc d:4\na:5\nv:12\r\r\n");
  EXPECT_EQ(map, (OptionsMap{{"a", "5"}, {"b", "2:3"}, {"v", "12"}}));
  EXPECT_EQ(build_options_map(std::string(128, 'k') + ":1\n" + std::string(129, 'l') + ":2").size(), 1u);
  EXPECT_TRUE(build_options_map("non\xC2\xA0" "break:1").empty());
}

TEST(SharedSettings, SharedDocumentsAndSizeLimits) {
  testing::TempDir dir;
  auto shared = shared_options_dir(dir.path());
  ASSERT_TRUE(shared.ok());
  EXPECT_TRUE(fs::is_directory(dir / "shared"));
  EXPECT_FALSE(read_shared_options(*shared, false).value());

  struct Case {
    std::string text;
    std::optional<OptionsMap> map;
  };
  const std::vector<Case> cases = {
      {R"( {"renderDistance":"12","renderClouds":"\"fast\""} )", OptionsMap{{"renderClouds", "\"fast\""}, {"renderDistance", "12"}}},
      {R"({"renderDistance":12})", std::nullopt},
      {R"({"a":"1","a":"2"})", OptionsMap{{"a", "2"}}},
      {"{} x", std::nullopt},
      {"[]", std::nullopt},
  };
  for (const auto& c : cases) {
    write_file(*shared / "options.json", c.text);
    auto r = read_shared_options(*shared, false);
    ASSERT_TRUE(r.ok()) << c.text;
    EXPECT_EQ(*r, c.map) << c.text;
  }
  write_file(*shared / "options-legacy.json", R"({"old":"1"})");
  EXPECT_EQ(read_shared_options(*shared, true).value(), (OptionsMap{{"old", "1"}}));

  write_file(*shared / "options.json", "{}" + std::string(kOptionsFileLimit - 2, ' '));
  EXPECT_TRUE(read_shared_options(*shared, false).ok());
  write_file(*shared / "options.json", "{}" + std::string(kOptionsFileLimit - 1, ' '));
  EXPECT_EQ(read_shared_options(*shared, false).error().status, 422);
  fs::remove(*shared / "options.json");
  fs::create_directory(*shared / "options.json");
  EXPECT_EQ(read_shared_options(*shared, false).error().status, 500);

  // A link where the shared folder belongs is refused.
  testing::TempDir other;
  fs::create_directory(other / "real");
  fs::create_directory_symlink(other / "real", other / "shared");
  EXPECT_EQ(shared_options_dir(other.path()).error().status, 500);
}

TEST(SharedSettings, WriteFlushedReplacesAndLeavesNoTemporaryFile) {
  testing::TempDir dir;
  write_file(dir / "f.txt", "old");
  ASSERT_TRUE(write_file_flushed(dir.path(), dir / "f.txt", "new").ok());
  EXPECT_EQ(read_file(dir / "f.txt"), "new");
  fs::create_directory(dir / "folder");
  EXPECT_EQ(write_file_flushed(dir.path(), dir / "folder", "x").error().status, 500);
  // A rename that fails is 422, and the temporary file is gone.
  EXPECT_EQ(write_file_flushed(dir.path(), dir / "missing" / "f", "x").error().status, 422);
  std::set<std::string> names;
  for (auto& e : fs::directory_iterator(dir.path())) names.insert(e.path().filename().string());
  EXPECT_EQ(names, (std::set<std::string>{"f.txt", "folder"}));
}

TEST(SharedSettings, CommandHistoryMerge) {
  EXPECT_EQ(merge_shared_options_text("/a\n/b\n", "/b\r\n\n/c"), "/a\n/b\n/c\n");
  EXPECT_EQ(merge_shared_options_text("/x\n/y\n", "/x\n"), "/y\n/x\n");
  EXPECT_EQ(merge_shared_options_text(std::nullopt, ""), "\n");
  EXPECT_EQ(merge_shared_options_text("", "\xFF\n"), "\xEF\xBF\xBD\n");
  std::string sixty;
  for (int i = 0; i < 60; ++i) sixty += "/c" + std::to_string(i) + "\n";
  std::string merged = merge_shared_options_text(std::nullopt, sixty);
  EXPECT_EQ(std::count(merged.begin(), merged.end(), '\n'), 50);
  EXPECT_EQ(merged.substr(0, 5), "/c10\n");
}

TEST(SharedSettings, ResourcePackCopy) {
  testing::TempDir dir;
  const fs::path src = dir / "src", dst = dir / "dst";
  write_file(src / "Pack.ZIP", "pack");
  write_file(src / "pack.zip.txt", "no");
  write_file(src / "CON.zip", "device");
  fs::create_directories(src / "x.zip");
  {
    write_file(src / "big.zip", "");
    fs::resize_file(src / "big.zip", 2ull * 1024 * 1024 * 1024);  // sparse
  }
  write_file(dst / ".Pack.ZIP.tarvik-sync", "stale");
  write_file(dst / "own.zip", "kept");
  ASSERT_TRUE(copy_resource_packs_folder(src, dst).ok());
  std::set<std::string> names;
  for (auto& e : fs::directory_iterator(dst)) names.insert(e.path().filename().string());
  EXPECT_EQ(names, (std::set<std::string>{"Pack.ZIP", "own.zip"}));
  EXPECT_EQ(read_file(dst / "Pack.ZIP"), "pack");

  // Same size, other content: size alone decides, the pack stays.
  write_file(dst / "Pack.ZIP", "PACK");
  ASSERT_TRUE(copy_resource_packs_folder(src, dst).ok());
  EXPECT_EQ(read_file(dst / "Pack.ZIP"), "PACK");

  EXPECT_TRUE(copy_resource_packs_folder(dir / "missing", dir / "never").ok());
  EXPECT_FALSE(fs::exists(dir / "never"));
  EXPECT_EQ(copy_resource_packs_folder(src / "Pack.ZIP", dst).error().status, 500);
  fs::create_directory_symlink(src, dir / "link");
  EXPECT_EQ(copy_resource_packs_folder(dir / "link", dst).error().status, 500);
}

}  // namespace
}  // namespace tarvik
