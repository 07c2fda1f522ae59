// Reading, listing, expiring and restoring trash entries, and the small folder operations.
#include <gtest/gtest.h>

#include "files/trash.h"
#include "tarvik/testing/temp_dir.h"
#include "tarvik/testing/zip_bytes.h"

namespace tarvik::files {
namespace {

namespace fs = std::filesystem;
using testing::names_in;
using testing::read_file;
using testing::write_file;

constexpr std::uint64_t kNow = 1'700'000'000'000;

class TrashEntries : public ::testing::Test {
 protected:
  void SetUp() override { profile_ = dir_.path() / "profile"; }
  // An entry folder holding `from` (when given) and the item (when given).
  fs::path entry(const std::string& id, std::optional<std::string> from, std::optional<std::string> item,
                 std::string content = "x") {
    fs::path e = trash_folder(profile_) / id;
    fs::create_directories(e);
    if (from) write_file(e / "from", *from);
    if (item) write_file(e / *item, content);
    return e;
  }
  testing::TempDir dir_;
  fs::path profile_;
};

TEST_F(TrashEntries, OriginsTakeOnlyTheFourForms) {
  const std::pair<std::string, bool> cases[] = {
      {"mods\n", true},   {" shaderpacks ", true}, {"resourcepacks", true}, {"saves/World A/datapacks", true},
      {"/mods", false},   {"mods/", false},        {"Mods", false},         {"config", false},
      {"saves/../datapacks", false}, {"saves/a/b/datapacks", false}, {"saves\\W\\datapacks", false},
      {"saves/datapacks", false},    {"\xff", false},
  };
  for (const auto& [text, ok] : cases) {
    fs::path e = entry("1-0", text, std::nullopt);
    EXPECT_EQ(read_trash_origin(e).has_value(), ok) << text;
  }
  EXPECT_FALSE(read_trash_origin(entry("2-0", std::nullopt, "a.jar")));
}

TEST_F(TrashEntries, ListingExpiresOldAndNamelessEntriesAndSortsNewestFirst) {
  const std::uint64_t cutoff = kNow - kTrashKeepMillis;
  entry(std::to_string(cutoff) + "-0", "mods", "edge.jar");
  entry(std::to_string(cutoff - 1) + "-0", "mods", "old.jar");
  entry("abc-1", "mods", "letters.jar");
  entry("-5", "mods", "hyphen.jar");
  entry(std::to_string(kNow) + "-0", std::nullopt, "nofrom.jar");
  entry(std::to_string(kNow) + "-1", "mods", std::nullopt);
  entry(std::to_string(kNow - 5) + "-0", "resourcepacks", "pack.zip.disabled");
  entry(std::to_string(kNow - 5) + "-1", "saves/W/datapacks", "dp.zip");
  write_file(trash_folder(profile_) / "stray.txt", "s");
  fs::path jar = entry("+" + std::to_string(kNow - 1) + "-0", "mods", "sodium.jar.disabled");
  testing::write_zip_files(jar / "sodium.jar.disabled", {{"fabric.mod.json", R"({"id":"sodium","name":"Sodium"})"}});

  Json list = list_trash(profile_, kNow);
  std::vector<std::string> order;
  for (const auto& r : list) order.push_back(r["file"].get<std::string>() + "|" + r["title"].get<std::string>());
  // Equal times keep the listing's order, which the platform chooses.
  ASSERT_EQ(order.size(), 4u);
  EXPECT_EQ(order[0], "sodium.jar.disabled|Sodium");
  EXPECT_EQ(order[3], "edge.jar|edge");
  EXPECT_EQ(list[0], (Json{{"id", "+" + std::to_string(kNow - 1) + "-0"}, {"file", "sodium.jar.disabled"},
                           {"title", "Sodium"}, {"kind", "mod"}, {"folder", "mods"}, {"deletedAt", kNow - 1},
                           {"icon", ""}}));
  for (const auto& r : list)
    if (r["file"] == "dp.zip") {
      EXPECT_EQ(r["kind"], "datapack");
    }

  const auto left = names_in(trash_folder(profile_));
  for (const std::string& gone : {std::to_string(cutoff - 1) + "-0", std::string("abc-1"), std::string("-5")})
    EXPECT_EQ(std::count(left.begin(), left.end(), gone), 0) << gone;
  for (const std::string& kept : {std::to_string(kNow) + "-0", std::to_string(kNow) + "-1", std::string("stray.txt")})
    EXPECT_EQ(std::count(left.begin(), left.end(), kept), 1) << kept;
}

TEST_F(TrashEntries, ListingRemovesNothingThroughALinkedTrash) {
  fs::create_directories(dir_.path() / "elsewhere/Documents");
  fs::create_directories(profile_ / "tarvik");
  fs::create_directory_symlink(dir_.path() / "elsewhere", trash_folder(profile_));
  EXPECT_EQ(list_trash(profile_, kNow), Json::array());
  EXPECT_TRUE(fs::exists(dir_.path() / "elsewhere/Documents"));
}

TEST_F(TrashEntries, RestorePutsTheItemBackAndMakesItsFolders) {
  entry("1-0", "shaderpacks", "bsl.zip", "shader");
  EXPECT_EQ(restore_from_trash(profile_, "1-0"), (Json{{"ok", true}, {"file", "bsl.zip"}, {"kind", "shader"}}));
  EXPECT_EQ(read_file(profile_ / "shaderpacks/bsl.zip"), "shader");
  EXPECT_FALSE(fs::exists(trash_folder(profile_) / "1-0"));

  entry("2-0", "saves/World A/datapacks", "dp.zip", "dp");
  EXPECT_EQ(restore_from_trash(profile_, "2-0")["kind"], "datapack");
  EXPECT_EQ(read_file(profile_ / "saves/World A/datapacks/dp.zip"), "dp");

  // Age plays no part in a restore.
  entry("0-0", "mods", "ancient.jar");
  EXPECT_EQ(restore_from_trash(profile_, "0-0")["ok"], true);
}

TEST_F(TrashEntries, RestoreRefusals) {
  const Json refused = Json{{"ok", false}};
  entry("1-0", "mods", "a.jar", "trashed");
  for (const char* id : {"", ".", "..", "1-0/", "../trash/1-0", "a\\b"}) EXPECT_EQ(restore_from_trash(profile_, id), refused) << id;
  entry("2-0", "mods", std::nullopt);
  EXPECT_EQ(restore_from_trash(profile_, "2-0"), refused);

  // A name and its ".disabled" twin are the same content, both ways; ".DISABLED" is no twin.
  write_file(profile_ / "mods/a.jar.disabled", "kept");
  EXPECT_EQ(restore_from_trash(profile_, "1-0"), (Json{{"ok", false}, {"error", "taken"}, {"file", "a.jar"}}));
  entry("3-0", "mods", "b.jar.disabled.disabled");
  write_file(profile_ / "mods/b.jar", "kept");
  EXPECT_EQ(restore_from_trash(profile_, "3-0")["error"], "taken");
  entry("4-0", "mods", "c.jar.DISABLED");
  write_file(profile_ / "mods/c.jar", "kept");
  EXPECT_EQ(restore_from_trash(profile_, "4-0")["ok"], true);
  EXPECT_EQ(read_file(trash_folder(profile_) / "1-0/a.jar"), "trashed");
  EXPECT_EQ(read_file(profile_ / "mods/a.jar.disabled"), "kept");
}

TEST_F(TrashEntries, RestoreNeverWritesThroughALinkedWorld) {
  fs::create_directories(dir_.path() / "outside");
  fs::create_directories(profile_ / "saves");
  fs::create_directory_symlink(dir_.path() / "outside", profile_ / "saves/World");
  entry("1-0", "saves/World/datapacks", "dp.zip");
  EXPECT_EQ(restore_from_trash(profile_, "1-0"), (Json{{"ok", false}}));
  EXPECT_TRUE(fs::is_empty(dir_.path() / "outside"));
  EXPECT_TRUE(fs::exists(trash_folder(profile_) / "1-0/dp.zip"));
}

TEST(TrashRecords, TimeOrderIsStableAndMissingTimesSortLast) {
  Json records = Json::array({Json{{"n", 1}}, Json{{"n", 2}, {"deletedAt", 5}}, Json{{"n", 3}, {"deletedAt", -4}},
                              Json{{"n", 4}, {"deletedAt", 5}}, Json{{"n", 5}, {"deletedAt", 9}}, Json("x")});
  sort_by_time_field(records);
  std::vector<int> order;
  for (const auto& r : records) order.push_back(r.is_object() ? r["n"].get<int>() : 0);
  EXPECT_EQ(order, (std::vector<int>{5, 2, 4, 1, 3, 0}));
}

TEST(FolderNames, CountsModFilesAndTrimsDots) {
  testing::TempDir dir;
  for (const char* name : {"a.jar", "B.ZIP", "c.jar.disabled", "d.JAR.Disabled.DISABLED", ".jar", "e.jar.txt",
                           "abc.disabled", "notes.txt"})
    write_file(dir / name, "x");
  fs::create_directory(dir / "folder.jar");
  EXPECT_EQ(count_mod_files(dir.path()), 6u);
  EXPECT_EQ(count_mod_files(dir / "missing"), 0u);

  FolderEntryNames names(dir.path());
  std::size_t seen = 0;
  while (names.next()) ++seen;
  EXPECT_EQ(seen, 9u);
  EXPECT_FALSE(names.next());

  EXPECT_EQ(trim_leading_dots(".minecraft"), "minecraft");
  EXPECT_EQ(trim_leading_dots("..."), "");
  EXPECT_EQ(trim_leading_dots("my.pack.v2"), "my.pack.v2");
}

}  // namespace
}  // namespace tarvik::files
