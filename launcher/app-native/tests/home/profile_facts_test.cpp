// The short texts Home shows about a profile, from the settings, the run sets and the
// session clock.
#include "home/profile_facts.h"

#include <gtest/gtest.h>

#include <chrono>

#include "i18n/translation.h"
#include "text/formatting.h"
#include "tarvik/clock.h"

namespace tarvik::app {
namespace {

using namespace std::chrono_literals;

class ProfileFactsTest : public ::testing::Test {
 protected:
  ProfileFactsTest() {
    set_current_language(kEnglish);
    app.clock = &clock;
  }
  ~ProfileFactsTest() override { set_current_language(kEnglish); }
  FakeClock clock;
  App app;
};

TEST_F(ProfileFactsTest, GraphicsAndMemoryLabelsReadOnlyWellFormedSettings) {
  struct Case {
    Json settings;
    const char* graphics;
    const char* memory;
  };
  const Case cases[] = {
      {nullptr, "Balanced graphics", "Memory picked for your PC"},
      {Json{{"ui", Json::array()}}, "Balanced graphics", "Memory picked for your PC"},
      {Json{{"ui", {{"graphics", 3}}}, {"memoryMode", "FIXED"}, {"fixedMemoryMb", 1536}}, "Balanced graphics", "1.5 GB"},
      {Json{{"ui", {{"graphics", "Low"}}}, {"memoryMode", "FIXED"}, {"fixedMemoryMb", 4095}}, "Low graphics", "4 GB"},
      {Json{{"ui", {{"graphics", "low"}}}, {"memoryMode", "fixed"}, {"fixedMemoryMb", 4096}}, "Low graphics",
       "Memory picked for your PC"},
      {Json{{"ui", {{"graphics", "ultra"}}}, {"memoryMode", "FIXED"}, {"fixedMemoryMb", 0}}, "Ultra graphics", "0 GB"},
      {Json{{"ui", {{"graphics", "HIGH"}}}, {"memoryMode", "FIXED"}, {"fixedMemoryMb", -1}}, "HIGH graphics",
       "Memory picked for your PC"},
      {Json{{"ui", {{"graphics", "\xC3\xA9pique"}}}, {"memoryMode", "FIXED"}, {"fixedMemoryMb", 2048.5}},
       "\xC3\x89pique graphics", "Memory picked for your PC"},
      {Json{{"ui", {{"graphics", "high"}}}, {"memoryMode", "FIXED"}, {"fixedMemoryMb", "4096"}}, "High graphics",
       "Memory picked for your PC"},
      {Json{{"memoryMode", "FIXED"}, {"fixedMemoryMb", 5000}}, "Balanced graphics", "4.9 GB"},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(graphics_level_label(c.settings), c.graphics) << c.settings.dump();
    EXPECT_EQ(memory_choice_label(c.settings), c.memory) << c.settings.dump();
  }
  EXPECT_EQ(graphics_level_short(Json{{"ui", {{"graphics", "ultra"}}}}), "Ultra");
  EXPECT_EQ(graphics_level_short(nullptr), "Balanced");

  set_current_language(*parse_language_code("de"));
  EXPECT_EQ(fixed_memory_text(Json{{"memoryMode", "FIXED"}, {"fixedMemoryMb", 3584}}), "3,5 GB");
}

TEST_F(ProfileFactsTest, RunStateWordFollowsTheRunSets) {
  app.parked_ids = {"p", "s"};
  app.starting_ids = {"s"};
  app.running_ids = {"r", "x"};
  app.stopping_ids = {"x"};
  struct Case {
    const char* id;
    const char* word;
    ColorPair colour;
  };
  for (const Case& c : {Case{"idle", "Ready", kReadyColor}, Case{"p", "Ready \xC2\xB7 opens instantly", kReadyColor},
                        Case{"s", "Starting", kBusyColor}, Case{"r", "Playing now", kReadyColor},
                        Case{"x", "Closing", kBusyColor}}) {
    const RunStateWord w = run_state_word(app, c.id);
    EXPECT_EQ(w.word, c.word) << c.id;
    EXPECT_EQ(w.colour, c.colour) << c.id;
  }
}

TEST_F(ProfileFactsTest, SessionTimeMemoryAndModCounts) {
  EXPECT_EQ(session_time_text(app, "a"), std::nullopt);
  for (auto [seconds, text] : {std::pair{0, "just started"}, {59, "just started"}, {60, "1 min"}, {3599, "59 min"},
                               {3600, "1 h 0 min"}, {7325, "2 h 2 min"}}) {
    app.started_at["a"] = clock.monotonic_now() - std::chrono::seconds(seconds);
    EXPECT_EQ(session_time_text(app, "a"), text) << seconds;
  }
  app.started_at["a"] = clock.monotonic_now() + 5s;
  EXPECT_EQ(session_time_text(app, "a"), "just started") << "a start after now counts as 0";

  EXPECT_EQ(memory_in_use_text(app, "a"), std::nullopt);
  app.game_memory["a"] = 1'610'612'736;
  EXPECT_EQ(memory_in_use_text(app, "a"), "1.5 GB in use");

  EXPECT_EQ(mods_count_text(0), "0 mods");
  EXPECT_EQ(mods_count_text(1), "1 mod");
  EXPECT_EQ(mods_count_text(12), "12 mods");
}

TEST_F(ProfileFactsTest, PlayTimeCountsTheRunningSessionIn) {
  ProfileEntry p;
  p.id = "a";
  p.play_millis = 59'999;
  EXPECT_EQ(profile_play_time_text(app, p), "Not played yet");
  p.play_millis = 60'000;
  EXPECT_EQ(profile_play_time_text(app, p), "1 min played");

  p.play_millis = 0;
  app.running_ids = {"a"};
  EXPECT_EQ(profile_play_time_text(app, p), "Not played yet") << "running without a session start";
  app.started_at["a"] = clock.monotonic_now();
  EXPECT_EQ(profile_play_time_text(app, p), "Playing now");
  clock.advance(59s);
  EXPECT_EQ(profile_play_time_text(app, p), "Playing now");
  clock.advance(1s);
  EXPECT_EQ(profile_play_time_text(app, p), "1 min played");

  p.play_millis = 7'200'000;
  app.started_at["a"] = clock.monotonic_now() - 90s;
  EXPECT_EQ(profile_play_time_text(app, p), "2 h 1 min played");
  app.running_ids.clear();
  EXPECT_EQ(profile_play_time_text(app, p), "2 h 0 min played") << "a session start of a game not running";

  p.play_millis = UINT64_MAX;
  app.running_ids = {"a"};
  EXPECT_EQ(profile_play_time_text(app, p), playtime_label(UINT64_MAX)) << "the total saturates";
}

}  // namespace
}  // namespace tarvik::app
