#include "tarvik/backend/packs/settings_files.h"

#include <gtest/gtest.h>

#include <filesystem>

#include "tarvik/testing/temp_dir.h"

namespace tarvik::packs {
namespace {

namespace fs = std::filesystem;
using Lines = std::vector<std::string>;

TEST(SettingsLines, SplitAndWriteKeepTheEndingStyle) {
  EXPECT_EQ(split_file_lines("a\r\nb\n"), (Lines{"a", "b"}));
  EXPECT_EQ(split_file_lines("a\n\n"), (Lines{"a", ""}));
  EXPECT_EQ(split_file_lines("a\rb"), (Lines{"a\rb"}));
  EXPECT_EQ(split_file_lines("a"), (Lines{"a"}));
  EXPECT_EQ(split_file_lines(""), Lines{});

  testing::TempDir dir;
  ASSERT_TRUE(write_text_lines(dir / "crlf.txt", {"a", "b"}, true).ok());
  EXPECT_EQ(testing::read_file(dir / "crlf.txt"), "a\r\nb\r\n");
  ASSERT_TRUE(write_text_lines(dir / "none.txt", {}, false).ok());
  EXPECT_EQ(testing::read_file(dir / "none.txt"), "\n");
  // A failed write leaves the old file and no temporary file behind.
  fs::create_directory(dir / "sub");
  auto blocked = write_text_lines(dir / "sub", {"x"}, false);
  EXPECT_FALSE(blocked.ok());
  EXPECT_EQ(testing::names_in(dir.path()), (Lines{"crlf.txt", "none.txt", "sub"}));
  EXPECT_TRUE(testing::names_in(dir / "sub").empty());
}

TEST(SettingsLines, OptionalReadRefusesLinksFoldersAndNonText) {
  testing::TempDir dir;
  auto missing = read_optional_text_file(dir / "missing.txt", 64);
  ASSERT_TRUE(missing.ok());
  EXPECT_FALSE(missing->has_value());

  testing::write_file(dir / "ok.txt", "vulkan\n");
  testing::write_file(dir / "bad.txt", "\xff\xfe");
  testing::write_file(dir / "big.txt", std::string(65, 'x'));
  fs::create_directory(dir / "folder");
  fs::create_symlink(dir / "ok.txt", dir / "link.txt");
  EXPECT_EQ(read_optional_text_file(dir / "ok.txt", 64)->value(), "vulkan\n");
  struct Row {
    const char* name;
    int status;
    const char* message;
  };
  for (const Row& row : {Row{"folder", 500, "The saved document could not be read."},
                         Row{"link.txt", 500, "The saved document could not be read."},
                         Row{"bad.txt", 400, "Invalid resource pack or shader selection."},
                         Row{"big.txt", 400, "Invalid resource pack or shader selection."}}) {
    auto r = read_optional_text_file(dir / row.name, 64);
    ASSERT_FALSE(r.ok()) << row.name;
    EXPECT_EQ(r.error().status, row.status) << row.name;
    EXPECT_EQ(r.error().message, row.message) << row.name;
  }
}

TEST(Properties, ParseLine) {
  using Pair = std::pair<std::string, std::string>;
  auto parsed = [](std::string_view line) -> std::optional<Pair> {
    auto p = parse_property_line(line);
    if (!p) return std::nullopt;
    return Pair{std::string(p->first), std::string(p->second)};
  };
  EXPECT_EQ(parsed("  key = value  "), (Pair{"key", "value  "}));
  EXPECT_EQ(parsed("key"), (Pair{"key", ""}));
  EXPECT_EQ(parsed("key:x=y"), (Pair{"key", "x=y"}));
  EXPECT_EQ(parsed("\tkey\fvalue"), (Pair{"key", "value"}));
  EXPECT_EQ(parsed("# comment"), std::nullopt);
  EXPECT_EQ(parsed("! comment"), std::nullopt);
  EXPECT_EQ(parsed("   "), std::nullopt);
}

TEST(Properties, ReadTakesTheLastLineAndResolvesEscapes) {
  EXPECT_EQ(read_property({"shaderPack=a", "shaderPack=b"}, "shaderPack"), "b");
  EXPECT_EQ(read_property({"shaderPack=\\u00e9\\qx\\"}, "shaderPack"), "\xc3\xa9qx");
  EXPECT_EQ(read_property({"k=\\t\\n\\u+41"}, "k"), "\t\nA");
  EXPECT_EQ(read_property({"k=\\uZZ\\u+41"}, "k"), "+41");  // the escape took "ZZ\\u" and gave nothing
  // An unpaired surrogate skips the line; the earlier one counts.
  EXPECT_EQ(read_property({"k=first", "k=\\uD800"}, "k"), "first");
  EXPECT_EQ(read_property({"k=\\uD83D\\uDE00"}, "k"), "\xF0\x9F\x98\x80");
  EXPECT_EQ(read_property({"other=1"}, "k"), std::nullopt);
}

TEST(Properties, SetReplacesTheFirstLineAndDropsLaterOnes) {
  Lines lines{"# top", "shaderPack=a", "x=1", "shaderPack=b"};
  set_property(lines, "shaderPack", "c");
  EXPECT_EQ(lines, (Lines{"# top", "shaderPack=c", "x=1"}));
  set_property(lines, "enableShaders", "true");
  EXPECT_EQ(lines.back(), "enableShaders=true");

  EXPECT_EQ(escape_property_value(" :x"), "\\ \\:x");
  EXPECT_EQ(escape_property_value("a b#=!\\\t"), "a b\\#\\=\\!\\\\\\t");
  EXPECT_EQ(escape_property_value("\xc3\xa9"), "\\u00E9");
  EXPECT_EQ(escape_property_value("\xF0\x9F\x98\x80"), "\\uD83D\\uDE00");
  // What is written reads back as it was.
  Lines round;
  set_property(round, "k", " a:\xc3\xa9\xF0\x9F\x98\x80\n");
  EXPECT_EQ(read_property(round, "k"), " a:\xc3\xa9\xF0\x9F\x98\x80\n");
}

}  // namespace
}  // namespace tarvik::packs
