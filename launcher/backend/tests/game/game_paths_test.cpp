#include "tarvik/backend/game/game_paths.h"

#include <gtest/gtest.h>

#include "tarvik/testing/temp_dir.h"

namespace tarvik {
namespace {

namespace fs = std::filesystem;

TEST(SafePathComponent, AcceptsAndRefuses) {
  for (const std::string& ok : std::vector<std::string>{"asm-9.7.jar", "fabric-loader-0.16.10.jar", "a name", "a_b+c-1", "me@host", ".hidden",
                         "COM10", "CONSOLE", std::string(240, 'a')})
    EXPECT_TRUE(is_safe_path_component(ok)) << ok;
  for (const std::string& bad : std::vector<std::string>{"", ".", "..", "name.", "name ", "con", "Con.txt", "CON.txt", "nul.tar.gz", "LPT0", "COM9.jar",
                          "a:b", "a/b", "a\\b", "100%", "caf\xC3\xA9", std::string(241, 'a')})
    EXPECT_FALSE(is_safe_path_component(bad)) << bad;
}

TEST(GamedataSubdir, CreatesFoldersOnTheWay) {
  testing::TempDir tmp;
  auto file = gamedata_subdir(tmp.path(), "versions/1.21.1/client.jar", false);
  ASSERT_TRUE(file.ok());
  EXPECT_EQ(*file, tmp.path() / "versions" / "1.21.1" / "client.jar");
  EXPECT_TRUE(fs::is_directory(tmp.path() / "versions" / "1.21.1"));
  EXPECT_FALSE(fs::exists(*file));
  auto folder = gamedata_subdir(tmp.path(), "versions/1.21.1/client.jar", true);
  ASSERT_TRUE(folder.ok());
  EXPECT_TRUE(fs::is_directory(*folder));
}

TEST(GamedataSubdir, RefusesBadNamesLinksAndWrongKinds) {
  testing::TempDir tmp;
  for (const char* rel : {"", "/a", "a/", "a//b", "a/../b", "..", "CON.txt", "x/nul/y"}) {
    auto r = gamedata_subdir(tmp.path(), rel, false);
    ASSERT_FALSE(r.ok()) << rel;
    EXPECT_EQ(r.error().status, 422) << rel;
    EXPECT_EQ(r.error().message, "Game metadata, profile options, or local files are invalid.");
  }
  // A link inside the base: refused, nothing made behind it.
  fs::create_directories(tmp / "elsewhere");
  fs::create_directory_symlink(tmp / "elsewhere", tmp / "versions");
  auto linked = gamedata_subdir(tmp.path(), "versions/1.21.1/client.jar", false);
  ASSERT_FALSE(linked.ok());
  EXPECT_EQ(linked.error().status, 500);
  EXPECT_TRUE(fs::is_empty(tmp / "elsewhere"));
  // A file where a folder belongs, and a folder where the file belongs.
  testing::write_file(tmp / "libraries", "x");
  EXPECT_EQ(gamedata_subdir(tmp.path(), "libraries/a.jar", false).error().status, 500);
  fs::create_directories(tmp / "dir" / "client.jar");
  EXPECT_EQ(gamedata_subdir(tmp.path(), "dir/client.jar", false).error().status, 500);
  // A linked base.
  fs::create_directory_symlink(tmp / "elsewhere", tmp / "base-link");
  EXPECT_EQ(gamedata_subdir(tmp / "base-link", "a", false).error().status, 500);
}

TEST(OpenRegularFile, RefusesLinksAndFolders) {
  testing::TempDir tmp;
  testing::write_file(tmp / "f", "x");
  fs::create_symlink(tmp / "f", tmp / "link");
  EXPECT_TRUE(open_regular_file(tmp / "f").ok());
  EXPECT_EQ(open_regular_file(tmp / "link").error().status, 500);
  EXPECT_EQ(open_regular_file(tmp.path()).error().status, 500);
  EXPECT_EQ(open_regular_file(tmp / "missing").error().message, "The saved document could not be read.");
}

}  // namespace
}  // namespace tarvik
