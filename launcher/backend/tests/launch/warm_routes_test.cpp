#include "tarvik/backend/launch/warm_routes.h"

#include <gtest/gtest.h>

#include <condition_variable>
#include <mutex>
#include <thread>
#include <vector>

#include "../backend_fixture.h"
#include "launch_mirror.h"
#include "tarvik/backend/launch/preparation_phases.h"
#include "tarvik/backend/prepare/java_runtime.h"

namespace tarvik {
namespace {

// Warm-up work that holds in its first step until the test lets it go (or its job is cancelled).
class Gate {
 public:
  void open() {
    std::lock_guard l(mu_);
    open_ = true;
    cv_.notify_all();
  }
  // Wakes the waiting work so that a cancelled job sees its flag.
  void poke() {
    std::lock_guard l(mu_);
    cv_.notify_all();
  }
  void wait(const std::atomic<bool>& cancel) {
    std::unique_lock l(mu_);
    cv_.wait(l, [&] { return open_ || cancel.load(); });
  }
  std::mutex mu_;
  std::condition_variable cv_;
  bool open_ = false;
};

class WarmRoutesTest : public testing::BackendFixture {
 protected:
  void SetUp() override {
    BackendFixture::SetUp();
    cancel_version_warm();
    steps_.client_bundle = [this](const WarmJob& job, const std::filesystem::path&,
                                  const std::function<bool(std::uint64_t, std::uint64_t)>& progress) -> Status {
      progress(1, 4);
      gate_.wait(*job.cancel);
      return {};
    };
    steps_.prepare = [](const WarmJob&, LaunchPlan) -> Status { return {}; };
  }
  void TearDown() override {
    cancel_version_warm();
    gate_.open();  // also ends runs whose job was cancelled
    for (auto& t : threads_) t.join();
  }
  Result<Json> start(std::string_view version) {
    return start_version_warm(home(), version, steps_, [this](std::function<void()> work) {
      threads_.emplace_back(std::move(work));
      return true;
    });
  }

  Gate gate_;
  WarmSteps steps_;
  std::vector<std::thread> threads_;
};

TEST_F(WarmRoutesTest, OneJobPerVersionAndTheNewestVersionWins) {
  Json first = *start("1.21.1");
  EXPECT_EQ(first, (Json{{"version", "1.21.1"}, {"phase", ""}, {"fraction", 0.0}, {"state", "fetching"}}));
  Json second = *start("1.21.1");
  EXPECT_EQ(second["version"], "1.21.1");
  EXPECT_EQ(threads_.size(), 1u);

  ASSERT_TRUE(start("1.21.10").ok());
  EXPECT_EQ(threads_.size(), 2u);
  gate_.poke();
  threads_[0].join();  // the replaced run noticed its cancel flag
  threads_.erase(threads_.begin());
  EXPECT_EQ(serve_warm_state()["version"], "1.21.10");

  gate_.open();
  threads_[0].join();
  threads_.clear();
  EXPECT_EQ(serve_warm_state()["state"], "ready");
  EXPECT_EQ(serve_warm_state()["fraction"], 0.25);
  EXPECT_EQ((*start("1.21.10"))["state"], "ready");  // answered at once, nothing runs
  EXPECT_TRUE(threads_.empty());
  EXPECT_TRUE(std::filesystem::is_empty(home() / "warm"));
}

TEST_F(WarmRoutesTest, CancelUnknownVersionsAndAThreadThatCannotStart) {
  gate_.open();
  ASSERT_TRUE(start("1.21.1").ok());
  EXPECT_EQ(status(request("DELETE", "/versions/warm")), 200);
  EXPECT_EQ(request("GET", "/versions/warm")["data"], Json(nullptr));

  Json r = request("POST", "/versions/warm", R"({"version": "1.2.5"})");
  EXPECT_EQ(status(r), 400);
  EXPECT_EQ(error(r), kUnknownGameVersion);
  EXPECT_EQ(status(request("POST", "/versions/warm", R"({"version": 1})")), 400);

  auto refused = start_version_warm(home(), "1.21.1", steps_, [](std::function<void()>) { return false; });
  ASSERT_FALSE(refused.ok());
  EXPECT_EQ(refused.error().status, 500);
  EXPECT_EQ(refused.error().message, kTryAgainSoon);
  EXPECT_EQ(serve_warm_state(), Json(nullptr));
}


// A real warm-up from the loopback mirror: it ends "ready", leaves no scratch folder, and a
// later preparation of the version fetches none of the shared game files again.
TEST(WarmFromMirror, PreparesTheSharedFilesAhead) {
  cancel_version_warm();
  testing::LaunchMirror mirror;
  testing::LaunchMirror::prepare_data_folder(mirror.home());
  const PreparationEnvironment env = mirror.environment().preparation;
  WarmSteps steps = default_warm_steps();
  steps.prepare = [&env](const WarmJob& job, LaunchPlan plan) -> Status {
    auto state = job.state;
    auto prepared = run_preparation_phases(
        std::move(plan), job.cancel,
        [state](LaunchPhase phase, std::uint64_t done, std::uint64_t total) {
          report_warm_progress(*state, phase, done, total);
        },
        env);
    if (!prepared) return prepared.failure();
    return {};
  };
  auto started = start_version_warm(mirror.home(), mirror.game, steps, [](std::function<void()> work) {
    work();  // on this thread, so the test sees the end
    return true;
  });
  ASSERT_TRUE(started.ok());
  const Json done = serve_warm_state();
  EXPECT_EQ(done["state"], "ready") << done.dump();
  EXPECT_FALSE(done["phase"].get<std::string>().empty());
  EXPECT_TRUE(std::filesystem::is_empty(mirror.home() / "warm"));

  const std::string client = "/client/" + mirror.game + "/client.jar";
  const int client_fetches = mirror.server.count(client);
  EXPECT_EQ(client_fetches, 1);
  LaunchPlan later;
  later.data_folder = mirror.home();
  later.profile_folder = mirror.home() / "instances" / "00000000-0000-4000-8000-000000000041";
  std::filesystem::create_directories(later.profile_folder);
  later.game_version = mirror.game;
  later.java = read_java_choice(Json{{"mcVersion", mirror.game}});  // as the warm-up chose
  auto again = run_preparation_phases(later, mirror.cancel, [](LaunchPhase, std::uint64_t, std::uint64_t) {}, env);
  ASSERT_TRUE(again.ok()) << again.error().message;
  EXPECT_EQ(mirror.server.count(client), client_fetches);
  cancel_version_warm();
}

}  // namespace
}  // namespace tarvik
