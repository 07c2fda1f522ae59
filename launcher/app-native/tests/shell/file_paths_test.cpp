// Relative paths from the file views: joined inside the profile, opened beneath it, and the
// files the text editor takes.
#include "shell/file_paths.h"

#include <fcntl.h>
#include <gtest/gtest.h>

#include "shell/config_format.h"
#include "tarvik/testing/temp_dir.h"

namespace tarvik::app {
namespace {

namespace fs = std::filesystem;
using testing::TempDir;

TEST(PathJoinRelative, StaysInsideTheBaseFolder) {
  TempDir tmp;
  const fs::path base = tmp / "p1";
  fs::create_directories(base / "config");
  fs::create_directories(tmp / "other");
  fs::create_directory_symlink(tmp / "other", base / "away");
  fs::create_directory_symlink("config", base / "inner");

  const struct {
    const char* relative;
    std::optional<fs::path> joined;
  } cases[] = {
      {"config/sodium.json", base / "config" / "sodium.json"},  // before the file exists
      {"//config//a.txt", base / "config" / "a.txt"},
      {"", base},
      {"inner/a.txt", base / "inner" / "a.txt"},  // a link that stays inside
      {"../other", std::nullopt},
      {"config/./a", std::nullopt},
      {"C:/x", std::nullopt},
      {"a\\b", std::nullopt},
      {"away/a.txt", std::nullopt},  // a harmless-looking link that leads out
      {"away", std::nullopt},
      {"missing/a.txt", std::nullopt},  // no folder to hold it
  };
  for (const auto& c : cases) EXPECT_EQ(path_join_relative(base, c.relative), c.joined) << c.relative;
  EXPECT_FALSE(path_join_relative(tmp / "gone", ""));
}

TEST(PathJoinRelative, TheOpenBeneathRefusesALinkSwappedInAfterTheCheck) {
  TempDir tmp;
  const fs::path base = tmp / "p1";
  testing::write_file(base / "config" / "a.txt", "inside");
  testing::write_file(tmp / "other" / "a.txt", "outside");
  fs::create_directory_symlink("config", base / "inner");

  ASSERT_TRUE(path_join_relative(base, "inner/a.txt"));
  EXPECT_TRUE(open_inside(base, "inner/a.txt", O_RDONLY).ok());

  ASSERT_TRUE(path_join_relative(base, "config/a.txt"));
  fs::rename(base / "config", tmp / "old-config");
  fs::create_directory_symlink(tmp / "other", base / "config");
  auto swapped = open_inside(base, "config/a.txt", O_RDONLY);
  EXPECT_FALSE(swapped.ok());
  EXPECT_FALSE(open_inside(base, "../other/a.txt", O_RDONLY).ok());
}

TEST(TextEditable, ByNameAndSize) {
  const struct {
    const char* name;
    std::uint64_t size;
    bool is_dir;
    bool editable;
  } cases[] = {
      {"OPTIONS.TXT", 2'097'152, false, true}, {"OPTIONS.TXT", 2'097'153, false, false},
      {"world.snbt", 10, false, true},         {"a.toml", 10, false, true},
      {"notes.md", 10, false, false},          {"Sodium.JSON", 10, false, true},
      {"b.json5", 1, false, true},             {"c.YAML", 1, false, true},
      {"d.yml", 1, false, true},               {"e.Properties", 1, false, true},
      {"config.txt", 0, true, false},          {"mod.jar", 1, false, false},
  };
  for (const auto& c : cases)
    EXPECT_EQ(is_text_editable(FolderEntry{c.name, c.size, 0, c.is_dir}), c.editable) << c.name << " " << c.size;
}

TEST(ConfigFormat, ByNameOnly) {
  const std::pair<const char*, std::optional<ConfigFormat>> cases[] = {
      {"config/sodium.json", ConfigFormat::Json}, {"a.JSON5", ConfigFormat::Json},
      {"x/b.toml", ConfigFormat::Toml},           {"server.properties", ConfigFormat::KeyValue},
      {"a.cfg", ConfigFormat::KeyValue},          {"b.INI", ConfigFormat::KeyValue},
      {"options.txt", ConfigFormat::KeyValue},    {"OPTIONS.TXT", ConfigFormat::KeyValue},
      {"config/options.txt", std::nullopt},       {"notes.txt", std::nullopt},
      {"", std::nullopt},                         {"a.yaml", std::nullopt},
  };
  for (const auto& [name, format] : cases) EXPECT_EQ(config_format_of(name), format) << name;
}

}  // namespace
}  // namespace tarvik::app
