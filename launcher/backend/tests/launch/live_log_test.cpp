// The live game log: plain lines and XML log events turned into levelled lines, the ring of
// 5,000 lines, and the polling reply with its run numbers.
#include "tarvik/backend/launch/live_log.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

namespace tarvik {
namespace {

namespace fs = std::filesystem;
using ::testing::ElementsAre;
using ::testing::Pair;

const fs::path kFolder = "/data/instances/a";

// The lines held for the folder as (level, text without the clock prefix) pairs.
std::vector<std::pair<std::string, std::string>> held(LiveLogStore& store, const fs::path& folder = kFolder) {
  std::vector<std::pair<std::string, std::string>> out;
  auto map = store.lock();
  for (const auto& line : map->at(folder).lines) {
    std::string text = line.text;
    if (text.size() > 11 && text[0] == '[' && text[9] == ']') text = text.substr(11);
    out.emplace_back(line.level, text);
  }
  return out;
}

TEST(LiveLog, PlainLineLevels) {
  struct Case {
    const char* line;
    bool is_stderr;
    const char* level;
  } cases[] = {
      {"[12:00:00] [Render thread/INFO]: Loading", false, "info"},
      {"[12:00:00] [Render thread/INFO]: Loading", true, "warn"},
      {"[12:00:00] [main/WARN]: Careful", false, "warn"},
      {"[12:00:00] [main/ERROR]: Broken", true, "error"},
      {"[FATAL] gone", false, "error"},
      {"java.lang.IllegalStateException: no", false, "error"},
      {"    at net.example.Game.run(Game.java:1)", false, "error"},
      {"Caused by: something", false, "error"},
      {"[DEBUG] detail", false, "debug"},
      {"[main/TRACE] detail", true, "debug"},
      {"ERROR without brackets", false, "info"},
      {"at the start but not a frame", false, "error"},
  };
  for (const auto& c : cases) {
    LiveLogStore store;
    start_live_log(kFolder, store);
    feed_live_log(kFolder, c.is_stderr, c.line, store);
    EXPECT_THAT(held(store), ElementsAre(Pair(c.level, c.line))) << c.line;
  }
}

TEST(LiveLog, EventsAcrossLinesAndStreams) {
  LiveLogStore store;
  start_live_log(kFolder, store);
  feed_live_log(kFolder / "other", false, "no entry, ignored", store);
  // An event begun on standard output is not ended by an end tag on standard error.
  feed_live_log(kFolder, false,
                R"(<log4j:Event logger="net.minecraft.client.Minecraft" timestamp="1" level="FATAL" thread="Render thread">)",
                store);
  feed_live_log(kFolder, true,
                R"(<log4j:Event logger="a.b." level="WARN" thread="IO &amp;lt;1&gt;"><log4j:Message><![CDATA[one line]]></log4j:Message></log4j:Event>)",
                store);
  feed_live_log(kFolder, false, "  <log4j:Message><![CDATA[Crashed\r\nsecond line", store);
  feed_live_log(kFolder, false, "]]></log4j:Message>", store);
  feed_live_log(kFolder, false, "<log4j:Throwable><![CDATA[java.lang.Error: x\n   \n\tat A.b(A.java:1)\n]]></log4j:Throwable>",
                store);
  feed_live_log(kFolder, false, "</log4j:Event>", store);
  // An event that never ends is parsed when the run finishes.
  feed_live_log(kFolder, true, R"(<log4j:Event level="INFO" thread="main"><log4j:Message><![CDATA[unfinished)", store);
  finish_live_log(kFolder, store);

  EXPECT_THAT(held(store), ElementsAre(Pair("warn", "[IO &lt;1>/WARN]: one line"),
                                       Pair("error", "[Render thread/FATAL] [Minecraft]: Crashed"),
                                       Pair("error", "second line"), Pair("error", "java.lang.Error: x"),
                                       Pair("error", "\tat A.b(A.java:1)"), Pair("info", "[main/INFO]: ")));
  auto map = store.lock();
  EXPECT_FALSE(map->at(kFolder).running);
}

TEST(LiveLog, RingKeepsTheLatestLines) {
  LiveLogStore store;
  start_live_log(kFolder, store);
  for (int i = 0; i <= 5000; ++i) feed_live_log(kFolder, false, "line " + std::to_string(i), store);
  auto map = store.lock();
  const auto& lines = map->at(kFolder).lines;
  ASSERT_EQ(lines.size(), 5000u);
  EXPECT_EQ(lines.front().n, 1u);
  EXPECT_EQ(lines.back().n, 5000u);
}

TEST(LiveLog, PollingReplies) {
  LiveLogStore store;
  EXPECT_EQ(read_live_log(kFolder, 0, 0, store),
            Json::parse(R"({"lines":[],"next":0,"run":0,"running":false,"empty":true})"));

  start_live_log(kFolder, store);
  const std::uint64_t first_run = store.lock()->at(kFolder).run;
  EXPECT_GE(first_run, 1u);
  for (int i = 0; i < 2600; ++i) feed_live_log(kFolder, false, "line " + std::to_string(i), store);
  Json first = read_live_log(kFolder, 0, first_run, store);
  ASSERT_EQ(first["lines"].size(), 2000u);
  EXPECT_EQ(first["next"], 2000);
  EXPECT_EQ(first["restarted"], false);
  EXPECT_EQ(first["running"], true);
  EXPECT_EQ(first["lines"][0], Json::parse(R"({"n":0,"level":"info","text":")" +
                                           first["lines"][0]["text"].get<std::string>() + R"("})"));
  Json second = read_live_log(kFolder, 2000, first_run, store);
  ASSERT_EQ(second["lines"].size(), 600u);
  EXPECT_EQ(second["lines"][0]["n"], 2000);
  EXPECT_EQ(second["next"], 2600);
  Json beyond = read_live_log(kFolder, 9000, first_run, store);
  EXPECT_TRUE(beyond["lines"].empty());
  EXPECT_EQ(beyond["next"], 9000);

  // A new run of the same folder: the old run number starts over from the new run's first line.
  start_live_log(kFolder, store);
  feed_live_log(kFolder, false, "new run", store);
  Json restarted = read_live_log(kFolder, 2600, first_run, store);
  EXPECT_EQ(restarted["run"], first_run + 1);
  EXPECT_EQ(restarted["restarted"], true);
  ASSERT_EQ(restarted["lines"].size(), 1u);
  EXPECT_EQ(restarted["lines"][0]["n"], 0);
}

}  // namespace
}  // namespace tarvik
