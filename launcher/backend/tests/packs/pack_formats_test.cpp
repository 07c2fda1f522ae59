#include "tarvik/backend/packs/pack_formats.h"

#include <gtest/gtest.h>

#include "pack_test_support.h"

namespace tarvik::packs {
namespace {

namespace fs = std::filesystem;
using packs_testing::write_client;
using packs_testing::write_zip;

constexpr std::uint32_t kOpenMinor = 4294967295u;

PackMcmetaCheck ok(std::uint32_t lo, std::uint32_t lo_minor, std::uint32_t hi, std::uint32_t hi_minor,
                   bool overlays = true) {
  return PackReadable{{{lo, lo_minor}, {hi, hi_minor}}, overlays};
}
PackMcmetaCheck ok(std::uint32_t lo, std::uint32_t hi) { return ok(lo, 0, hi, 0); }
PackMcmetaCheck repair(std::uint32_t lo, std::uint32_t hi) { return PackNeedsRepair{lo, hi}; }
PackMcmetaCheck broken(const char* m) { return PackBroken{m}; }

TEST(PackMcmeta, JudgedByTheRulesOfTheGamesEra) {
  struct Row {
    const char* text;
    std::optional<std::uint32_t> game;
    PackMcmetaCheck expected;
  };
  const char* kMissing = "pack_format is missing; this Minecraft version needs it.";
  const char* kNone = "pack.mcmeta declares no pack format.";
  const char* kInside = "Packs that also support formats up to 64 need a pack_format inside their range.";
  const Row rows[] = {
      {"\xEF\xBB\xBF{\"pack\":{\"pack_format\":34}}", 34, ok(34, 34)},
      {"", 34, broken("pack.mcmeta is not valid JSON.")},
      {R"([1])", 34, broken("pack.mcmeta has no pack section.")},
      {R"({"pack":[]})", 34, broken("pack.mcmeta has no pack section.")},
      {R"({"pack":{}})", 34, broken(kMissing)},
      {R"({"pack":{}})", 69, broken(kNone)},
      {R"({"pack":{}})", std::nullopt, broken(kNone)},
      {R"({"pack":{"pack_format":34}})", 69, ok(34, 34)},
      {R"({"pack":{"pack_format":69}})", 69, repair(69, 69)},
      {R"({"pack":{"pack_format":34,"supported_formats":[34,75]}})", 69, repair(34, 75)},
      {R"({"pack":{"pack_format":80,"supported_formats":[34,75]}})", 69, broken(kInside)},
      {R"({"pack":{"pack_format":34,"supported_formats":[10,60]}})", 69, ok(10, 60)},
      {R"({"pack":{"pack_format":10,"supported_formats":[5,20]}})", 15, ok(5, 20)},
      {R"({"pack":{"pack_format":10,"supported_formats":[5,20]}})", 69,
       broken("pack_format is missing or outside supported_formats.")},
      {R"({"pack":{"pack_format":34,"supported_formats":{"min_inclusive":30,"max_inclusive":40}}})", 34, ok(30, 40)},
      {R"({"pack":{"pack_format":34,"supported_formats":[40,30]}})", 34,
       broken("supported_formats is not a valid range.")},
      {R"({"pack":{"supported_formats":[90,95]}})", 69, repair(90, 95)},
      {R"({"pack":{"min_format":65,"max_format":[70,2]}})", 69, ok(65, 0, 70, 2)},
      {R"({"pack":{"min_format":65,"max_format":70}})", 69, ok(65, 0, 70, kOpenMinor)},
      {R"({"pack":{"min_format":[66,1],"max_format":[66,0]}})", 69, broken("min_format is greater than max_format.")},
      {R"({"pack":{"min_format":65}})", 69, broken("pack.mcmeta must declare both min_format and max_format.")},
      {R"({"pack":{"min_format":"65","max_format":70}})", 69, broken("min_format or max_format is not a valid format.")},
      {R"({"pack":{"min_format":65,"max_format":70,"pack_format":80}})", 69, repair(65, 70)},
      {R"({"pack":{"min_format":34,"max_format":75}})", 69,
       broken("Packs that also support formats up to 64 need supported_formats.")},
      {R"({"pack":{"min_format":34,"max_format":75,"supported_formats":[35,75],"pack_format":34}})", 69,
       broken("supported_formats disagrees with min_format and max_format.")},
      {R"({"pack":{"min_format":34,"max_format":75,"supported_formats":[34,64],"pack_format":34}})", 69,
       ok(34, 0, 75, kOpenMinor)},
      {R"({"pack":{"min_format":34,"max_format":75,"supported_formats":[34,75],"pack_format":14}})", 69,
       broken("Packs that also support formats up to 64 need a matching pack_format.")},
      {R"({"pack":{"pack_format":34.0}})", 34, broken("pack_format is not a whole number.")},
      {R"({"pack":{"pack_format":"34"}})", 34, broken("pack_format is not a whole number.")},
      {R"({"pack":{"pack_format":4294967296}})", 34, broken("pack_format is not a whole number.")},
      // Overlays: always fine in the old era; in the new one an entry with only formats is not.
      {R"({"pack":{"pack_format":34},"overlays":{"entries":[{"formats":[30,40]}]}})", 34, ok(34, 34)},
      {R"({"pack":{"pack_format":34},"overlays":{"entries":[{"formats":[30,40]}]}})", 69, ok(34, 0, 34, 0, false)},
      {R"({"pack":{"pack_format":34},"overlays":{"entries":[{"formats":[30,40],"min_format":30,"max_format":40}]}})",
       69, ok(34, 34)},
      {R"({"pack":{"min_format":65,"max_format":70},"overlays":{"entries":[{"min_format":66,"max_format":67}]}})", 69,
       ok(65, 0, 70, kOpenMinor)},
      {R"({"pack":{"min_format":65,"max_format":70},"overlays":{"entries":[{"min_format":66,"max_format":67,"formats":66}]}})",
       69, ok(65, 0, 70, kOpenMinor, false)},
  };
  for (const Row& row : rows) EXPECT_EQ(parse_pack_mcmeta(row.text, row.game), row.expected) << row.text;
}

TEST(PackMcmeta, ReadFromFoldersAndArchives) {
  testing::TempDir dir;
  const std::string meta = packs_testing::mcmeta(34);
  fs::create_directories(dir / "folder");
  testing::write_file(dir / "folder" / "pack.mcmeta", meta);
  fs::create_directories(dir / "empty");
  write_zip(dir / "a.zip", {{"pack.mcmeta", meta}});
  write_zip(dir / "nested.zip", {{"x/pack.mcmeta", meta}});
  write_zip(dir / "huge.zip", {{"pack.mcmeta", std::string(1024 * 1024 + 1, ' ')}});
  testing::write_file(dir / "plain.zip", "not an archive");
  EXPECT_EQ(read_pack_mcmeta_file(dir / "folder").value(), meta);
  EXPECT_EQ(read_pack_mcmeta_file(dir / "a.zip").value(), meta);
  for (const char* empty : {"empty", "nested.zip", "huge.zip", "plain.zip"})
    EXPECT_EQ(read_pack_mcmeta_file(dir / empty).value(), "") << empty;

  fs::create_symlink(dir / "a.zip", dir / "link.zip");
  fs::create_directories(dir / "linked");
  fs::create_symlink(dir / "folder" / "pack.mcmeta", dir / "linked" / "pack.mcmeta");
  for (const char* refused : {"link.zip", "linked"}) {
    auto r = read_pack_mcmeta_file(dir / refused);
    ASSERT_FALSE(r.ok()) << refused;
    EXPECT_EQ(r.error().status, 500);
  }
}

TEST(GameFormats, ClientArchiveFirstThenTheTable) {
  testing::TempDir home;
  EXPECT_EQ(game_pack_format(home.path(), "1.21.10"), (PackFormat{69, 0}));
  EXPECT_EQ(game_pack_format(home.path(), "26.3"), (PackFormat{97, 1}));
  EXPECT_EQ(game_pack_format(home.path(), "1.99"), std::nullopt);
  EXPECT_EQ(game_pack_format(home.path(), ".."), std::nullopt);
  write_client(home.path(), "1.21.10",
               Json{{"world_version", 4556}, {"pack_version", {{"resource_major", 69}, {"resource_minor", 1}}}});
  write_client(home.path(), "old", Json{{"pack_version", {{"resource", 15}, {"data", 12}}}});
  EXPECT_EQ(game_pack_format(home.path(), "1.21.10"), (PackFormat{69, 1}));
  EXPECT_EQ(game_pack_format(home.path(), "old"), (PackFormat{15, 0}));
  EXPECT_EQ(game_world_version(home.path(), "1.21.10"), 4556u);
  EXPECT_EQ(game_world_version(home.path(), "old"), std::nullopt);
  EXPECT_EQ(game_world_version(home.path(), "1.21.1"), std::nullopt);  // no table for data versions

  // A linked versions folder: only the table counts.
  testing::TempDir other;
  fs::rename(home / "gamedata" / "versions", other / "versions");
  fs::create_symlink(other / "versions", home / "gamedata" / "versions");
  EXPECT_EQ(game_pack_format(home.path(), "1.21.10"), (PackFormat{69, 0}));
  EXPECT_EQ(game_pack_format(home.path(), "old"), std::nullopt);
}

}  // namespace
}  // namespace tarvik::packs
