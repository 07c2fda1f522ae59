#include "tarvik/backend/content/live_routes.h"
#include "tarvik/backend/content/install.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <functional>
#include <set>
#include <thread>

#include "content_fixture.h"
#include "tarvik/backend/game/integrity_files.h"

namespace tarvik::content_testing {
namespace {

using content::mod_file_stem;

// Dates a file's last write `age` before the clock's now (negative: in the future).
void date_file(const fs::path& p, Clock& clock, std::chrono::milliseconds age) {
  auto when = std::chrono::duration_cast<std::chrono::nanoseconds>((clock.wall_now() - age).time_since_epoch());
  timespec times[2];
  for (auto& t : times) {
    t.tv_sec = static_cast<time_t>(when.count() / 1000000000);
    t.tv_nsec = static_cast<long>(when.count() % 1000000000);
  }
  ASSERT_EQ(::utimensat(AT_FDCWD, p.c_str(), times, 0), 0);
}

// The game side of a live game on the fake clock: while the launcher waits for an answer it
// keeps the marker fresh and answers each request file with the scripted reply (null: silence).
class GameSide final : public Clock {
 public:
  GameSide(FakeClock& base, fs::path live) : base_(base), live_(std::move(live)) {}
  Instant monotonic_now() override { return base_.monotonic_now(); }
  WallTime wall_now() override { return base_.wall_now(); }
  void sleep_for(std::chrono::nanoseconds d) override {
    answer_requests();
    base_.advance(d);
  }
  void keep_alive() {
    fs::create_directories(live_);
    testing::write_file(live_ / "alive", "");
    date_file(live_ / "alive", base_, std::chrono::milliseconds(0));
  }

  std::function<Json(const Json& request)> script = [](const Json&) { return Json(nullptr); };
  std::vector<Json> requests;

 private:
  void answer_requests() {
    for (const auto& e : fs::directory_iterator(live_)) {
      const std::string name = e.path().filename().string();
      if (name.rfind("req-", 0) != 0 || seen_.count(name)) continue;
      seen_.insert(name);
      Json request = Json::parse(testing::read_file(e.path()));
      requests.push_back(request);
      Json answer = script(request);
      fs::remove(e.path());
      if (!answer.is_null())
        testing::write_file(live_ / ("done-" + request["id"].get<std::string>() + ".json"), to_compact(answer));
    }
    keep_alive();
  }

  FakeClock& base_;
  fs::path live_;
  std::set<std::string> seen_;
};

class LiveRoutesTest : public ContentFixture {
 protected:
  void SetUp() override {
    ContentFixture::SetUp();
    id_ = make_profile();
    fs::create_directories(mods());
    game_ = std::make_unique<GameSide>(clock_, live());
    use_game_.emplace(*game_);
    game_->keep_alive();
  }
  void TearDown() override { use_game_.reset(); }
  fs::path mods() const { return profile_dir(id_) / "mods"; }
  fs::path live() const { return profile_dir(id_) / "tarvik" / "live"; }
  Json switch_mod(const std::string& file, bool enabled) {
    return post("/instances/" + id_ + "/mod-switch", Json{{"file", file}, {"enabled", enabled}});
  }
  Json waiting() const { return Json::parse(testing::read_file(live() / "after-close.json")); }
  void fill_queue(std::size_t n) {
    Json list = Json::array();
    for (std::size_t i = 0; i < n; ++i) list.push_back(Json{{"body", {{"n", i}}}, {"kind", "mod-updates"}});
    testing::write_file(live() / "after-close.json", to_compact(list));
  }
  void answer(Json reply) {
    game_->script = [reply](const Json&) { return reply; };
  }

  std::string id_;
  std::unique_ptr<GameSide> game_;
  std::optional<ScopedDefaultClock> use_game_;
};

TEST(ModFileStem, NamesTheRunningGameAccepts) {
  EXPECT_EQ(mod_file_stem("x.jar").value_or("-"), "x.jar");
  EXPECT_EQ(mod_file_stem("a.jar.disabled").value_or("-"), "a.jar");
  for (const char* refused : {".jar", ".hidden.jar", "a.zip", "x.JAR", "a/b.jar", "a\\b.jar", ".jar.disabled"})
    EXPECT_FALSE(mod_file_stem(refused)) << refused;
}


TEST_F(LiveRoutesTest, TheMarkerAgeChoosesTheLiveRoute) {
  testing::write_file(mods() / "a.jar", simple_jar("a"));
  struct Case {
    int age_ms;
    bool live;
  };
  for (const Case c : {Case{5900, true}, Case{6000, false}, Case{7000, false}, Case{-1000, false}}) {
    date_file(live() / "alive", clock_, std::chrono::milliseconds(c.age_ms));
    EXPECT_EQ(content::is_live_game_alive(profile_dir(id_)), c.live) << c.age_ms;
  }
  // Stale: the switch is done on the files at once.
  Json r = switch_mod("a.jar", false);
  ASSERT_EQ(status(r), 200) << to_compact(r);
  EXPECT_TRUE(fs::exists(mods() / "a.jar.disabled"));
  EXPECT_TRUE(game_->requests.empty());
}

TEST_F(LiveRoutesTest, RefusedNamesAndTheWaitingListLimit) {
  for (const char* file : {".jar", "a.zip", "x.JAR", "a/b.jar"}) {
    Json r = switch_mod(file, true);
    EXPECT_EQ(status(r), 400) << file;
    EXPECT_EQ(error(r), content::kInvalidLiveChange) << file;
  }
  const std::string updates = "/instances/" + id_ + "/mod-updates";
  fill_queue(63);
  Json r = post(updates, Json{{"n", "last"}});
  EXPECT_EQ(r["data"], (Json{{"queued", true}, {"waiting", 64}}));
  r = post(updates, Json{{"n", "one more"}});
  EXPECT_EQ(status(r), 400);
  EXPECT_EQ(waiting().size(), 64u);

  fill_queue(0);
  post(updates, Json{{"n", 1}});
  post(updates, Json{{"n", 1}});
  EXPECT_EQ(waiting().size(), 2u);  // updates are never merged
}

TEST_F(LiveRoutesTest, SwitchesTheGameTakesOrLeavesForLater) {
  testing::write_file(mods() / "on.jar", simple_jar("on"));
  testing::write_file(mods() / "off.jar.disabled", simple_jar("off"));

  // Silence: turning off still waits for the close; a waiting switch of the mod is replaced.
  testing::write_file(live() / "after-close.json",
                      to_compact(Json{{{"body", {{"enabled", true}, {"file", "on.jar"}}}, {"kind", "switch"}}}));
  Json r = switch_mod("on.jar", false);
  EXPECT_EQ(r["data"], (Json{{"file", "on.jar"}, {"live", false}, {"message", "It turns off when you close the game."}}));
  EXPECT_EQ(waiting(), (Json{{{"body", {{"enabled", false}, {"file", "on.jar"}}}, {"kind", "switch"}}}));
  EXPECT_TRUE(fs::exists(mods() / "on.jar"));
  EXPECT_FALSE(fs::exists(live() / "after-close.tmp"));

  // The game takes the mod: it moves into place, is allowed, and the game is told to add it.
  answer(Json{{"live", true}, {"message", ""}});
  r = switch_mod("off.jar.disabled", true);
  EXPECT_EQ(r["data"], (Json{{"file", "off.jar"}, {"live", true}, {"message", "It turns on when you restart."}}));
  EXPECT_TRUE(fs::exists(mods() / "off.jar"));
  ASSERT_EQ(game_->requests.size(), 3u);
  EXPECT_EQ(game_->requests[1]["type"], "mod-check");
  EXPECT_EQ(game_->requests[2]["type"], "mod-add");
  auto integrity = integrity_folder(home(), id_);
  ASSERT_TRUE(integrity.ok());
  EXPECT_TRUE(Json::parse(testing::read_file(*integrity / "live-allowed.json")).contains("off.jar"));

  // Nothing of that name: nothing to change.
  r = switch_mod("gone.jar", true);
  EXPECT_EQ(r["data"], (Json{{"file", "gone.jar"}, {"live", true}, {"message", ""}}));
}

TEST_F(LiveRoutesTest, ModsTheRunningGameReports) {
  const std::string path = "/instances/" + id_ + "/live-mods";
  EXPECT_EQ(request("GET", path)["data"], (Json{{"running", false}, {"mods", Json::array()}}));
  testing::write_file(live() / "mods.json", "[1]");
  EXPECT_EQ(request("GET", path)["data"], (Json{{"running", true}, {"mods", Json::array()}}));
  testing::write_file(live() / "mods.json", R"({"mods": [{"id": "a"}]})");
  EXPECT_EQ(request("GET", path)["data"]["mods"], (Json{{{"id", "a"}}}));
  date_file(live() / "alive", clock_, std::chrono::seconds(10));
  EXPECT_EQ(request("GET", path)["data"]["running"], false);
}

TEST_F(LiveRoutesTest, AModDownloadedForTheRunningGame) {
  const std::string jar = simple_jar("fresh");
  answer(Json{{"live", true}});
  Json r = post("/instances/" + id_ + "/install", install_body("mod", "fresh.jar", jar));
  EXPECT_EQ(r["data"], (Json{{"file", "fresh.jar"}, {"live", true}, {"message", "It turns on when you restart."}}));
  EXPECT_EQ(testing::read_file(mods() / "fresh.jar"), jar);
  EXPECT_EQ(std::count_if(game_->requests.begin(), game_->requests.end(),
                          [](const Json& q) { return q["type"] == "mod-add"; }),
            1);

  // The name is taken: the install waits for the close even though the game could load it.
  r = post("/instances/" + id_ + "/install", install_body("mod", "fresh.jar", jar));
  EXPECT_EQ(r["data"], (Json{{"queued", true}, {"waiting", 1}, {"live", false},
                             {"message", "It's added when you close the game."}}));
  EXPECT_TRUE(fs::is_empty(live() / "incoming"));

  answer(Json{{"live", false}});
  r = post("/instances/" + id_ + "/install", install_body("mod", "later.jar", simple_jar("later")));
  EXPECT_EQ(r["data"]["waiting"], 2);
  EXPECT_FALSE(fs::exists(mods() / "later.jar"));
}

TEST_F(LiveRoutesTest, ConcurrentQueueingKeepsEveryChange) {
  std::vector<std::thread> threads;
  for (int i = 0; i < 20; ++i)
    threads.emplace_back([&, i] {
      auto r = content::queue_after_close_change(*handle_.state, id_, "mod-updates", Json{{"n", i}});
      EXPECT_TRUE(r.ok());
    });
  for (auto& t : threads) t.join();
  EXPECT_EQ(waiting().size(), 20u);
}


TEST_F(LiveRoutesTest, DroppedFilesWhileLive) {
  testing::TempDir drops;
  testing::write_file(drops / "m.jar", simple_jar("m"));
  testing::write_file(drops / "p.zip", make_zip({{"pack.mcmeta", "{}"}, {"assets/a", "a"}}));
  const std::string path = "/instances/" + id_ + "/install-file";
  Json r = post(path, Json{{"path", (drops / "m.jar").string()}});
  EXPECT_EQ(status(r), 409);
  EXPECT_FALSE(fs::exists(mods() / "m.jar"));
  r = post(path, Json{{"path", (drops / "p.zip").string()}});
  EXPECT_EQ(r["data"]["type"], "resourcepack");
  EXPECT_TRUE(fs::exists(profile_dir(id_) / "resourcepacks" / "p.zip"));
}

}  // namespace
}  // namespace tarvik::content_testing
