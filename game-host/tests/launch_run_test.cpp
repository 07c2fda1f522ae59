// Whole game starts through the back end, the loopback mirror, the real game host and the
// installed JDK: a tiny game compiled at test time prints its arguments and ends.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <thread>

#include "launch/launch_fixture.h"
#include "launch/launch_mirror.h"
#include "jdk_fixture.h"
#include "tarvik/backend/launch/game_session.h"

namespace tarvik {
namespace {

namespace fs = std::filesystem;
using ::testing::HasSubstr;
using ::testing::Not;

constexpr const char* kPrintingGame = R"(package net.minecraft.client.main;
public class Main {
  public static void main(String[] args) {
    System.out.println("tiny game " + String.join(" ", args));
    System.out.println("[main/INFO]: tiny game ends");
  }
}
)";
constexpr const char* kThrowingGame = R"(package net.minecraft.client.main;
public class Main {
  public static void main(String[] args) {
    throw new IllegalStateException("tiny game broke");
  }
}
)";

// The client jar of a tiny game compiled from `source`.
std::string tiny_game_jar(const testing::Jdk& jdk, const char* source) {
  testing::TempDir dir;
  auto error = testing::compile_java(jdk, dir.path(), {{"net/minecraft/client/main/Main.java", source}});
  EXPECT_FALSE(error) << *error;
  return prepare_testing::make_zip(
      {{"net/minecraft/client/main/Main.class", testing::read_file(dir / "net/minecraft/client/main/Main.class")}});
}

class LaunchRun : public testing::LaunchFixture {
 protected:
  void start(const testing::Jdk& jdk, const char* source) {
    mirror_ = std::make_unique<testing::LaunchMirror>(tiny_game_jar(jdk, source));
    fs::create_symlink(TARVIK_GAME_HOST_PROGRAM, mirror_->launcher.path() / "tarvik-game");
    testing::LaunchMirror::prepare_data_folder(home());
    env_ = mirror_->environment();
    hooks_->body = [this](GameStartRequest request) { run_launch_thread(std::move(request), env_); };
    hooks_->start_thread = start_named_thread;
    id_ = make_profile(4, mirror_->game);
  }

  std::vector<Json> play() {
    const std::size_t before = events_of(id_).size();
    EXPECT_EQ(status(launch(Json{{"instanceId", id_}})), 200);
    for (int i = 0; i < 6000 && slot_count() != 0; ++i) std::this_thread::sleep_for(std::chrono::milliseconds(10));
    EXPECT_EQ(slot_count(), 0u);
    auto all = events_of(id_);
    return std::vector<Json>(all.begin() + static_cast<std::ptrdiff_t>(before), all.end());
  }

  // The launch phases announced, by number, in order.
  static std::vector<int> phases(const std::vector<Json>& events) {
    std::vector<int> out;
    for (const auto& e : events)
      if (int p = testing::phase_number(e); p >= 0) out.push_back(p);
    return out;
  }

  static std::vector<std::string> types(const std::vector<Json>& events) {
    std::vector<std::string> out;
    for (const auto& e : events)
      if (e["type"] != "progress" && e["type"] != "bytes" && e["type"] != "phase") out.push_back(e["type"]);
    return out;
  }

  std::string run_log() const {
    for (const auto& e : fs::directory_iterator(profile_dir(id_) / "logs"))
      if (e.path().filename().string().starts_with("tarvik-run-")) return testing::read_file(e.path());
    return {};
  }

  std::unique_ptr<testing::LaunchMirror> mirror_;
  LaunchRunEnvironment env_;
  std::string id_;
};

// The same whole start with the offline account the fixture makes active and with a stored
// Microsoft account whose token is valid for hours (its profile checked at the mirror).
struct AccountCase {
  const char* label;
  bool microsoft;
  const char* name;
  const char* type;
};

class LaunchRunAs : public LaunchRun, public ::testing::WithParamInterface<AccountCase> {};

TEST_P(LaunchRunAs, TinyGameFromPlayToExitTwice) {
  TARVIK_REQUIRE_JDK(jdk);
  start(jdk, kPrintingGame);
  if (GetParam().microsoft)
    ASSERT_TRUE(testing::LaunchMirror::store_microsoft_account(*handle_.state, std::chrono::hours(5)).ok());
  auto events = play();
  EXPECT_THAT(phases(events), ::testing::ElementsAre(0, 1, 2, 4, 3, 5, 7, 8, 9, 10, 11));
  ASSERT_THAT(types(events), ::testing::ElementsAre("started", "exit")) << Json(events).dump();
  const Json& exit = events.back();
  const Json& started = *std::find_if(events.begin(), events.end(), [](const Json& e) { return e["type"] == "started"; });
  EXPECT_EQ(started["account"], GetParam().name);
  EXPECT_EQ(started["accountType"], GetParam().type);
  EXPECT_EQ(exit["code"], 0);
  EXPECT_EQ(exit["crashed"], false);

  const std::string log = run_log();
  EXPECT_THAT(log, HasSubstr("[stdout] tiny game --username " + std::string(GetParam().name) +
                             " --accessToken [REDACTED] --version " + mirror_->game + "\n"));
  EXPECT_THAT(log, Not(HasSubstr(testing::kMirrorAccessToken)));
  EXPECT_EQ(mirror_->server.count("/minecraft/profile"), GetParam().microsoft ? 1 : 0);
  Json live = request("GET", "/instances/" + id_ + "/log")["data"];
  EXPECT_THAT(live.dump(), HasSubstr("tiny game ends"));
  EXPECT_EQ(live["running"], false);
  EXPECT_EQ(Json::parse(testing::read_file(profile_dir(id_) / "instance.json"))["sessions"], 1);
  EXPECT_THAT(testing::read_file(home() / "config" / "playtime.json"), HasSubstr(id_));
  for (const auto& e : fs::directory_iterator(profile_dir(id_) / "natives"))
    EXPECT_FALSE(e.path().filename().string().starts_with("tarvik-run-")) << e.path();

  // The second start finds every file in place.
  const std::string client_path = "/client/" + mirror_->game + "/client.jar";
  const std::string lib_path = "/com/example/lib/1.0/lib-1.0.jar";
  ASSERT_EQ(mirror_->server.count(client_path), 1);
  events = play();
  EXPECT_EQ(types(events).back(), "exit");
  EXPECT_EQ(mirror_->server.count(client_path), 1);
  EXPECT_EQ(mirror_->server.count(lib_path), 1);
  EXPECT_EQ(Json::parse(testing::read_file(profile_dir(id_) / "instance.json"))["sessions"], 2);
}

INSTANTIATE_TEST_SUITE_P(Accounts, LaunchRunAs,
                         ::testing::Values(AccountCase{"Offline", false, "Steve_1", "offline"},
                                           AccountCase{"Microsoft", true, testing::kMirrorAccountName, "microsoft"}),
                         [](const auto& info) { return std::string(info.param.label); });

TEST_F(LaunchRun, ThrowingGameIsACrashWithItsException) {
  TARVIK_REQUIRE_JDK(jdk);
  start(jdk, kThrowingGame);
  auto events = play();
  ASSERT_FALSE(events.empty());
  EXPECT_EQ(events.back()["type"], "exit");
  EXPECT_EQ(events.back()["crashed"], true);
  Json crash = request("GET", "/instances/" + id_ + "/crash")["data"];
  EXPECT_EQ(crash["code"], 1);
  EXPECT_THAT(crash["logTail"].get<std::string>(), HasSubstr("IllegalStateException: tiny game broke"));
}

}  // namespace
}  // namespace tarvik
