// The running-games table: the list of games, kill with and without a window, claims and the
// guarded profile routes.
#include <gtest/gtest.h>
#include <poll.h>
#include <signal.h>
#include <unistd.h>

#include <thread>

#include "launch_fixture.h"
#include "tarvik/backend/launch/game_table.h"
#include "tarvik/testing/temp_dir.h"
#include "tarvik/text.h"

extern char** environ;

namespace tarvik::testing {
namespace {

namespace fs = std::filesystem;

class RunningGamesTest : public LaunchFixture {};

TEST_F(RunningGamesTest, EachKindOfSlotIsListedWhereItBelongs) {
  EXPECT_EQ(request("GET", "/running")["data"],
            (Json{{"parked", Json::array()}, {"processes", Json::array()}, {"running", Json::array()}, {"starting", Json::array()}}));
  auto stub = spawn_stub_game("sleep 30");
  auto running = GameSlot::game();
  running->started = true;
  *running->process.lock() = GameProcessRecord{stub.process, stub.process_id};
  auto loading = GameSlot::game();  // started, its process not recorded yet
  loading->started = true;
  auto parked = GameSlot::game(ParkedLaunch{});
  parked->started = true;
  {
    auto map = handle_.state->running_games->lock();
    map->emplace("claim", GameSlot::claim());
    map->emplace("starting", GameSlot::game());
    map->emplace("running", running);
    map->emplace("loading", loading);
    map->emplace("parked", parked);
    map->emplace("preparing", GameSlot::game(ParkedLaunch{}));
  }
  Json data = request("GET", "/running")["data"];
  EXPECT_EQ(data["parked"], Json::array({"parked"}));
  EXPECT_EQ(data["processes"], Json::array({Json{{"instance", "running"}, {"pid", stub.process_id}}}));
  EXPECT_EQ(data["running"], Json::array({"loading", "running"}));
  EXPECT_EQ(data["starting"], Json::array({"starting"}));
  end_process_group(*stub.process);

  parked->park.mark_poisoned();
  EXPECT_EQ(error(request("GET", "/running")), "Game process state is unavailable.");
}

TEST_F(RunningGamesTest, KillEndsAWindowlessGameAtOnce) {
  const std::string id = make_profile(1, "1.21.1");
  EXPECT_EQ(request("POST", "/instances/" + id + "/kill")["data"]["error"], "Minecraft is not running for this profile.");

  auto stub = spawn_stub_game("sleep 30");
  auto slot = GameSlot::game();
  slot->started = true;
  *slot->process.lock() = GameProcessRecord{stub.process, stub.process_id};
  handle_.state->running_games->lock()->emplace(id, slot);
  ::unsetenv("DISPLAY");
  Json reply = request("POST", "/instances/" + id + "/kill");
  EXPECT_EQ(reply["data"], (Json{{"stopping", id}}));
  EXPECT_TRUE(slot->stop_requested);
  auto code = wait_native_process(*stub.process);
  ASSERT_TRUE(code.ok());
  EXPECT_EQ(*code, 128 + SIGKILL);
  // The slot is the session's to remove; an ended game is not ended again.
  EXPECT_EQ(slot_of(id), slot);
  EXPECT_EQ(request("POST", "/instances/" + id + "/kill")["data"], (Json{{"stopping", id}}));

  // A claim only gets its flag set.
  auto claim = GameSlot::claim();
  (*handle_.state->running_games->lock())[id] = claim;
  EXPECT_EQ(request("POST", "/instances/" + id + "/kill")["data"], (Json{{"stopping", id}}));
  EXPECT_TRUE(claim->stop_requested);
}

// A virtual X server with no window manager, for the close request.
class VirtualDisplay {
 public:
  VirtualDisplay() {
    int fds[2];
    if (::pipe(fds) != 0) return;
    ChildCommand command;
    command.program = "/usr/bin/Xvfb";
    command.arguments = {"-displayfd", "3", "-screen", "0", "640x480x24", "-nolisten", "tcp"};
    command.inherited_fds = {fds[1]};
    command.stdout_mode = ChildStream::Null;
    command.stderr_mode = ChildStream::Null;
    auto spawned = native_process_registry().spawn(std::move(command));
    ::close(fds[1]);
    if (spawned) {
      server_ = std::move(spawned).value();
      std::string number;
      pollfd p{fds[0], POLLIN, 0};
      char c;
      while (::poll(&p, 1, 10000) > 0 && ::read(fds[0], &c, 1) == 1 && c != '\n') number += c;
      if (!number.empty()) name_ = ":" + number;
    }
    ::close(fds[0]);
  }
  ~VirtualDisplay() {
    if (server_.process) end_process_group(*server_.process);
  }
  const std::string& name() const { return name_; }

 private:
  SpawnedProcess server_;
  std::string name_;
};

// The test window, started on the display; it has said "shown" when this returns.
SpawnedProcess show_test_window(const std::string& display, std::vector<std::string> arguments = {}) {
  ChildCommand command;
  command.program = TARVIK_TEST_WINDOW_PROGRAM;
  command.arguments = std::move(arguments);
  // This process's environment (sanitizer options included) on the test display.
  std::vector<std::string> environment{"DISPLAY=" + display, "QT_QPA_PLATFORM=xcb"};
  for (char** e = environ; *e; ++e)
    if (!starts_with(*e, "DISPLAY=") && !starts_with(*e, "QT_QPA_PLATFORM=")) environment.emplace_back(*e);
  command.environment = std::move(environment);
  command.stdin_mode = ChildStream::Null;
  command.stdout_mode = ChildStream::Pipe;
  command.stderr_mode = ChildStream::Null;
  auto spawned = native_process_registry().spawn(std::move(command));
  EXPECT_TRUE(spawned.ok());
  if (!spawned) return {};
  auto out = take_process_stdout(*spawned->process);
  std::string said;
  pollfd p{out ? out->get() : -1, POLLIN, 0};
  char buffer[64];
  while (out && said.find("shown") == std::string::npos && ::poll(&p, 1, 20000) > 0) {
    ssize_t n = ::read(out->get(), buffer, sizeof buffer);
    if (n <= 0) break;
    said.append(buffer, static_cast<std::size_t>(n));
  }
  EXPECT_NE(said.find("shown"), std::string::npos) << "the test window never showed";
  return std::move(spawned).value();
}

TEST_F(RunningGamesTest, KillAsksTheGameWindowToCloseAndKeepsTheFirstDeadline) {
  if (!fs::exists("/usr/bin/Xvfb")) GTEST_SKIP() << "needs Xvfb";
  VirtualDisplay display;
  ASSERT_FALSE(display.name().empty());
  ::setenv("DISPLAY", display.name().c_str(), 1);
  FakeClock clock;
  ScopedDefaultClock use_clock(clock);
  const std::string id = make_profile(1, "1.21.1");
  auto run = [&](const SpawnedProcess& game) {
    auto slot = GameSlot::game();
    slot->started = true;
    *slot->process.lock() = GameProcessRecord{game.process, game.process_id};
    (*handle_.state->running_games->lock())[id] = slot;
    return slot;
  };

  // A window that obeys: it closes and the game ends on its own.
  auto obeying = show_test_window(display.name());
  ASSERT_TRUE(obeying.process);
  auto slot = run(obeying);
  EXPECT_EQ(request("POST", "/instances/" + id + "/kill")["data"], (Json{{"closing", true}, {"stopping", id}}));
  EXPECT_EQ(*slot->close_deadline.lock(), clock.monotonic_now() + std::chrono::seconds(20));
  EXPECT_FALSE(slot->stop_requested);
  auto code = wait_native_process(*obeying.process);
  ASSERT_TRUE(code.ok());
  EXPECT_EQ(*code, 0);

  // A window that stays: a second close 5 s later keeps the first deadline.
  auto staying = show_test_window(display.name(), {"--stay"});
  ASSERT_TRUE(staying.process);
  slot = run(staying);
  const auto deadline = clock.monotonic_now() + std::chrono::seconds(20);
  EXPECT_EQ(request("POST", "/instances/" + id + "/kill")["data"], (Json{{"closing", true}, {"stopping", id}}));
  clock.advance(std::chrono::seconds(5));
  EXPECT_EQ(request("POST", "/instances/" + id + "/kill")["data"], (Json{{"closing", true}, {"stopping", id}}));
  EXPECT_EQ(*slot->close_deadline.lock(), deadline);
  end_process_group(*staying.process);
  ::unsetenv("DISPLAY");
}

// ----- claims and the guarded routes ------------------------------------------------------------

class ClaimTest : public LaunchFixture {
 protected:
  void SetUp() override {
    LaunchFixture::SetUp();
    id_ = make_profile(1, "1.21.1");
    write_file(profile_dir(id_) / "mods" / "a.jar", "jar");
  }
  Json switch_mod(bool enabled) {
    return request("POST", "/instances/" + id_ + "/mod-switch", to_compact(Json{{"file", "a.jar"}, {"enabled", enabled}}));
  }
  // A claim made on another thread, so this thread's requests wait for it.
  ProfileClaim foreign_claim() {
    std::optional<ProfileClaim> made;
    std::thread([&] { made.emplace(std::move(claim_profile(handle_.state->running_games, id_)).value()); }).join();
    return std::move(*made);
  }
  std::string id_;
};

TEST_F(ClaimTest, ASecondChangeWaitsForTheFirstThenRuns) {
  SteppedClock clock;
  ScopedDefaultClock use_clock(clock);
  auto first = std::make_shared<std::optional<ProfileClaim>>(foreign_claim());
  int waits = 0;
  clock.set_on_sleep([&] {
    if (++waits == 3) first->reset();  // the first change ends while the second waits
  });
  Json reply = switch_mod(false);
  EXPECT_EQ(reply["data"], (Json{{"file", "a.jar.disabled"}, {"live", false}, {"running", false}})) << reply;
  EXPECT_EQ(waits, 3);
  EXPECT_EQ(slot_count(), 0u);
}

TEST_F(ClaimTest, AClaimHeldFor300SecondsRefusesAndAFailedChangeReleases) {
  FakeClock clock;
  ScopedDefaultClock use_clock(clock);
  {
    auto first = foreign_claim();
    const auto start = clock.monotonic_now();
    EXPECT_EQ(error(switch_mod(false)), "Minecraft is already running or starting for this profile.");
    EXPECT_GE(clock.monotonic_now() - start, std::chrono::seconds(300));
    // A start meets the claim at once.
    Json started = launch(Json{{"instanceId", id_}});
    EXPECT_EQ(status(started), 409);
    EXPECT_EQ(error(started), "This profile is being changed. Press Play again in a moment.");
  }
  EXPECT_EQ(slot_count(), 0u);
  // The same thread claiming twice is refused at once.
  auto mine = claim_profile(handle_.state->running_games, id_, clock);
  ASSERT_TRUE(mine.ok());
  const auto start = clock.monotonic_now();
  EXPECT_EQ(claim_profile(handle_.state->running_games, id_, clock).error().status, 409);
  EXPECT_EQ(clock.monotonic_now(), start);
  mine->release();

  // The operation fails (not a mod's name): the claim goes with it.
  Json failed = request("POST", "/instances/" + id_ + "/mod-switch", to_compact(Json{{"file", "x.txt"}, {"enabled", true}}));
  EXPECT_NE(status(failed), 200);
  EXPECT_EQ(slot_count(), 0u);
  // A starting or running game refuses the change.
  handle_.state->running_games->lock()->emplace(id_, GameSlot::game());
  EXPECT_EQ(error(switch_mod(false)), "Minecraft is already running or starting for this profile.");
}

TEST_F(ClaimTest, CrashHelpAnswersNullWithoutARecentCrash) {
  FakeClock clock;
  ScopedDefaultClock use_clock(clock);
  const std::string path = "/instances/" + id_ + "/crash/help";
  EXPECT_EQ(request("GET", path)["data"], Json(nullptr));
  ASSERT_TRUE(record_recent_crash(*handle_.state->recent_crashes, id_, CrashFacts{std::nullopt, "boom", 1}, clock).ok());
  clock.advance(std::chrono::seconds(3599));
  EXPECT_EQ(status(request("GET", path)), 501);  // the diagnosis is the Doctor's
  clock.advance(std::chrono::seconds(1));
  EXPECT_EQ(request("GET", path)["data"], Json(nullptr));
  EXPECT_EQ(slot_count(), 0u);
}

}  // namespace
}  // namespace tarvik::testing
