// Whole launch runs through the back end against the loopback mirror, with a stand-in game
// host: the order of the events, the run log, the live log, the crash and what the exit records.
#include "tarvik/backend/launch/game_session.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <thread>

#include "launch_fixture.h"
#include "launch_mirror.h"
#include "tarvik/backend/launch/live_log.h"
#include "tarvik/locked.h"

namespace tarvik {
namespace {

namespace fs = std::filesystem;
using ::testing::ElementsAre;
using ::testing::HasSubstr;
using ::testing::Not;

// The host prints its command line and the game's arguments, log events (one across lines,
// one FATAL), the back end's token, a colour code and a console line on standard error.
constexpr const char* kCrashingHost = R"(args=$(tr '\n' ' ' <&3)
echo "host $4 game $args"
echo '<log4j:Event logger="net.minecraft.client.Minecraft" timestamp="1" level="INFO" thread="Render thread">'
echo '  <log4j:Message><![CDATA[Setting user: player]]></log4j:Message>'
echo '</log4j:Event>'
echo '<log4j:Event logger="net.minecraft.client.Minecraft" level="FATAL" thread="Render thread"><log4j:Message><![CDATA[Game crashed]]></log4j:Message></log4j:Event>'
printf 'token backend-secret-0123456789abcdef \033[31mred\033[0m\n'
echo '[12:00:00] [main/INFO]: plain on stderr' >&2
exit 1
)";

class GameSessionTest : public testing::LaunchFixture {
 protected:
  void SetUp() override {
    LaunchFixture::SetUp();
    testing::LaunchMirror::prepare_data_folder(home());
    env_ = mirror_.environment();
    hooks_->body = [this](GameStartRequest request) {
      if (before_run_) before_run_(request);
      run_launch_thread(std::move(request), env_);
    };
    hooks_->start_thread = start_named_thread;
    id_ = make_profile(3, mirror_.game);
  }

  // Starts the profile and waits until its launch thread has ended.
  std::vector<Json> play() {
    Json started = launch(Json{{"instanceId", id_}});
    EXPECT_EQ(status(started), 200) << started.dump();
    for (int i = 0; i < 3000 && slot_count() != 0; ++i) std::this_thread::sleep_for(std::chrono::milliseconds(20));
    EXPECT_EQ(slot_count(), 0u);
    return events_of(id_);
  }

  static std::vector<std::string> kinds(const std::vector<Json>& events) {
    std::vector<std::string> out;
    for (const auto& e : events) {
      const std::string type = e["type"];
      if (type == "progress" || type == "bytes") continue;
      if (type != "phase") out.push_back(type);
      else if (int p = testing::phase_number(e); p >= 0) out.push_back(std::to_string(p));
    }
    return out;
  }

  fs::path run_log() const {
    for (const auto& e : fs::directory_iterator(profile_dir(id_) / "logs"))
      if (e.path().filename().string().starts_with("tarvik-run-")) return e.path();
    return {};
  }

  testing::LaunchMirror mirror_;
  LaunchRunEnvironment env_;
  std::function<void(GameStartRequest&)> before_run_;
  Locked<std::string> stop_at_;  // the mirror path whose request stops the launch
  std::string id_;
};

TEST_F(GameSessionTest, CrashingGameFromStartToExit) {
  mirror_.write_game_host(kCrashingHost);
  const auto events = play();
  EXPECT_THAT(kinds(events), ElementsAre("0", "1", "2", "4", "3", "5", "7", "8", "9", "10", "11", "started", "exit"));
  const Json& started = events[events.size() - 2];
  EXPECT_EQ(started["account"], "Steve_1");
  EXPECT_EQ(started["accountType"], "offline");
  EXPECT_EQ(events.back(), Json::parse(R"({"type":"exit","code":1,"crashed":true,"instanceId":")" + id_ + "\"}"));

  const std::string log = testing::read_file(run_log());
  EXPECT_TRUE(log.starts_with("Tarvik JVM diagnostics for this run. Credentials are redacted.\n"));
  EXPECT_THAT(log, HasSubstr("[stdout] host net.minecraft.client.main.Main game \"--username\" \"Steve_1\" "
                             "\"--accessToken\" \"[REDACTED]\""));
  EXPECT_THAT(log, HasSubstr("[stdout] token [REDACTED] red\n"));
  EXPECT_THAT(log, Not(HasSubstr(testing::kMirrorBackendToken)));
  EXPECT_THAT(log, HasSubstr("[stderr] [12:00:00] [main/INFO]: plain on stderr\n"));

  Json live = request("GET", "/instances/" + id_ + "/log")["data"];
  EXPECT_EQ(live["running"], false);
  std::vector<std::pair<std::string, std::string>> lines;
  for (const auto& l : live["lines"]) lines.emplace_back(l["level"], l["text"].get<std::string>().substr(11));
  EXPECT_THAT(lines, ::testing::IsSupersetOf({std::pair<std::string, std::string>{"info", "[Render thread/INFO] [Minecraft]: Setting user: player"},
                                              {"error", "[Render thread/FATAL] [Minecraft]: Game crashed"},
                                              {"warn", "[12:00:00] [main/INFO]: plain on stderr"}}));

  Json crash = request("GET", "/instances/" + id_ + "/crash")["data"];
  EXPECT_EQ(crash["code"], 1);
  EXPECT_THAT(crash["logTail"].get<std::string>(), HasSubstr("[stdout] token [REDACTED] red"));

  // Play time and the profile's counters are recorded; the run folder is gone.
  const Json document = Json::parse(testing::read_file(profile_dir(id_) / "instance.json"));
  EXPECT_EQ(document["sessions"], 1);
  const Json playtime = Json::parse(testing::read_file(home() / "config" / "playtime.json"));
  EXPECT_EQ(playtime.dump().find(id_) != std::string::npos, true);
  for (const auto& e : fs::directory_iterator(profile_dir(id_) / "natives"))
    EXPECT_FALSE(e.path().filename().string().starts_with("tarvik-run-")) << e.path();
}

TEST_F(GameSessionTest, CleanExitAndAStopAfterTheStart) {
  mirror_.write_game_host("echo hello\nexit 0\n");
  auto events = play();
  EXPECT_EQ(events.back()["type"], "exit");
  EXPECT_EQ(events.back()["code"], 0);
  EXPECT_EQ(events.back()["crashed"], false);
  EXPECT_EQ(request("GET", "/instances/" + id_ + "/crash")["data"], Json(nullptr));

  // The mirror answered everything the start asked for: the client bundle and the game API mod
  // are in the mods folder, and every performance mod the phase chose came from the mirror.
  const fs::path mods = profile_dir(id_) / "mods";
  EXPECT_TRUE(fs::is_regular_file(mods / mirror_.bundle_jar));
  EXPECT_TRUE(fs::is_regular_file(mods / mirror_.bundle_assets_jar));
  EXPECT_TRUE(fs::is_regular_file(mods / mirror_.game_api_file));
  const Json performance = Json::parse(testing::read_file(profile_dir(id_) / "tarvik-performance-mods.json"));
  EXPECT_EQ(performance.value("failedChecks", Json::object()), Json::object());
  EXPECT_EQ(performance.value("skipped", Json::object()), Json::object());
  EXPECT_TRUE(performance["installed"].contains("sodium")) << performance.dump();
  for (const auto& [slug, file] : performance["installed"].items()) {
    EXPECT_EQ(file, mirror_.performance_files[slug]);
    EXPECT_TRUE(fs::is_regular_file(mods / file.get<std::string>())) << file;
  }

  // A game ended by the launcher is no crash and reports code 1; this one is played with a
  // signed-in account, whose entry the account step writes anew.
  ASSERT_TRUE(testing::LaunchMirror::store_microsoft_account(*handle_.state, std::chrono::hours(5)).ok());
  mirror_.write_game_host("echo waiting\nexec sleep 60\n");
  before_run_ = [this](GameStartRequest& request) {
    std::thread([slot = request.slot] {
      for (int i = 0; i < 3000 && !slot->started; ++i) std::this_thread::sleep_for(std::chrono::milliseconds(10));
      slot->stop_requested = true;
    }).detach();
  };
  events = play();
  ASSERT_GE(events.size(), 2u);
  EXPECT_EQ(events[events.size() - 2]["type"], "started");
  EXPECT_EQ(events[events.size() - 2]["accountType"], "microsoft");
  EXPECT_EQ(events.back(), Json::parse(R"({"type":"exit","code":1,"crashed":false,"instanceId":")" + id_ + "\"}"));
  const Json document = Json::parse(testing::read_file(profile_dir(id_) / "instance.json"));
  EXPECT_EQ(document["sessions"], 2);
}

// Stops asked for while the mirror answers a request of the performance mods phase, and while
// it answers the check of the account's profile, between the account step and the start.
TEST_F(GameSessionTest, StopsBeforeTheStart) {
  const fs::path marker = mirror_.launcher.path() / "host-ran";
  mirror_.write_game_host("touch '" + marker.string() + "'\nexit 3\n");
  ASSERT_TRUE(testing::LaunchMirror::store_microsoft_account(*handle_.state, std::chrono::hours(5)).ok());
  struct Case {
    const char* when;
    std::string path;
    const char* message;
  };
  const Case cases[] = {
      {"in the phases", testing::LaunchMirror::project_path("sodium"), "Game preparation was cancelled."},
      {"after the account step", "/minecraft/profile", "Game launch cancelled."},
  };
  for (const auto& c : cases)
    mirror_.when_asked(c.path, [this, path = c.path] {
      if (auto slot = slot_of(id_); slot && *stop_at_.lock() == path) slot->stop_requested = true;
    });
  for (const auto& c : cases) {
    SCOPED_TRACE(c.when);
    *stop_at_.lock() = c.path;
    const std::size_t before = events_of(id_).size();
    const auto events = play();
    const auto types = kinds(std::vector<Json>(events.begin() + static_cast<std::ptrdiff_t>(before), events.end()));
    EXPECT_EQ(std::count(types.begin(), types.end(), "error"), 1);
    EXPECT_EQ(std::count(types.begin(), types.end(), "started"), 0);
    EXPECT_EQ(events.back()["type"], "error");
    EXPECT_EQ(events.back()["message"], c.message);
    EXPECT_FALSE(fs::exists(marker));
  }
  EXPECT_EQ(mirror_.server.count("/minecraft/profile"), 1);
}

// A parked game that ends sends no exit event and records no play.
TEST_F(GameSessionTest, AParkedGameEndsQuietly) {
  mirror_.write_game_host("exit 3\n");
  before_run_ = [](GameStartRequest& request) { *request.slot->park.lock() = ParkedLaunch{}; };
  handle_.state->parked_exit->store(false);
  const auto types = kinds(play());
  EXPECT_EQ(std::count(types.begin(), types.end(), "exit"), 0);
  EXPECT_EQ(std::count(types.begin(), types.end(), "error"), 0);
  EXPECT_TRUE(handle_.state->parked_exit->load());
  EXPECT_FALSE(Json::parse(testing::read_file(profile_dir(id_) / "instance.json")).contains("sessions"));
}

}  // namespace
}  // namespace tarvik
