// The job frame, the set-once service handles, and the executor's settings save lane and
// timed tasks on a fake clock.
#include <gtest/gtest.h>

#include <stdexcept>

#include "fake_bridge.h"
#include "jobs/app_tasks.h"
#include "jobs/executor.h"
#include "jobs/job_frame.h"
#include "jobs_test_support.h"

namespace tarvik::app::test {
namespace {

using namespace std::chrono_literals;

const Json* json_of(const Message& m) { return m.get<Json>(); }

struct Rig {
  FakeClock clock;
  WakingHost host;
  FakeBridge bridge;
  JobTable jobs;
  std::unique_ptr<AppExecutor> executor = std::make_unique<AppExecutor>(clock, host, bridge, jobs);
  std::vector<Message> seen;

  // Everything ready after the pool has finished what it can.
  std::vector<Message> settle() {
    executor->wait_for_jobs();
    auto out = executor->drain();
    for (auto& m : out) seen.push_back(m);
    return out;
  }
};

TEST(JobFrame, EveryJobAnswersExactlyOnceAndAFailingBodyGivesItsFallback) {
  Rig rig;
  rig.jobs.add("fails", JobEntry{[](const Json&, JobContext&) -> Json { throw std::runtime_error("disk"); },
                                 Json("The folder couldn't be read.")});
  rig.jobs.add("echo", JobEntry{[](const Json& in, JobContext&) { return in; }, nullptr});
  rig.executor->spawn(AppTask::batch({AppTask::job("fails", nullptr, AppMsg::FoldersLoaded),
                                      AppTask::job("echo", Json{{"n", 1}}, AppMsg::HardwareLoaded),
                                      AppTask::job("echo", Json{{"n", 2}}, AppMsg::HardwareLoaded),
                                      AppTask::job("not-built-yet", Json{{"n", 3}}, AppMsg::PlaytimeLoaded)}));
  rig.settle();
  rig.settle();
  ASSERT_EQ(rig.seen.size(), 4u);
  EXPECT_EQ(count_tag(rig.seen, AppMsg::FoldersLoaded), 1u);
  EXPECT_EQ(count_tag(rig.seen, AppMsg::HardwareLoaded), 2u);
  for (const auto& m : rig.seen) {
    if (m.is(AppMsg::FoldersLoaded)) {
      EXPECT_EQ(*json_of(m), "The folder couldn't be read.");
    }
    if (m.is(AppMsg::PlaytimeLoaded)) {
      EXPECT_TRUE(json_of(m)->is_null());
    }
  }

  // The typed frame: a failing body still yields its message.
  auto task = start_background_job<std::vector<std::string>>(
      []() -> std::vector<std::string> { throw 1; }, {"fallback"},
      [](std::vector<std::string> v) { return Message(AppMsg::Storage, std::move(v)); });
  ASSERT_NE(task.job(), nullptr);
  Message m = (*task.job())();
  EXPECT_EQ(*m.get<std::vector<std::string>>(), std::vector<std::string>{"fallback"});
}

TEST(JobFrame, AJobNeedingTheServicesBeforeTheyAreSetGivesItsFallbackAtOnce) {
  ServiceHandlesCell cell;
  int runs = 0;
  auto body = with_service_handles<Json>(cell, [&](const ServiceHandles&) {
    ++runs;
    return Json{{"connected", true}};
  }, Json(nullptr));
  EXPECT_TRUE(run_job_body<Json>(body, Json("unused")).is_null());
  EXPECT_EQ(runs, 0);

  EXPECT_TRUE(cell.set(std::make_shared<const ServiceHandles>()));
  EXPECT_FALSE(cell.set(std::make_shared<const ServiceHandles>()));
  EXPECT_EQ(body(), (Json{{"connected", true}}));
  EXPECT_EQ(runs, 1);

  // The same for the back end: still starting, or absent, gives the fallback without waiting.
  LocalBackendCell backend;
  auto needs_backend = with_running_backend<Json>(backend, [](const BackendHandle&) { return Json(1); }, Json(0));
  EXPECT_EQ(needs_backend(), 0);
  backend.settle(BackendSlotValue{});
  EXPECT_EQ(needs_backend(), 0);
}

TEST(SettingsSave, ABackendThatNeverAnswersGivesTheMarkerAtEightSecondsAndHoldsTheNextSave) {
  Gate late;
  std::atomic<int> calls{0};
  Rig rig;
  // The held request must end before the pool's threads are joined.
  struct OpenOnExit {
    Gate& gate;
    ~OpenOnExit() { gate.open(); }
  } open_on_exit{late};
  rig.bridge.reply_with("PUT", "/settings", [&](const RecordedRequest& r) {
    if (++calls == 1) late.wait();
    return Json{{"status", 200}, {"data", r.body.value_or(Json())}};
  });
  rig.executor->spawn(settings_save_task(Json{{"n", 1}}));
  rig.bridge.wait_for_requests(1);

  rig.clock.advance(7999ms);
  EXPECT_TRUE(rig.executor->drain().empty());
  rig.clock.advance(1ms);
  auto out = rig.executor->drain();
  ASSERT_EQ(out.size(), 1u);
  EXPECT_TRUE(out[0].is(AppMsg::SettingsSaved));
  EXPECT_EQ(*json_of(out[0]), (Json{{"status", 0}, {"timedOut", true}, {"data", Json::object()}}));

  // The next save waits for the late one to end before it reaches the back end.
  rig.executor->spawn(settings_save_task(Json{{"n", 2}}));
  EXPECT_TRUE(rig.executor->drain().empty());
  EXPECT_EQ(rig.bridge.count("PUT", "/settings"), 1u);
  late.open();
  auto second = drain_until(*rig.executor, rig.host, AppMsg::SettingsSaved, rig.seen);
  ASSERT_TRUE(second.has_value());
  EXPECT_EQ(*json_of(*second), (Json{{"status", 200}, {"data", {{"n", 2}}}}));
  ASSERT_EQ(rig.bridge.requests().size(), 2u);
  EXPECT_EQ(rig.bridge.requests()[1].body, (Json{{"n", 2}}));
  // The late reply of the first save was dropped.
  EXPECT_EQ(count_tag(rig.seen, AppMsg::SettingsSaved), 1u);
}

TEST(SettingsSave, AReplyReadyAtTheDeadlinesWakeUpWins) {
  Rig rig;
  rig.bridge.reply("PUT", "/settings", 200, Json{{"saved", true}});
  rig.executor->spawn(settings_save_task(Json::object()));
  rig.executor->wait_for_jobs();
  rig.clock.advance(kSettingsSaveLimit);
  auto out = rig.executor->drain();
  ASSERT_EQ(out.size(), 1u);
  EXPECT_EQ((*json_of(out[0]))["status"], 200);
  rig.clock.advance(1h);
  EXPECT_TRUE(rig.executor->drain().empty());
  EXPECT_FALSE(rig.executor->next_deadline().has_value());
}

TEST(TimedTasks, EachWaitsItsFullDelayOnTheClockThenAnswersOnce) {
  struct Case {
    const char* name;
    AppTask task;
    std::chrono::nanoseconds delay;
    AppMsg tag;
  };
  const std::vector<Case> cases = {
      {"focus", delayed_focus_task("setting:ui.lang"), 80ms, AppMsg::RevealWidget},
      {"held message", held_message_tick_task(7), 200'000'003ns, AppMsg::Noop},
      {"recovery check", recovery_check_task(), 2s, AppMsg::DamagedFilesFound},
      {"install check", install_check_task(), 6s, AppMsg::DamagedInstallNotice},
  };
  for (const auto& c : cases) {
    Rig rig;
    rig.bridge.set_absent();
    rig.jobs.add(kInstallCheckJob,
                 install_check_job([] { return std::optional<std::filesystem::path>(); },
                                   [](const std::filesystem::path&) -> Json { return Json{{"damaged", true}}; }));
    rig.executor->spawn(c.task);
    rig.clock.advance(c.delay - 1ns);
    EXPECT_TRUE(rig.settle().empty()) << c.name;
    rig.clock.advance(1ns);
    auto got = drain_until(*rig.executor, rig.host, c.tag, rig.seen);
    ASSERT_TRUE(got.has_value()) << c.name;
    EXPECT_EQ(rig.seen.size(), 1u) << c.name;
    if (c.tag == AppMsg::RevealWidget) {
      EXPECT_EQ(*got->get<std::string>(), "setting:ui.lang");
    } else if (c.tag == AppMsg::Noop) {
      EXPECT_EQ(*got->get<std::uint64_t>(), 7u);
    } else if (c.tag == AppMsg::DamagedFilesFound) {
      EXPECT_EQ((*json_of(*got))["data"]["error"], std::string(kServiceDidNotStartRestart));
    } else {
      EXPECT_TRUE(json_of(*got)->is_null());
    }
  }
}

TEST(TimedTasks, TheInstallCheckRunsOverTheProgramsFolderAndOnlyOutsideTheTour) {
  JobTable jobs;
  FakeBridge bridge;
  JobContext context{bridge};
  std::filesystem::path checked;
  auto entry = install_check_job([] { return std::optional<std::filesystem::path>("/opt/tarvik/tarvik"); },
                                 [&](const std::filesystem::path& folder) {
                                   checked = folder;
                                   return Json{{"damaged", Json::array()}};
                                 });
  EXPECT_EQ(entry.body(nullptr, context), (Json{{"damaged", Json::array()}}));
  EXPECT_EQ(checked, "/opt/tarvik");

  FakeEnvironment tour{{"TARVIK_NATIVE_TOUR", "1"}};
  FakeEnvironment empty_tour{{"TARVIK_NATIVE_TOUR", ""}};
  EXPECT_EQ(startup_check_tasks(tour).leaves().size(), 1u);
  const AppTask only = startup_check_tasks(tour);
  ASSERT_EQ(only.kind(), AppTask::Kind::After);
  ASSERT_NE(only.children().front().request(), nullptr);
  EXPECT_EQ(only.children().front().request()->path, "/recovered");
  EXPECT_EQ(startup_check_tasks(empty_tour).leaves().size(), 2u);
  EXPECT_EQ(startup_check_tasks(FakeEnvironment{}).leaves().size(), 2u);
}

TEST(ContentLoad, JoinsTheListingAndBothRepliesWithEncodedIdsAndNullsForMissingData) {
  Rig rig;
  rig.jobs.add(kContentLoadJob, packs_load_job([](const std::string& folder) -> Json {
    if (folder.empty()) throw std::runtime_error("no folder");
    return Json::array({folder});
  }));
  rig.bridge.reply_with("GET", "/instances/a%20b/packs", [](const RecordedRequest&) { return Json{{"status", 200}}; });
  rig.bridge.reply("GET", "/instances/a%20b/live-mods", 200, Json{{"mods", 2}});
  rig.executor->spawn(packs_load_task("/p/a b", "a b"));
  auto got = drain_until(*rig.executor, rig.host, AppMsg::PacksLoaded, rig.seen);
  ASSERT_TRUE(got.has_value());
  EXPECT_EQ(*json_of(*got),
            (Json{{"items", Json::array({"/p/a b"})}, {"packs", nullptr}, {"live", {{"mods", 2}}}}));

  // A failing listing gives null items; without a back end both replies carry the sentence.
  rig.seen.clear();
  rig.bridge.set_absent();
  rig.executor->spawn(packs_load_task("", "x"));
  got = drain_until(*rig.executor, rig.host, AppMsg::PacksLoaded, rig.seen);
  ASSERT_TRUE(got.has_value());
  const Json& loaded = *json_of(*got);
  EXPECT_TRUE(loaded["items"].is_null());
  EXPECT_EQ(loaded["packs"]["error"], std::string(kServiceDidNotStartRestart));
  EXPECT_EQ(loaded["live"]["error"], std::string(kServiceDidNotStartRestart));
}

TEST(BlockingJobTasks, AFailingJobStandsAsNullForTheStepAfterIt) {
  FakeBridge bridge;
  JobContext context{bridge};
  auto notes = whats_new_job([](const std::string&) -> Json { throw std::runtime_error("gone"); },
                             [](const Json& v) { return Json{{"entries", v}}; });
  EXPECT_EQ(notes.body(Json{{"since", "0.9.0"}}, context), (Json{{"entries", nullptr}}));
  EXPECT_EQ(notes.fallback, (Json{{"entries", nullptr}}));

  Rig rig;
  rig.jobs.add(kTrashContentJob, trash_content_job([](const Json&, const std::string&) -> Json { throw 1; }));
  rig.executor->spawn(trash_content_task(Json{{"id", "p"}}, "a.jar"));
  auto got = drain_until(*rig.executor, rig.host, AppMsg::ContentFileChanged, rig.seen);
  ASSERT_TRUE(got.has_value());
  EXPECT_TRUE(json_of(*got)->is_null());
}

}  // namespace
}  // namespace tarvik::app::test
