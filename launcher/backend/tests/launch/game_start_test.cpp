// POST /launch and the game start: one start per profile, the request checks, held launches,
// and the hand-over of a parked game.
#include <gtest/gtest.h>

#include <set>
#include <thread>

#include "launch_fixture.h"
#include "tarvik/backend/auth/account_routes.h"
#include "tarvik/backend/launch/park.h"
#include "tarvik/backend/profiles/profile_settings.h"
#include "tarvik/testing/temp_dir.h"

namespace tarvik::testing {
namespace {

namespace fs = std::filesystem;

class GameStartTest : public LaunchFixture {};

TEST_F(GameStartTest, OneStartPerProfile) {
  const std::string id = make_profile(1, "1.21.1");
  Json first = launch(Json{{"instanceId", id}});
  EXPECT_EQ(first["data"], (Json{{"starting", id}})) << first;
  ASSERT_EQ(requests_.size(), 1u);
  EXPECT_EQ(thread_names_, std::vector<std::string>{"tarvik-game"});
  EXPECT_EQ(requests_[0].account.key.rfind("OFFLINE:", 0), 0u);
  EXPECT_EQ(request("GET", "/running")["data"]["starting"], Json::array({id}));

  Json second = launch(Json{{"instanceId", id}});
  EXPECT_EQ(status(second), 409);
  EXPECT_EQ(error(second), "Minecraft is already running or starting for this profile.");
  EXPECT_EQ(requests_.size(), 1u);
}

TEST_F(GameStartTest, TwoPressesAtOnceStartOneGame) {
  const std::string id = make_profile(1, "1.21.1");
  Json replies[2];
  std::thread first([&] { replies[0] = launch(Json{{"instanceId", id}}); });
  std::thread second([&] { replies[1] = launch(Json{{"instanceId", id}}); });
  first.join();
  second.join();
  std::multiset<int> statuses{status(replies[0]), status(replies[1])};
  EXPECT_EQ(statuses, (std::multiset<int>{200, 409}));
  EXPECT_EQ(requests_.size(), 1u);
}

TEST_F(GameStartTest, AThreadThatCannotStartLeavesNoTrace) {
  const std::string id = make_profile(1, "1.21.1");
  refuse_threads_ = true;
  Json reply = launch(Json{{"instanceId", id}});
  EXPECT_EQ(status(reply), 500);
  EXPECT_EQ(error(reply), "Game process state is unavailable.");
  EXPECT_EQ(slot_count(), 0u);
  // A parked start lets its profile's events through again.
  auto parked = start_game(*handle_.state, id, std::nullopt, std::nullopt, std::nullopt, ParkedLaunch{});
  EXPECT_EQ(parked.error().status, 500);
  publish_backend_event(*handle_.state->event_queue, Json{{"instanceId", id}, {"type", "probe"}});
  EXPECT_EQ(events_of(id).back()["type"], "probe");
  EXPECT_EQ(slot_count(), 0u);
}

TEST_F(GameStartTest, RequestChecks) {
  const std::string v121 = make_profile(1, "1.21.1");
  const std::string v1194 = make_profile(2, "1.19.4");
  const std::string v1165 = make_profile(3, "1.16.5");
  const std::string v1122 = make_profile(4, "1.12.2");
  const std::string odd = make_profile(5, "1.2.5");
  const std::string long_name(200, 'w');
  for (const std::string& world : {long_name, std::string("@maps"), std::string("w")}) {
    write_file(profile_dir(v121) / "saves" / world / "level.dat", "x");
    write_file(profile_dir(v1194) / "saves" / world / "level.dat", "x");
  }
  fs::create_directories(profile_dir(v121) / "saves" / "folder" / "level.dat");

  struct Case {
    std::string id;
    Json body;
    int status;
    std::string error;
  };
  const std::string bad_world = "That world name isn't valid.";
  const std::vector<Case> cases = {
      {v121, {{"world", "."}}, 422, bad_world},
      {v121, {{"world", ".."}}, 422, bad_world},
      {v121, {{"world", "a:b"}}, 422, bad_world},
      {v121, {{"world", "a\\b"}}, 422, bad_world},
      {v121, {{"world", ""}}, 422, bad_world},
      {v121, {{"world", std::string(201, 'w')}}, 422, bad_world},
      {v121, {{"world", "folder"}}, 422, "That world isn't in this profile any more."},
      {v121, {{"world", "gone"}}, 422, "That world isn't in this profile any more."},
      {v1194, {{"world", "w"}}, 422, "Opening a world straight away needs Minecraft 1.20 or newer."},
      {v121, {{"world", "w"}, {"server", "a:1"}}, 422, "Choose a world or a server, not both."},
      {v1165, {{"server", "a:1"}}, 422, "On this Minecraft version, start the game and join the server from Multiplayer."},
      {odd, Json::object(), 422, "This saved Minecraft version is not supported by Tarvik yet."},
      {v121, {{"server", 5}}, 400, "Invalid server address"},
      {v121, {{"world", 5}}, 400, "Invalid world"},
      {v121, {{"world", long_name}}, 200, ""},
      {v1122, {{"server", "a:1"}}, 200, ""},
      {v121, {{"server", "a:1"}, {"world", nullptr}}, 200, ""},
  };
  for (const auto& c : cases) {
    Json body = c.body;
    body["instanceId"] = c.id;
    Json reply = launch(body);
    EXPECT_EQ(status(reply), c.status) << body;
    EXPECT_EQ(error(reply), c.error) << body;
    end_session(c.id);
  }
  EXPECT_EQ(status(launch(Json{{"server", 5}})), 400) << "the server is read before the id";

  // "@maps" is a world like any other and reaches the game as it is.
  requests_.clear();
  EXPECT_EQ(status(launch(Json{{"instanceId", v121}, {"world", "@maps"}})), 200);
  ASSERT_EQ(requests_.size(), 1u);
  EXPECT_EQ(requests_[0].options.quick_play_world, "@maps");
}

TEST_F(GameStartTest, JavaArgumentLimits) {
  auto pieces = [](int n) {
    std::string text;
    for (int i = 0; i < n; ++i) text += "-Xmx2G ";
    return text;
  };
  const std::string refused = kJvmArgsRefused;
  struct Case {
    std::string args;
    int status;
    std::string error;
  };
  const std::vector<Case> cases = {
      {std::string(8187, ' ') + "-Xmx2G", 400, "Too many Java arguments."},  // 8,193 bytes
      {std::string(8186, ' ') + "-Xmx2G", 200, ""},                          // 8,192 bytes
      {pieces(128), 200, ""},
      {pieces(129), 400, refused},
      {"-Xmx2G -Dfoo=1", 400, refused},
  };
  int n = 10;
  for (const auto& c : cases) {
    const std::string id = make_profile(++n, "1.21.1", Json{{"extraJvmArgs", c.args}});
    Json reply = launch(Json{{"instanceId", id}});
    EXPECT_EQ(status(reply), c.status) << c.args.size();
    EXPECT_EQ(error(reply), c.error) << c.args.size();
  }
  ASSERT_EQ(requests_.size(), 2u);
  EXPECT_EQ(requests_[1].options.extra_jvm_arguments.size(), 128u);
}

TEST(EventServerTicket, AddressForms) {
  const std::string ticket = "abcdefghijklmnopqrstuvwxyz012345";
  const std::string domain = "tarvik-events.invalid";
  struct Case {
    std::optional<std::string> target;
    bool yields;
  };
  const std::vector<Case> cases = {
      {"t" + ticket + ".eu." + domain + ":25565", true},
      {"T" + std::string("ABCDEFGHIJKLMNOPQRSTUVWXYZ012345") + ".EU." + domain + ":+25565", true},
      {"t" + ticket + ".eu." + domain + ":0", false},
      {"t" + ticket + ".eu." + domain, false},
      {"t" + ticket + ".eu." + domain + ":65536", false},
      {"t" + ticket.substr(1) + ".eu." + domain + ":25565", false},
      {"t" + ticket + "." + domain + ":25565", false},
      {"t" + ticket + ".eu.other.invalid:25565", false},
      {std::nullopt, false},
  };
  for (const auto& c : cases) {
    auto got = event_server_ticket(c.target, domain);
    EXPECT_EQ(got.has_value(), c.yields) << c.target.value_or("(none)");
    if (got) {
      EXPECT_EQ(*got, ticket);
    }
  }
}

TEST_F(GameStartTest, ATicketTurnsEveryOptionsSyncOff) {
  ASSERT_EQ(status(settings(Json{{"syncOptions", true}})), 200);
  const std::string id = make_profile(1, "1.21.1");
  const std::string event = "t" + std::string(32, 'a') + ".eu.tarvik-events.invalid:25565";
  ASSERT_EQ(status(launch(Json{{"instanceId", id}, {"server", event}})), 200);
  end_session(id);
  ASSERT_EQ(status(launch(Json{{"instanceId", id}, {"server", "play.example.test:25565"}})), 200);
  ASSERT_EQ(requests_.size(), 2u);
  EXPECT_EQ(requests_[0].event_ticket, std::string(32, 'a'));
  EXPECT_EQ(requests_[0].options_sync, OptionsSync::all_off());
  EXPECT_FALSE(requests_[1].event_ticket);
  EXPECT_TRUE(requests_[1].options_sync.options);
  EXPECT_TRUE(requests_[1].options_sync.controls);
}

TEST_F(GameStartTest, AHeldLaunchGoesOnOnlyWhileItStillFits) {
  FakeClock clock;
  ScopedDefaultClock use_clock(clock);
  const std::string id = make_profile(1, "1.21.1");
  auto account = read_active_account_locked(*handle_.state);
  ASSERT_TRUE(account.ok());
  auto hold = [&](std::chrono::seconds age) {
    HeldLaunch held;
    held.profile_document = *parse_json(read_file(profile_dir(id) / "instance.json"));
    held.recorded_at = clock.monotonic_now() - age;
    held.account_key = account->key;
    held.account_generation = account->token;
    held.accepted_fingerprint = "fp";
    handle_.state->held_launches->lock()->emplace(id, std::move(held));
  };
  clock.advance(std::chrono::hours(1));
  hold(std::chrono::seconds(1799));
  ASSERT_EQ(status(launch(Json{{"instanceId", id}})), 200);
  EXPECT_EQ(requests_.back().accepted_fingerprint, "fp");
  end_session(id);

  hold(std::chrono::seconds(1800));
  Json stale = launch(Json{{"instanceId", id}});
  EXPECT_EQ(status(stale), 409);
  EXPECT_EQ(error(stale), "The profile, account or join target changed. Start Minecraft again.");
  EXPECT_EQ(slot_count(), 0u);
  EXPECT_TRUE(handle_.state->held_launches->lock()->empty());
  Json again = launch(Json{{"instanceId", id}});
  EXPECT_EQ(status(again), 200);
  EXPECT_FALSE(requests_.back().accepted_fingerprint);
  end_session(id);

  hold(std::chrono::seconds(0));  // for another join target
  EXPECT_EQ(status(launch(Json{{"instanceId", id}, {"server", "a:1"}})), 409);
}

// ----- hand-over of a parked game ---------------------------------------------------------------

class HandOverTest : public LaunchFixture {
 protected:
  void SetUp() override {
    LaunchFixture::SetUp();
    id_ = make_profile(1, "1.21.1");
    fs::create_directories(home() / "logs");
  }
  // A parked game of the profile, started and waiting, as instant play leaves it.
  std::shared_ptr<GameSlot> park_game() {
    auto account = read_active_account_locked(*handle_.state);
    ParkedLaunch park;
    park.control_file = home() / "logs" / ("show-" + id_ + ".signal");
    park.settings_snapshot = launch_settings_snapshot(home(), id_).value();
    park.account_key = account->key;
    park.user_name = "Steve_1";
    park.offline = true;
    auto slot = GameSlot::game(std::move(park));
    slot->started = true;
    handle_.state->running_games->lock()->emplace(id_, slot);
    withhold_profile_events(*handle_.state->event_queue, id_);
    return slot;
  }
  std::string id_;
};

TEST_F(HandOverTest, AnUnchangedParkedGameIsShown) {
  auto slot = park_game();
  publish_backend_event(*handle_.state->event_queue, Json{{"instanceId", id_}, {"type", "held"}});
  Json reply = launch(Json{{"instanceId", id_}});
  EXPECT_EQ(reply["data"], (Json{{"instant", true}, {"starting", id_}})) << reply;
  EXPECT_EQ(read_file(home() / "logs" / ("show-" + id_ + ".signal")), "show");
  EXPECT_TRUE(requests_.empty());
  EXPECT_FALSE(slot->park.lock()->has_value());
  EXPECT_TRUE(slot->shown_at.lock()->has_value());
  EXPECT_EQ(events_of(id_), (std::vector<Json>{Json{{"account", "Steve_1"},
                                              {"accountType", "offline"},
                                              {"instanceId", id_},
                                              {"instant", true},
                                              {"type", "started"}}}));
  EXPECT_EQ(request("GET", "/running")["data"]["running"], Json::array({id_}));
}

TEST_F(HandOverTest, AChangedSettingStopsTheParkedGameAndStartsAnew) {
  SteppedClock clock;
  ScopedDefaultClock use_clock(clock);
  auto stub = spawn_stub_game("sleep 30");
  auto slot = park_game();
  *slot->process.lock() = GameProcessRecord{stub.process, stub.process_id};
  ASSERT_EQ(status(settings(Json{{"gameWidth", 1280}})), 200);
  clock.set_on_sleep([&] { end_session(id_); });  // the session sees its game end
  Json reply = launch(Json{{"instanceId", id_}});
  EXPECT_EQ(reply["data"], (Json{{"starting", id_}})) << reply;
  EXPECT_TRUE(slot->stop_requested);
  EXPECT_EQ(*wait_native_process(*stub.process), 128 + 9);
  ASSERT_EQ(requests_.size(), 1u);
  EXPECT_EQ(requests_[0].options.window_width, 1280u);
  EXPECT_FALSE(fs::exists(home() / "logs" / ("show-" + id_ + ".signal")));
}

TEST_F(HandOverTest, AnythingChangedSinceTheParkMeansANormalStart) {
  SteppedClock clock;
  ScopedDefaultClock use_clock(clock);
  clock.set_on_sleep([&] { end_session(id_); });
  struct Case {
    const char* what;
    std::function<void(GameSlot&)> change;
  };
  const std::vector<Case> cases = {
      {"another account", [](GameSlot& slot) { (*slot.park.lock())->account_key = "OFFLINE:other"; }},
      {"options changed",
       [&](GameSlot& slot) {
         (*slot.park.lock())->options_fingerprint = options_fingerprint(profile_dir(id_));
         write_file(profile_dir(id_) / "options.txt", "fov:90");
       }},
      {"control file unwritable",
       [&](GameSlot& slot) { (*slot.park.lock())->control_file = home() / "missing" / "show.signal"; }},
      {"still being prepared", [](GameSlot& slot) { slot.started = false; }},
  };
  for (const auto& c : cases) {
    auto slot = park_game();
    c.change(*slot);
    requests_.clear();
    Json reply = launch(Json{{"instanceId", id_}});
    EXPECT_EQ(reply["data"], (Json{{"starting", id_}})) << c.what;
    EXPECT_TRUE(slot->stop_requested) << c.what;
    EXPECT_EQ(requests_.size(), 1u) << c.what;
    end_session(id_);
    fs::remove(profile_dir(id_) / "options.txt");
  }
}

TEST_F(HandOverTest, AStartWithAWorldNeverTakesTheParkedGame) {
  SteppedClock clock;
  ScopedDefaultClock use_clock(clock);
  park_game();
  write_file(profile_dir(id_) / "saves" / "w" / "level.dat", "x");
  clock.set_on_sleep([&] { end_session(id_); });
  Json reply = launch(Json{{"instanceId", id_}, {"world", "w"}});
  EXPECT_EQ(reply["data"], (Json{{"starting", id_}}));
  EXPECT_FALSE(fs::exists(home() / "logs" / ("show-" + id_ + ".signal")));
}

}  // namespace
}  // namespace tarvik::testing
