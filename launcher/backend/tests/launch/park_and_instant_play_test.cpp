// Park support (the launch settings snapshot, versions and VulkanMod), graphics presets, the
// version warm-up's end states, and the instant-play cycle on a fake clock.
#include <gtest/gtest.h>
#include <fcntl.h>
#include <sys/stat.h>

#include "launch_fixture.h"
#include "tarvik/backend/launch/instant_play.h"
#include "tarvik/backend/launch/park.h"
#include "tarvik/backend/launch/warm.h"
#include "tarvik/testing/temp_dir.h"

namespace tarvik::testing {
namespace {

namespace fs = std::filesystem;

class ParkSupportTest : public LaunchFixture {
 protected:
  void SetUp() override {
    LaunchFixture::SetUp();
    id_ = make_profile(1, "1.21.1");
    fs::create_directories(profile_dir(id_) / "mods");
  }
  std::string snapshot() {
    auto taken = launch_settings_snapshot(home(), id_);
    EXPECT_TRUE(taken.ok()) << (taken ? "" : taken.error().message);
    return taken ? *taken : std::string();
  }
  std::string id_;
};

TEST_F(ParkSupportTest, SnapshotFollowsWhatShapesAStart) {
  const std::string plain = snapshot();
  EXPECT_EQ(plain.back(), ';') << "an empty mods folder adds nothing after the last profile item";
  EXPECT_NE(plain.find("ui.graphics=null;ui.discord=null;"), std::string::npos);
  // Other settings do not count.
  ASSERT_EQ(status(settings(Json{{"autoUpdate", false}})), 200);
  EXPECT_EQ(snapshot(), plain);
  // An empty "ui" stored explicitly is the same as none.
  write_file(home() / "config" / "launcher-settings.json", R"({"ui": {}})");
  EXPECT_EQ(snapshot(), plain);

  std::vector<std::string> seen{plain};
  auto changed = [&](const char* what) {
    const std::string now = snapshot();
    for (const auto& before : seen) EXPECT_NE(now, before) << what;
    seen.push_back(now);
  };
  ASSERT_EQ(status(settings(Json{{"gameWidth", 1280}})), 200);
  changed("gameWidth");
  write_file(profile_dir(id_) / "mods" / "a.jar", "jar");
  changed("a mod added");
  fs::rename(profile_dir(id_) / "mods" / "a.jar", profile_dir(id_) / "mods" / "a.jar.disabled");
  changed("a mod turned off");
  write_file(profile_dir(id_) / "instance.json",
             to_compact(Json{{"id", id_}, {"name", "Profile"}, {"mcVersion", "1.21.1"}, {"memoryMb", 4096}}));
  changed("memoryMb");
}

TEST_F(ParkSupportTest, VersionsAndVulkanMod) {
  const fs::path dir = profile_dir(id_);
  for (const char* version : {"1.21.1", "1.21.10", "1.21.11", "26.1", "26.2"}) EXPECT_TRUE(check_park_support(version, dir));
  for (const char* version : {"1.21", "1.21.2", "26.1.1", "1.20.1"}) EXPECT_FALSE(check_park_support(version, dir));
  write_file(dir / "mods" / "VulkanMod-1.jar.disabled", "x");
  EXPECT_TRUE(check_park_support("1.21.1", dir));
  write_file(dir / "mods" / "VulkanMod-1.jar", "x");
  EXPECT_FALSE(check_park_support("1.21.1", dir));
  EXPECT_TRUE(check_park_support("1.21.1", home() / "nowhere"));
}

TEST_F(ParkSupportTest, OptionsFingerprint) {
  const fs::path dir = profile_dir(id_);
  EXPECT_EQ(options_fingerprint(dir), "");
  write_file(dir / "options.txt", "abc");
  write_file(dir / "config" / "b" / "c.json", "12345");
  write_file(dir / "config" / "a.toml", "1");
  struct timespec times[2] = {{0, UTIME_OMIT}, {1700000000, 123456789}};
  ASSERT_EQ(::utimensat(AT_FDCWD, (dir / "options.txt").c_str(), times, 0), 0);
  const std::string text = options_fingerprint(dir);
  EXPECT_NE(text.find("options.txt:3:1700000000123"), std::string::npos) << text;
  EXPECT_LT(text.find("config/a.toml:1:"), text.find("config/b/c.json:5:")) << text;

  // Only the first 5,000 texts found are kept (the options entry among them).
  for (int i = 0; i < 5005; ++i) write_file(dir / "config" / "many" / ("f" + std::to_string(i)), "");
  const std::string many = options_fingerprint(dir);
  EXPECT_EQ(std::count(many.begin(), many.end(), ';') + 1, 5000);
}

TEST(GraphicsPreset, ChosenOrAutomatic) {
  struct Case {
    Json settings;
    std::uint64_t memory;
    unsigned processors;
    bool integrated;
    GraphicsPreset expected;
  };
  const Json automatic = Json::object();
  const std::vector<Case> cases = {
      {Json{{"ui", {{"graphics", " high "}}}}, 4096, 2, true, GraphicsPreset::High},
      {Json{{"ui", {{"graphics", "High"}}}}, 16384, 6, false, GraphicsPreset::Balanced},
      {automatic, 16384, 8, false, GraphicsPreset::High},
      {automatic, 16384, 6, false, GraphicsPreset::Balanced},
      {automatic, 16384, 8, true, GraphicsPreset::Balanced},
      {automatic, 8192, 8, false, GraphicsPreset::Balanced},
      {automatic, 7679, 8, false, GraphicsPreset::Low},
      {automatic, 15359, 4, false, GraphicsPreset::Low},
  };
  for (const auto& c : cases)
    EXPECT_EQ(choose_graphics_preset(c.settings, c.memory, c.processors, c.integrated), c.expected)
        << c.settings << " " << c.memory << " " << c.processors;
}

class WarmUpTest : public ::testing::Test {
 protected:
  void SetUp() override { fs::create_directories(dir_.path() / "config"); }
  WarmJob job() {
    WarmJob j;
    j.home = dir_.path();
    j.version = "1.21.1";
    return j;
  }
  std::string final_status(const WarmJob& j) { return j.state->lock()->final_status.value_or("(running)"); }
  std::size_t leftovers() {
    std::error_code ec;
    std::size_t n = 0;
    for (auto it = fs::directory_iterator(dir_.path() / "warm", ec); !ec && it != fs::directory_iterator(); ++it) ++n;
    return n;
  }
  TempDir dir_;
};

TEST_F(WarmUpTest, EndStates) {
  int prepared = 0;
  WarmSteps steps;
  steps.client_bundle = [](const WarmJob&, const fs::path& run, const auto& progress) -> Status {
    EXPECT_TRUE(fs::is_directory(run));
    EXPECT_TRUE(progress(1, 2));
    return {};
  };
  steps.prepare = [&](const WarmJob&, LaunchPlan plan) -> Status {
    ++prepared;
    EXPECT_EQ(plan.game_version, "1.21.1");
    EXPECT_EQ(plan.profile_folder.parent_path(), dir_.path() / "warm");
    return {};
  };
  auto ready = job();
  warm_profile(ready, steps);
  EXPECT_EQ(final_status(ready), "ready");
  EXPECT_EQ(ready.state->lock()->fraction, 0.5);
  EXPECT_EQ(leftovers(), 0u);

  auto cancelled = job();
  steps.prepare = [&](const WarmJob& j, LaunchPlan) -> Status {
    *j.cancel = true;
    return fail(409, "Game launch cancelled.");
  };
  warm_profile(cancelled, steps);
  EXPECT_EQ(final_status(cancelled), "cancelled");
  EXPECT_EQ(leftovers(), 0u);

  // Cancelled just after the preparation finished: still "cancelled".
  auto late = job();
  steps.prepare = [&](const WarmJob& j, LaunchPlan) -> Status {
    *j.cancel = true;
    return {};
  };
  warm_profile(late, steps);
  EXPECT_EQ(final_status(late), "cancelled");

  fs::remove_all(dir_.path() / "warm");
  write_file(dir_.path() / "warm", "a file");
  auto blocked = job();
  warm_profile(blocked, steps);
  EXPECT_EQ(final_status(blocked), "failed");
  EXPECT_TRUE(fs::is_regular_file(dir_.path() / "warm"));
  EXPECT_EQ(prepared, 1);
}

// ----- the instant-play cycle -------------------------------------------------------------------

TEST(InstantPlayMemory, RoomForAHiddenGame) {
  struct Case {
    std::uint64_t total, available;
    bool parks;
  };
  for (const Case& c : std::vector<Case>{{8000, 3584, true},
                                         {8000, 3583, false},
                                         {16384, 3993, true},
                                         {16384, 3992, false},
                                         {7499, 7499, false},
                                         {7500, 7500, true}})
    EXPECT_EQ(memory_allows_parking(MemoryFigures{c.total, c.available}), c.parks) << c.total << " " << c.available;
}

class InstantPlayTest : public LaunchFixture {
 protected:
  void SetUp() override {
    LaunchFixture::SetUp();
    clock_ = std::make_unique<SteppedClock>();
    use_clock_ = std::make_unique<ScopedDefaultClock>(*clock_);
    id_ = make_profile(1, "1.21.1", Json{{"lastPlayedAt", 5}});
    make_profile(2, "1.21.1", Json{{"lastPlayedAt", 3}});
    fs::create_directories(home() / "logs");
    ASSERT_EQ(status(settings(Json{{"instantPlay", true}})), 200);
    env_.clock = clock_.get();
    env_.memory = [this] { return figures_; };
    // Parked games come up at once; a stopped one is removed by its session at once.
    hooks_->body = [this](GameStartRequest r) {
      r.slot->started = true;
      requests_.push_back(std::move(r));
    };
    clock_->set_on_sleep([this] { handle_.state->running_games->lock()->clear(); });
  }
  void TearDown() override {
    use_clock_.reset();
    LaunchFixture::TearDown();
  }
  void cycle(std::chrono::seconds after = kInstantPlayCycle) {
    clock_->advance(after);
    run_instant_play_cycle(*handle_.state, memory_, env_);
  }
  bool parked() { return find_parked_game(*handle_.state->running_games).has_value(); }

  std::unique_ptr<SteppedClock> clock_;
  std::unique_ptr<ScopedDefaultClock> use_clock_;
  InstantPlayMemory memory_;
  InstantPlayEnvironment env_;
  std::optional<MemoryFigures> figures_ = MemoryFigures{16384, 8192};
  std::string id_;
};

TEST_F(InstantPlayTest, ParksTheLastPlayedProfileAndFingerprintsIt) {
  cycle();
  auto found = find_parked_game(*handle_.state->running_games);
  ASSERT_TRUE(found);
  EXPECT_EQ(found->first, id_);
  EXPECT_EQ(found->second.user_name, "Steve_1");
  EXPECT_TRUE(found->second.offline);
  ASSERT_EQ(requests_.size(), 1u);
  EXPECT_EQ(requests_[0].options.park_folder, home() / "logs" / ("show-" + id_ + ".signal"));
  EXPECT_FALSE(found->second.options_fingerprint);
  for (int i = 0; i < 9; ++i) cycle();
  EXPECT_EQ(find_parked_game(*handle_.state->running_games)->second.options_fingerprint, "");
  EXPECT_EQ(requests_.size(), 1u);
}

TEST_F(InstantPlayTest, MemoryAndAnOwnExitHoldParkingBack) {
  figures_ = MemoryFigures{7499, 7000};
  cycle();
  EXPECT_FALSE(parked());
  figures_.reset();
  cycle();
  EXPECT_FALSE(parked());
  figures_ = MemoryFigures{8000, 3584};
  *handle_.state->parked_exit = true;  // a parked game ended by itself
  cycle();
  EXPECT_FALSE(parked());
  cycle(std::chrono::seconds(599));
  EXPECT_FALSE(parked());
  cycle(std::chrono::seconds(1));
  EXPECT_TRUE(parked());
}

TEST_F(InstantPlayTest, AFailedParkBacksOff120Seconds) {
  refuse_threads_ = true;
  cycle();
  EXPECT_EQ(thread_names_.size(), 1u);
  cycle(std::chrono::seconds(119));
  EXPECT_EQ(thread_names_.size(), 1u);
  refuse_threads_ = false;
  cycle(std::chrono::seconds(1));
  EXPECT_EQ(thread_names_.size(), 2u);
  EXPECT_TRUE(parked());
}

TEST_F(InstantPlayTest, StaleParkedGameStopsInTheSecondCycle) {
  cycle();
  ASSERT_TRUE(parked());
  ASSERT_EQ(status(request("POST", "/accounts/offline", R"({"name":"Alex_2"})")), 200);
  cycle();
  EXPECT_TRUE(parked()) << "one stale cycle is not enough";
  cycle();
  EXPECT_FALSE(parked());
  cycle();
  auto again = find_parked_game(*handle_.state->running_games);
  ASSERT_TRUE(again);
  EXPECT_EQ(again->second.user_name, "Alex_2");
}

TEST_F(InstantPlayTest, BusyTableOrInstantPlayOffParksNothing) {
  auto running = GameSlot::game();
  handle_.state->running_games->lock()->emplace("someone", running);
  cycle();
  EXPECT_FALSE(parked());
  handle_.state->running_games->lock()->erase("someone");
  cycle(std::chrono::seconds(110));
  EXPECT_FALSE(parked()) << "parking waits 120 s after the last busy cycle";
  cycle();
  ASSERT_TRUE(parked());
  ASSERT_EQ(status(settings(Json{{"instantPlay", false}})), 200);
  cycle();
  EXPECT_FALSE(parked());
}

}  // namespace
}  // namespace tarvik::testing
