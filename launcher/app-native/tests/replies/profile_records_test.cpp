#include "replies/profile_records.h"

#include <gtest/gtest.h>

#include "app/readers.h"
#include "replies/lenient.h"
#include "replies/lookups.h"
#include "replies_test_support.h"
#include "tarvik/base64.h"
#include "tarvik/ui/draw_context.h"
#include "tarvik/ui/widgets/text.h"
#include "theme/appearance.h"

namespace tarvik::app {
namespace {

using testing::ReplyReaderTest;

using testing::parse;

class ProfileRecords : public ReplyReaderTest {};

TEST_F(ProfileRecords, whole_numbers_accept_only_unsigned_integers) {
  // 2048.0 and 1e3 arrive as floats, "3" as a text, -1 as a signed number.
  Json entry = parse(R"({"a": 3, "b": -1, "c": 3.0, "d": "3", "e": 2048.0, "f": 1e3, "g": null,
                         "h": 18446744073709551615, "i": 9223372036854775808, "j": -9223372036854775808})");
  EXPECT_EQ(read_whole(entry, "a"), 3u);
  for (const char* key : {"b", "c", "d", "e", "f", "g", "missing"}) EXPECT_FALSE(read_whole(entry, key)) << key;
  EXPECT_EQ(read_whole(entry, "h"), 18446744073709551615ull);
  EXPECT_EQ(read_signed(entry, "b"), -1);
  EXPECT_EQ(read_signed(entry, "i"), 0);  // above 2^63 - 1
  EXPECT_EQ(read_signed(entry, "j"), INT64_MIN);
  EXPECT_EQ(read_signed(entry, "c"), 0);
  EXPECT_FALSE(read_flag(parse(R"({"f": 1})"), "f"));
  EXPECT_EQ(cut_code_points("h\xC3\xA9llo", 2), "h\xC3\xA9");
  EXPECT_EQ(cut_code_points("ab", 5), "ab");
}

TEST_F(ProfileRecords, profile_entries_take_defaults_and_skip_entries_without_a_text_id) {
  Json reply = parse(R"({"status": 200, "data": {"instances": [
      {"id": "a", "name": "", "mods": -1, "playMillis": 5},
      {"name": "no id"},
      {"id": 7, "name": "numeric id"},
      "junk",
      {"id": "b", "name": 4, "mods": 3.0},
      {"id": "c", "mods": "3"},
      {"id": "d", "mods": 3, "version": "1.21.1", "loader": "fabric"}]}})");
  auto profiles = read_instance_list(reply);
  ASSERT_EQ(profiles.size(), 4u);
  EXPECT_EQ(profiles[0].name, "");
  EXPECT_EQ(profiles[0].play_millis, 5u);
  EXPECT_EQ(profiles[1].id, "b");
  EXPECT_EQ(profiles[1].name, "Profile");
  EXPECT_EQ(profiles[2].name, "Profile");
  EXPECT_EQ((std::vector<std::uint64_t>{profiles[0].mods, profiles[1].mods, profiles[2].mods, profiles[3].mods}),
            (std::vector<std::uint64_t>{0, 0, 0, 3}));
  EXPECT_EQ(profiles[3].game_version, "1.21.1");
  EXPECT_EQ(profiles[3].loader, "fabric");

  EXPECT_TRUE(read_instance_list(parse(R"({"status": 200, "data": {"instances": {"id": "a"}}})")).empty());
  EXPECT_TRUE(read_instance_list(parse(R"({"status": 200, "data": []})")).empty());
}

TEST_F(ProfileRecords, translated_defaults_are_fixed_when_read) {
  use_german(R"({"Profile": "Profil", "Player": "Spieler"})");
  auto german = read_profile_entry(parse(R"({"id": "a"})"));
  set_current_language(kEnglish);
  EXPECT_EQ(german->name, "Profil");  // a later language change leaves the record alone
  EXPECT_EQ(read_profile_entry(parse(R"({"id": "a"})"))->name, "Profile");

  // The account defaults are not translated.
  set_current_language(testing::kGermanIndex);
  EXPECT_EQ(read_account_entries(parse(R"([{"uuid": "u"}, {"name": "no uuid"}, {"uuid": 5}])")),
            (std::vector<AccountEntry>{{"u", "Player", "microsoft", false}}));
}

TEST_F(ProfileRecords, running_processes_keep_the_last_pid_and_skip_pids_out_of_range) {
  Json list = parse(R"([{"instanceId": "p", "pid": 10}, {"instanceId": "p", "pid": 11},
                        {"instanceId": "q", "pid": 4294967296}, {"instanceId": "r", "pid": -4},
                        {"instanceId": "s", "pid": 4294967295}, {"instanceId": "t", "pid": 7.0},
                        {"instance": "u", "pid": 1}, {"instanceId": "v"}])");
  RunningProcesses processes = read_running_processes(&list);
  EXPECT_EQ(processes, (RunningProcesses{{"p", 11}, {"s", 4294967295u}}));
  EXPECT_EQ(running_game_pids(processes, {"s", "x"}),
            (std::vector<std::pair<std::string, std::uint32_t>>{{"s", 4294967295u}}));
  EXPECT_TRUE(read_running_processes(nullptr).empty());
  EXPECT_EQ(read_string_set(parse(R"(["a", 3, "a", null, "b"])")), (std::set<std::string>{"a", "b"}));
  EXPECT_TRUE(read_string_set(parse(R"({"a": "b"})")).empty());
}

TEST_F(ProfileRecords, small_list_readers) {
  EXPECT_EQ(read_version_ids(parse(R"({"versions": ["1.21", {"id": "1.20.1"}, {"name": "x"}, 5]})")),
            (std::vector<std::string>{"1.21", "1.20.1"}));
  EXPECT_TRUE(read_version_ids(parse(R"({"versions": "1.21"})")).empty());
  Json servers = parse(R"([{"address": "a.example"}, "b.example", {"address": 3}, {"address": "c.example"}])");
  EXPECT_EQ(read_server_entries(&servers), (std::vector<std::string>{"a.example", "c.example"}));
  std::vector<ProfileEntry> profiles{{"a", "Alpha", "", "", {}}, {"b", "Beta", "", "", {}}};
  EXPECT_EQ(read_group_move_list({"b", "gone", "a"}, profiles),
            (std::vector<std::pair<std::string, std::string>>{{"b", "Beta"}, {"a", "Alpha"}}));
}

TEST_F(ProfileRecords, server_address_and_cloud_links) {
  struct Case {
    const char* server;
    std::optional<std::string> address;
  } cases[] = {
      {R"({"host": "srv", "port": 25565})", "srv"},
      {R"({"host": "srv", "port": 25566})", "srv:25566"},
      {R"({"host": "srv", "port": -1})", "srv"},
      {R"({"host": "srv", "port": "25566"})", "srv"},
      {R"({"host": "srv"})", "srv"},
      {R"({"host": "", "port": 1})", std::nullopt},
      {R"({"port": 1})", std::nullopt},
  };
  for (const Case& c : cases) EXPECT_EQ(read_server_address(parse(c.server)), c.address) << c.server;

  EXPECT_TRUE(ui_cloud_links_setting(parse(R"({"ui": {"cloudLinks": {"a": "x"}}})")).empty());
  EXPECT_TRUE(ui_cloud_links_setting(parse(R"({"ui": {"cloudLinks": "[]"}})")).empty());
  EXPECT_TRUE(ui_cloud_links_setting(parse(R"({"ui": {"cloudLinks": "{"}})")).empty());
  Json settings = parse(R"({"ui": {"cloudLinks": "{\"a\": \"https://x\", \"b\": 3}"}})");
  EXPECT_EQ(ui_cloud_links_setting(settings).size(), 2u);
  EXPECT_EQ(cloud_link_of_profile(settings, "a"), "https://x");
  EXPECT_EQ(cloud_link_of_profile(settings, "b"), std::nullopt);
  EXPECT_EQ(cloud_link_of_profile(settings, "c"), std::nullopt);
}

TEST_F(ProfileRecords, recent_game_versions) {
  for (const char* v : {"26", "1.20", "1.20.1", "1.21.11", "26.1", "+1.20"})
    EXPECT_TRUE(is_recent_game_version(v)) << v;
  for (const char* v : {"1", "1.19.4", "1.8.9", "1.21-pre1", "25", "", "1.", "x.30", "1.4294967296", "26a"})
    EXPECT_FALSE(is_recent_game_version(v)) << v;
  EXPECT_EQ(config_relative_path("", "a.toml"), "a.toml");
  EXPECT_EQ(config_relative_path("sub", "a.toml"), "sub/a.toml");
}

TEST_F(ProfileRecords, frame_picture_needs_standard_base64) {
  EXPECT_TRUE(read_frame_picture(Json{{"data", {{"image", base64_encode("bytes")}}}}));
  EXPECT_FALSE(read_frame_picture(Json{{"data", {{"image", "not base64!"}}}}));
  EXPECT_FALSE(read_frame_picture(Json{{"data", {{"image", 5}}}}));
  auto a = read_frame_picture(Json{{"data", {{"image", base64_encode("x")}}}});
  auto b = read_frame_picture(Json{{"data", {{"image", base64_encode("x")}}}});
  EXPECT_NE(a->id, b->id);
}

TEST_F(ProfileRecords, companion_window_is_known_only_while_open) {
  EXPECT_FALSE(is_companion_window(0));
  set_companion_window(true, 42);
  EXPECT_TRUE(is_companion_window(42));
  EXPECT_FALSE(is_companion_window(41));
  set_companion_window(false, 42);
  EXPECT_FALSE(is_companion_window(42));
}

TEST_F(ProfileRecords, bisect_reply_defaults_and_culprits) {
  BisectStatus s = read_bisect_reply(parse(R"({"active": true, "phase": "baseline", "roundsLeft": 3})"));
  EXPECT_TRUE(s.active);
  EXPECT_TRUE(s.baseline);
  EXPECT_FALSE(s.done);
  EXPECT_EQ(s.step, 1u);
  EXPECT_EQ(s.rounds_left, 3u);
  EXPECT_EQ(s.candidates, 0u);
  EXPECT_EQ(s.off_count, 0u);
  EXPECT_TRUE(s.culprits.empty());
  for (const char* step : {R"({"step": -2})", R"({"step": 2.5})"}) EXPECT_EQ(read_bisect_reply(parse(step)).step, 1u);
  s = read_bisect_reply(parse(R"({"phase": "done", "off": [1, 2], "culprit": [{"name": "Sodium"}, {"file": "f.jar"}, 3],
                                 "canUndo": true})"));
  EXPECT_EQ(s.culprits, (std::vector<std::string>{"Sodium (?)", "? (f.jar)", "? (?)"}));
  EXPECT_TRUE(s.done);
  EXPECT_EQ(s.off_count, 2u);
  EXPECT_TRUE(s.can_undo);
}

TEST_F(ProfileRecords, java_choice_note) {
  JavaChoice c = read_java_choice_reply(parse(R"({"required": 17, "resolved": {"source": "download"}, "path": "/p"})"));
  EXPECT_EQ(c.note, "Downloads Java 17 on the next start.");
  EXPECT_FALSE(c.warning);
  EXPECT_EQ(c.mode, "auto");
  EXPECT_EQ(c.path, "/p");

  c = read_java_choice_reply(parse(R"({"mode": "custom"})"));
  EXPECT_EQ(c.note, "The folder you chose is gone or no longer fits this Minecraft version. Pick another one.");
  EXPECT_TRUE(c.warning);

  c = read_java_choice_reply(parse(R"({"mode": "custom", "resolved": {"path": "/jdk"}})"));
  EXPECT_EQ(c.note, "Next start uses Java ? from /jdk");
  EXPECT_FALSE(c.warning);
  EXPECT_EQ(c.path, "");

  c = read_java_choice_reply(Json("nope"));
  EXPECT_EQ(c.mode, "auto");
  EXPECT_EQ(c.required, 21u);
  EXPECT_EQ(c.note, "");
}

TEST_F(ProfileRecords, join_dialog_backdrop_follows_opacity_contrast_and_the_backdrop_flag) {
  ui::DrawContextScope scope;
  ui::DrawContext::current().opacity = 0.5f;
  auto alpha = [] { return std::get<ui::Color>(*join_backdrop_style().background).a; };
  set_high_contrast(false);
  EXPECT_FLOAT_EQ(alpha(), 0.78f * 0.5f);
  set_high_contrast(true);
  EXPECT_FLOAT_EQ(alpha(), 0.88f * 0.5f);
  set_high_contrast(false);
  EXPECT_EQ(std::get<ui::Color>(*join_backdrop_style().background), ui::Color::rgb8(4, 5, 5, 0.39f));
  ui::DrawContext::current().backdrop = true;
  EXPECT_FALSE(join_backdrop_style().background);
  ui::Element frame = join_dialog_frame(ui::text("Join"));
  EXPECT_EQ(frame.widget().size_hint(), (ui::Lengths{ui::Length::fill(), ui::Length::fill()}));
}

}  // namespace
}  // namespace tarvik::app
