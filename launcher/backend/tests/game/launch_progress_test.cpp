#include "tarvik/backend/game/launch_progress.h"

#include <gtest/gtest.h>

namespace tarvik {
namespace {

using namespace std::chrono_literals;

std::vector<Json> drain(BackendEventQueue& q) {
  std::vector<Json> out;
  auto events = q.read_after(0);
  if (events)
    for (auto& e : *events) out.push_back(e.event);
  return out;
}

TEST(LaunchProgress, PhaseAndThrottledProgressEvents) {
  BackendEventQueue q;
  FakeClock clock;
  PhaseReporter r(q, "profile-1", clock);
  report_launch_phase(r, LaunchPhase::Metadata, 0, 1);
  report_launch_phase(r, LaunchPhase::Metadata, 0, 1);  // same step, no time passed: nothing
  clock.advance(50ms);
  report_launch_phase(r, LaunchPhase::Metadata, 0, 1);  // 50 ms later: a progress event
  report_launch_phase(r, LaunchPhase::Libraries, 5, 100);
  clock.advance(10ms);
  report_launch_phase(r, LaunchPhase::Libraries, 6, 100);  // held back
  clock.advance(1ms);
  report_launch_phase(r, LaunchPhase::Libraries, 100, 100);  // final one always goes out
  report_launch_phase(r, LaunchPhase::Assets, 0, 0);        // step change with total 0: phase only
  report_launch_phase(r, LaunchPhase::Assets, 0, 0);

  auto ev = drain(q);
  ASSERT_EQ(ev.size(), 7u);
  EXPECT_EQ(ev[0], (Json{{"type", "phase"},
                         {"instanceId", "profile-1"},
                         {"phase", "Resolving game metadata"},
                         {"word", {{"code", "phase.metadata"}, {"args", Json::object()}}}}));
  EXPECT_EQ(ev[1], (Json{{"type", "progress"}, {"instanceId", "profile-1"}, {"fraction", 0.0}}));
  EXPECT_EQ(ev[2]["type"], "progress");
  EXPECT_EQ(ev[3]["word"]["code"], "phase.libraries");
  EXPECT_DOUBLE_EQ(ev[4]["fraction"].get<double>(), 0.05);
  EXPECT_DOUBLE_EQ(ev[5]["fraction"].get<double>(), 1.0);
  EXPECT_EQ(ev[6]["phase"], "Downloading game assets");
}

TEST(LaunchProgress, PoisonedStateIsSilent) {
  BackendEventQueue q;
  FakeClock clock;
  PhaseReporter r(q, "p", clock);
  r.state.mark_poisoned();
  report_launch_phase(r, LaunchPhase::Recover, 0, 1);
  EXPECT_TRUE(drain(q).empty());
}

TEST(LaunchProgress, WordsAndTexts) {
  EXPECT_EQ(launch_phase_word(LaunchPhase::GameClient), "phase.game-client");
  EXPECT_EQ(launch_phase_text(LaunchPhase::Account), "Verifying Minecraft account");
  EXPECT_EQ(launch_phase_text(LaunchPhase::Recover), "Recovering interrupted Doctor repairs");
  EXPECT_EQ(launch_phase_word(LaunchPhase::PerformanceMods), "phase.performance-mods");
}

}  // namespace
}  // namespace tarvik
