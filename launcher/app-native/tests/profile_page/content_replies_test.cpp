#include "profile_page/content_replies.h"

#include <gtest/gtest.h>

#include "i18n/translation.h"

namespace tarvik::app {
namespace {

TEST(pack_status_reason_text, knows_the_seven_codes_and_only_whole_exact_ones) {
  const std::pair<std::string_view, std::string_view> cases[] = {
      {"vulkan", "Iris needs the OpenGL graphics API"},
      {"iris-off", "Iris is turned off in Mods"},
      {"no-iris", "Needs Iris: open Doctor to install it"},
      {"overlays", "Version overlays ignored: Doctor can repair it"},
      {"incompatible", "Made for another Minecraft version"},
      {"broken", "Minecraft can't read this pack"},
      {"needs-repair", "Needs a Doctor repair"},
      {"ok", ""},
      {"", ""},
      {"Broken", ""},
      {"BROKEN", ""},
      {" broken", ""},
      {"broken ", ""},
      {"iris-offline", ""},
      {"iris", ""},
  };
  for (const auto& [code, text] : cases) EXPECT_EQ(pack_status_reason_text(code), text) << "'" << code << "'";
}

ContentItem item(std::string type, std::string file, bool enabled = true) {
  ContentItem i;
  i.type = std::move(type);
  i.file = std::move(file);
  i.enabled = enabled;
  return i;
}

TEST(read_pack_states, sets_the_state_and_note_of_matching_packs_only) {
  std::vector<ContentItem> items{item("shader", "s.zip", false), item("resourcepack", "on.zip", false),
                                 item("resourcepack", "off.zip"), item("resourcepack", "gone.zip"),
                                 item("mod", "s.zip")};
  items[3].pack_note = "old";
  const Json packs{
      {"shaders", {{{"file", "s.zip"}, {"active", true}, {"blocked", "vulkan"}}}},
      {"resourcePacks",
       {{{"file", "on.zip"}, {"active", true}, {"status", "incompatible"}},
        {{"file", "off.zip"}, {"active", false}, {"status", "incompatible"}},
        {{"file", "off.zip"}, {"active", true}, {"status", "broken"}}}},
  };
  read_pack_states(items, packs);
  EXPECT_TRUE(items[0].enabled);
  EXPECT_EQ(items[0].pack_note, "Iris needs the OpenGL graphics API");
  EXPECT_TRUE(items[1].enabled);
  EXPECT_EQ(items[1].pack_note, "Loaded anyway: made for another Minecraft version");
  EXPECT_FALSE(items[2].enabled) << "the first entry of a file counts";
  EXPECT_EQ(items[2].pack_note, "Made for another Minecraft version");
  EXPECT_TRUE(items[3].enabled) << "a pack without an entry keeps what it had";
  EXPECT_EQ(items[3].pack_note, "old");
  EXPECT_TRUE(items[4].pack_note.empty()) << "mods are not packs";

  read_pack_states(items, Json("not an object"));
  EXPECT_EQ(items[1].pack_note, "Loaded anyway: made for another Minecraft version");
}

TEST(read_mod_switch_result, live_state_follows_the_running_game) {
  using L = ContentItem::LiveState;
  std::vector<ContentItem> items{item("mod", "a.jar"), item("mod", "b.jar"), item("mod", "c.jar"),
                                 item("shader", "a.jar")};
  items[2].live_note = "stale";
  read_mod_switch_result(items, Json{{"running", true},
                                     {"mods", {{{"file", "a.jar"}, {"now", true}},
                                               {{"file", "b.jar"}, {"now", false}, {"why", "needs restart"}}}}});
  EXPECT_EQ(items[0].live_state, L::Applied);
  EXPECT_EQ(items[1].live_state, L::NotApplied);
  EXPECT_EQ(items[1].live_note, "needs restart");
  EXPECT_EQ(items[2].live_state, L::NotApplied) << "running without an entry: after a restart";
  EXPECT_EQ(items[2].live_note, "");
  EXPECT_EQ(items[3].live_state, L::Unknown) << "only mods";

  for (const Json& idle : {Json{{"running", false}, {"mods", {{{"file", "a.jar"}, {"now", true}}}}}, Json()}) {
    read_mod_switch_result(items, idle);
    for (int i = 0; i < 3; ++i) EXPECT_EQ(items[i].live_state, L::Unknown) << to_compact(idle);
  }
}

TEST(pack_change_error_text, reads_the_reason_or_the_back_ends_sentence) {
  struct Case {
    Json reply;
    std::optional<std::string> text;
  };
  const Case cases[] = {
      {{{"status", 200}, {"data", {{"ok", false}, {"reason", "vulkan"}}}},
       "Iris shaders need OpenGL. Switch the graphics API to OpenGL in Settings first."},
      {{{"status", 200}, {"data", {{"ok", false}, {"reason", "no-iris"}}}}, "Shaders need Iris. Open Doctor to install it."},
      {{{"status", 200}, {"data", {{"ok", false}, {"reason", "iris-off"}}}}, "Turn Iris on in Mods to use shaders."},
      {{{"status", 200}, {"data", {{"ok", false}, {"reason", "needs-repair"}}}},
       "Minecraft can't read this pack yet. Open Doctor to repair it."},
      {{{"status", 200}, {"data", {{"ok", false}, {"detail", "odd pack"}}}}, "odd pack"},
      {{{"status", 200}, {"data", {{"ok", false}}}}, "Minecraft wouldn't load that pack."},
      {{{"status", 200}, {"data", {{"ok", true}}}}, std::nullopt},
      {{{"status", 200}}, std::nullopt},
      {{{"status", 500}, {"data", {{"error", "Disk full"}}}}, "Disk full"},
      {{{"status", 200.0}, {"data", {{"ok", true}}}},
       "That pack couldn't be changed. Close Minecraft if it is running and try again."},
      {Json(), "That pack couldn't be changed. Close Minecraft if it is running and try again."},
  };
  for (const Case& c : cases) EXPECT_EQ(pack_change_error_text(c.reply), c.text) << to_compact(c.reply);
}

}  // namespace
}  // namespace tarvik::app
