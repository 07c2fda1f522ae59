#include "replies/reply_texts.h"

#include <gtest/gtest.h>
#include <stdlib.h>

#include "replies/handler_utils.h"
#include "replies_test_support.h"
#include "tarvik/testing/temp_dir.h"

namespace tarvik::app {
namespace {

using testing::ReplyReaderTest;

using testing::parse;

class ReplyTexts : public ReplyReaderTest {};

TEST_F(ReplyTexts, damaged_files_and_items_left_off) {
  Json files = parse(R"(["config/servers.json", "Servers.json", 3, "news.json", "a/b/other.dat"])");
  EXPECT_EQ(describe_damaged_files(&files), (std::vector<std::string>{"Your server list", "The file Servers.json",
                                                                      "The saved news", "The file other.dat"}));
  Json missing = parse(R"(["Tarvik cloak", "Red hat", null])");
  EXPECT_EQ(not_put_on_texts(&missing),
            (std::vector<std::string>{"Its Tarvik cloak wasn't put on: it's gone.", "Red hat wasn't put on."}));
}

TEST_F(ReplyTexts, version_parts) {
  struct Case {
    const char* version;
    std::vector<std::uint32_t> parts;
  } cases[] = {
      {"+1.2", {1, 2}}, {"1.2-pre.3.4", {1, 2, 0}}, {"1.x", {1, 0}}, {"1.0.0", {1, 0, 0}}, {"", {0}},
      {"+", {0}},       {"4294967296.1", {0, 1}},   {"1.+", {1, 0}}, {"1..2", {1, 0, 2}},  {"-5", {0, 5}},
  };
  for (const Case& c : cases) EXPECT_EQ(version_parts_u32(c.version), c.parts) << c.version;
  EXPECT_EQ(version_parts_u64("4294967296.1"), (std::vector<std::uint64_t>{4294967296ull, 1}));
  EXPECT_EQ(version_parts_u64("18446744073709551616"), (std::vector<std::uint64_t>{0}));
}

TEST_F(ReplyTexts, changed_settings_and_table_names) {
  std::vector<ConfigValue> read{true, ConfigNumber{"1.0"}, std::string("a"), std::string("1")};
  std::vector<ConfigValue> current{true, ConfigNumber{"1"}, std::string("a"), ConfigNumber{"1"}};
  auto changed = changed_settings(read, current);
  ASSERT_EQ(changed.size(), 2u);
  EXPECT_EQ(changed[0].first, 1u);
  EXPECT_EQ(changed[1].first, 3u);  // a word and a number with the same text differ in kind

  EXPECT_EQ(read_config_keys(R"( a . "b" )"), (std::vector<std::string>{"a", "b"}));
  EXPECT_EQ(read_config_keys("a..b"), (std::vector<std::string>{"a", "", "b"}));
}

TEST_F(ReplyTexts, tour_scene_filter_reads_the_environment_each_time) {
  ::unsetenv("TARVIK_TOUR_ONLY");
  EXPECT_FALSE(tour_scene_skipped("12-mods"));
  struct Case {
    const char* only;
    const char* scene;
    bool skipped;
  } cases[] = {
      {"", "40-news", false},           {"12,", "40-news", false},    {" 12 , 40- ", "40-news", false},
      {" 12 , 40- ", "12-mods", false}, {" 12 , 40- ", "41-x", true}, {"MODS", "mods", true},
  };
  for (const Case& c : cases) {
    ::setenv("TARVIK_TOUR_ONLY", c.only, 1);
    EXPECT_EQ(tour_scene_skipped(c.scene), c.skipped) << c.only << " / " << c.scene;
  }
  ::unsetenv("TARVIK_TOUR_ONLY");

  FakeEnvironment env{{"TARVIK_TOUR_ONLY", "x\xFF"}, {"TARVIK_TOUR_UNTIL", "01-home"}, {"TARVIK_TOUR_LOOK", "Light"}};
  EXPECT_FALSE(tour_scene_skipped("00", env));  // not UTF-8: unset
  EXPECT_TRUE(tour_ends_at_scene("01-home", env));
  EXPECT_FALSE(tour_ends_at_scene("01-homes", env));
  env.set("TARVIK_TOUR_UNTIL", "01");
  EXPECT_FALSE(tour_ends_at_scene("01-home", env));
  EXPECT_FALSE(tour_look_is_light(env));
  env.set("TARVIK_TOUR_LOOK", "light ");
  EXPECT_FALSE(tour_look_is_light(env));
  env.set("TARVIK_TOUR_LOOK", "light");
  EXPECT_TRUE(tour_look_is_light(env));
}

TEST_F(ReplyTexts, optional_value_filters) {
  ProfileBusySets busy{{}, {}, {"p"}};
  EXPECT_FALSE(keep_if_profile_idle(std::optional<int>(1), busy, "p"));
  EXPECT_EQ(keep_if_profile_idle(std::optional<int>(1), busy, "q"), 1);
  EXPECT_FALSE(keep_unless_in_set(std::string("t"), {"k"}, "k"));
  EXPECT_EQ(keep_unless_in_set(std::string("t"), {"k"}, "K"), "t");
  std::vector<ProfileEntry> profiles{{"abc", "", "", "", {}}};
  EXPECT_FALSE(keep_known_profile_id(std::string("ABC"), profiles));
  EXPECT_EQ(keep_known_profile_id(std::string("abc"), profiles), "abc");

  tarvik::testing::TempDir dir;
  tarvik::testing::write_file(dir / "f", "");
  std::filesystem::create_symlink(dir / "f", dir / "good");
  std::filesystem::create_symlink(dir / "gone", dir / "dangling");
  EXPECT_TRUE(keep_existing_path((dir / "good").string()));
  EXPECT_FALSE(keep_existing_path((dir / "dangling").string()));
  EXPECT_FALSE(keep_existing_path((dir / "f" / "under-a-file").string()));
}

TEST_F(ReplyTexts, failed_import_text) {
  EXPECT_EQ(profile_import_failed_text(std::string("Pack")), "Pack didn't import");
  EXPECT_EQ(profile_import_failed_text(std::nullopt), "A profile didn't import");
  use_german(R"({"{profile} didn't import": "{profile} wurde nicht importiert"})");
  EXPECT_EQ(profile_import_failed_text(std::nullopt).find("{profile}"), std::string::npos);
  EXPECT_EQ(profile_import_failed_text(std::string("Pack")), "Pack wurde nicht importiert");
}

}  // namespace
}  // namespace tarvik::app
