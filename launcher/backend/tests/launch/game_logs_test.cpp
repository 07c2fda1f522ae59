// The routes about a profile's game: its live log, its log files, one file's tail, and the last
// crash; and the end of a run's capture (output text, crash report).
#include "tarvik/backend/launch/game_logs.h"

#include <fcntl.h>
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include "launch_fixture.h"
#include "tarvik/backend/launch/game_output.h"
#include "tarvik/backend/launch/live_log.h"
#include "tarvik/platform/storage.h"
#include "tarvik/testing/temp_dir.h"

namespace tarvik {
namespace {

namespace fs = std::filesystem;
using testing::read_file;
using testing::write_file;

class GameLogRoutes : public testing::LaunchFixture {
 protected:
  void SetUp() override {
    LaunchFixture::SetUp();
    id_ = make_profile(7, "1.20.4", Json{{"loaderVersion", "0.19.5"}});
  }
  Json get(const std::string& tail) { return request("GET", "/instances/" + id_ + tail); }
  fs::path dir() const { return profile_dir(id_); }
  std::string id_;
};

TEST_F(GameLogRoutes, LiveLogOfAProfileThatNeverRan) {
  Json reply = get("/log?after=5&run=2");
  EXPECT_EQ(status(reply), 200);
  EXPECT_EQ(reply["data"], Json::parse(R"({"lines":[],"next":0,"run":0,"running":false,"empty":true})"));
  EXPECT_EQ(error(get("/log/other")), "Unknown log route");
}

TEST_F(GameLogRoutes, FileListSkipsRunLogsFoldersAndLinks) {
  write_file(dir() / "logs" / "latest.log", "a\n");
  write_file(dir() / "logs" / "debug.log", "b\n");
  write_file(dir() / "logs" / "tarvik-run-1234.log", "mine\n");
  write_file(dir() / "logs" / "notes.md", "no\n");
  fs::create_directories(dir() / "logs" / "old.log");
  fs::create_symlink(dir() / "logs" / "latest.log", dir() / "logs" / "link.log");
  write_file(dir() / "crash-reports" / "crash-1.txt", "c\n");
  const auto t = fs::file_time_type::clock::now();
  fs::last_write_time(dir() / "crash-reports" / "crash-1.txt", t);
  fs::last_write_time(dir() / "logs" / "latest.log", t - std::chrono::hours(1));
  fs::last_write_time(dir() / "logs" / "debug.log", t - std::chrono::hours(2));

  Json files = get("/log/files")["data"]["files"];
  ASSERT_EQ(files.size(), 3u) << files.dump();
  EXPECT_EQ(files[0]["kind"], "crash");
  EXPECT_EQ(files[0]["name"], "crash-1.txt");
  EXPECT_EQ(files[1]["name"], "latest.log");
  EXPECT_EQ(files[1]["size"], 2);
  EXPECT_EQ(files[2]["name"], "debug.log");
  EXPECT_GT(files[2]["modified"].get<std::int64_t>(), 1'600'000'000);

  for (int i = 0; i < 70; ++i) write_file(dir() / "logs" / ("many-" + std::to_string(i) + ".log"), "x");
  EXPECT_EQ(get("/log/files")["data"]["files"].size(), 60u);
}

TEST_F(GameLogRoutes, FileNamesOutsideTheRulesAreRefused) {
  write_file(dir() / "logs" / "x.log", "x\n");
  write_file(dir() / "x.log", "outside\n");
  const char* refused[] = {"kind=log&name=../x.log", "kind=log&name=x.LOG",      "kind=log&name=.hidden.log",
                           "kind=log&name=x.log%20", "kind=logs&name=x.log",     "kind=log&name=missing.log",
                           "kind=log&name=",         "kind=crash&name=x.log",    "kind=log&name=a%2Fx.log"};
  for (const char* query : refused) {
    Json reply = get(std::string("/log/file?") + query);
    EXPECT_EQ(status(reply), 400) << query;
    EXPECT_EQ(error(reply), "That log file could not be read.") << query;
  }
  Json ok = get("/log/file?kind=log&name=x.log");
  EXPECT_EQ(ok["data"], Json::parse(R"({"lines":[{"n":0,"level":"info","text":"x"}],"cut":false,"size":2})"));
}

TEST_F(GameLogRoutes, LargeLogIsCutToItsLastWholeLines) {
  std::string text;
  int i = 0;
  while (text.size() < 3u * 1024 * 1024) text += "[main/WARN] line " + std::to_string(i++) + "\r\n";
  text.resize(3u * 1024 * 1024);
  write_file(dir() / "logs" / "big.log", text);
  Json reply = get("/log/file?kind=log&name=big.log")["data"];
  EXPECT_EQ(reply["cut"], true);
  EXPECT_EQ(reply["size"], 3145728);
  const std::string tail = text.substr(text.size() - 524288);
  const std::string first = tail.substr(tail.find('\n') + 1, tail.find('\r', tail.find('\n') + 1) - tail.find('\n') - 1);
  EXPECT_EQ(reply["lines"][0]["text"], first);
  EXPECT_EQ(reply["lines"][0]["level"], "warn");
  EXPECT_EQ(reply["lines"][0]["n"], 0);
}

TEST_F(GameLogRoutes, LastCrashForAnHour) {
  FakeClock clock;
  ScopedDefaultClock scoped(clock);
  EXPECT_EQ(get("/crash")["data"], Json(nullptr));
  const std::string fatal = "#\n# A fatal error has been detected by the Java Runtime Environment:\n";
  ASSERT_TRUE(record_recent_crash(*handle_.state->recent_crashes, id_,
                                  CrashFacts{fatal, "one\r\ntwo\nthree", 0xC0000005u}, clock)
                  .ok());
  Json crash = get("/crash")["data"];
  EXPECT_EQ(crash["code"], -1073741819);
  EXPECT_EQ(crash["hsErr"], fatal);
  EXPECT_EQ(crash["crashReport"], nullptr);
  EXPECT_EQ(crash["logTail"], "one\ntwo\nthree");
  EXPECT_EQ(crash["minecraft"], "1.20.4");
  EXPECT_EQ(crash["loader"], "0.19.5");

  ASSERT_TRUE(record_recent_crash(*handle_.state->recent_crashes, id_, CrashFacts{"---- Crash report\n", std::nullopt, 1},
                                  clock)
                  .ok());
  clock.advance(std::chrono::seconds(3599));
  crash = get("/crash")["data"];
  EXPECT_EQ(crash["code"], 1);
  EXPECT_EQ(crash["crashReport"], "---- Crash report\n");
  EXPECT_EQ(crash["hsErr"], nullptr);
  EXPECT_EQ(crash["logTail"], nullptr);
  clock.advance(std::chrono::seconds(1));
  EXPECT_EQ(get("/crash")["data"], Json(nullptr));
}

TEST(RecentCrashes, SixteenAtMostNoneOlderThanAnHour) {
  FakeClock clock;
  RecentCrashTable table;
  ASSERT_TRUE(record_recent_crash(table, "stale", CrashFacts{}, clock).ok());
  clock.advance(std::chrono::milliseconds(3599'500));
  for (int i = 0; i < 17; ++i) {
    ASSERT_TRUE(record_recent_crash(table, "p" + std::to_string(i), CrashFacts{}, clock).ok());
    clock.advance(std::chrono::seconds(1));
  }
  auto map = table.lock();
  EXPECT_EQ(map->size(), 16u);
  EXPECT_FALSE(map->contains("stale"));
  EXPECT_FALSE(map->contains("p0"));
  EXPECT_TRUE(map->contains("p16"));
}

TEST(CrashLogTail, LastLinesWithinTheLimits) {
  std::string many;
  for (int i = 0; i < 5000; ++i) many += "l" + std::to_string(i) + "\n";
  const std::string tail = crash_log_tail(many);
  EXPECT_TRUE(tail.starts_with("l3000\n"));
  EXPECT_TRUE(tail.ends_with("\nl4999"));

  const std::string wide(3000, 'w');
  std::string big;
  for (int i = 0; i < 1000; ++i) big += wide + "\n";
  const std::string cut = crash_log_tail(big);
  EXPECT_EQ(cut.size(), 349u * 3001 - 1);  // 349 lines of 3,001 bytes fit in 1 MiB
  EXPECT_EQ(crash_log_tail(""), "");
}

// A run record as the launch command leaves it, for a game that has ended.
GameRun ended_run(const fs::path& folder, std::uint32_t pid) {
  GameRun run;
  run.profile_folder = folder;
  run.process_id = pid;
  run.start_time = std::chrono::system_clock::now() - std::chrono::seconds(5);
  run.redactor = redact_secrets({}).value();
  return run;
}

TEST(CrashReport, OwnNewestReportWithinTwoMebibytes) {
  testing::TempDir dir;
  const fs::path game = dir.path();
  write_file(game / "hs_err_pid99.log", "other process");
  write_file(game / "crash-reports" / "old.txt", "before the start");
  GameRun run = ended_run(game, 42);
  run.crash_report_snapshot[game / "crash-reports" / "old.txt"] =
      CrashFileStamp{16, fs::last_write_time(game / "crash-reports" / "old.txt")};
  EXPECT_EQ(read_crash_report(run).value(), std::nullopt);

  std::string report(kMaxCrashReportBytes - 1, 'r');
  report += "\n";
  write_file(game / "crash-reports" / "crash.txt", report);
  auto read = read_crash_report(run).value();
  ASSERT_TRUE(read.has_value());
  EXPECT_EQ(read->size(), std::string("[Overlong report line omitted.]\n\n").size());

  write_file(game / "crash-reports" / "crash.txt", report + "r");
  EXPECT_EQ(read_crash_report(run).value(), std::nullopt);

  write_file(game / "crash-reports" / "crash.txt", "accessToken: abc\n");
  fs::last_write_time(game / "crash-reports" / "crash.txt", fs::file_time_type::clock::now() - std::chrono::seconds(1));
  write_file(game / "hs_err_pid42.log", "# the game's own JVM report");
  EXPECT_EQ(read_crash_report(run).value(), "# the game's own JVM report\n");
  fs::remove(game / "hs_err_pid42.log");
  EXPECT_EQ(read_crash_report(run).value(), "accessToken: [REDACTED]\n\n");
}

TEST(GameOutput, TextAfterFinishingHoldsHeadMarkerAndTail) {
  testing::TempDir dir;
  auto fd = open_no_follow(dir / "run.log", O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0600);
  ASSERT_TRUE(fd.ok());
  GameRun run = ended_run(dir.path(), 1);
  run.run_log = std::make_shared<Locked<RunLogWriter>>(RunLogWriter(std::move(*fd)));
  ASSERT_TRUE(run.run_log->lock()->append("head\n").ok());
  EXPECT_EQ(recent_game_output(run).value(), "head\n");
  const std::string line(999, 'x');
  for (int i = 0; i < 1000; ++i) ASSERT_TRUE(run.run_log->lock()->append(line + "\n").ok());
  ASSERT_TRUE(finish_game_output(run).ok());
  ASSERT_TRUE(finish_game_output(run).ok());
  const std::string file = read_file(dir / "run.log");
  EXPECT_EQ(recent_game_output(run).value(), file);
  EXPECT_EQ(file.find(kRunLogMarker), file.rfind(kRunLogMarker));
  EXPECT_NE(file.find(kRunLogMarker), std::string::npos);
}

}  // namespace
}  // namespace tarvik
