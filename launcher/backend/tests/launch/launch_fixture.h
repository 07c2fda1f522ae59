#pragma once
// A back end whose game starts run their launch body inline: the body records the request and
// leaves the slot in the table, as a launch still in progress would. An offline account is active.
#include <gtest/gtest.h>

#include <functional>
#include <mutex>
#include <string>
#include <vector>

#include "backend_fixture.h"
#include "tarvik/backend/game/launch_progress.h"
#include "tarvik/backend/launch/game_start.h"
#include "tarvik/backend/launch/launch_routes.h"
#include "tarvik/backend/launch/native_process.h"
#include "tarvik/clock.h"
#include "tarvik/json_io.h"

namespace tarvik::testing {

// A fake clock that runs a step each time someone sleeps on it: the moment a waiter waits.
class SteppedClock final : public Clock {
 public:
  Instant monotonic_now() override { return fake_.monotonic_now(); }
  WallTime wall_now() override { return fake_.wall_now(); }
  void sleep_for(std::chrono::nanoseconds d) override {
    fake_.advance(d);
    std::function<void()> step;
    {
      std::lock_guard l(mu_);
      step = on_sleep;
    }
    if (step) step();
  }
  void advance(std::chrono::nanoseconds d) { fake_.advance(d); }
  void set_on_sleep(std::function<void()> f) {
    std::lock_guard l(mu_);
    on_sleep = std::move(f);
  }

 private:
  FakeClock fake_;
  std::mutex mu_;
  std::function<void()> on_sleep;
};

class LaunchFixture : public BackendFixture {
 protected:
  void SetUp() override {
    BackendFixture::SetUp();
    register_launch_handlers();
    hooks_ = std::make_shared<LaunchThreadHooks>();
    hooks_->body = [this](GameStartRequest request) {
      std::lock_guard l(mu_);
      requests_.push_back(std::move(request));
    };
    hooks_->start_thread = [this](const char* name, std::function<void()> work) {
      {
        std::lock_guard l(mu_);
        thread_names_.push_back(name);
      }
      if (refuse_threads_) return false;
      work();
      return true;
    };
    handle_.state->launch_hooks = hooks_;
    ASSERT_EQ(status(request("POST", "/accounts/offline", R"({"name":"Steve_1"})")), 200);
  }
  void TearDown() override {
    handle_.state->launch_hooks.reset();
    requests_.clear();
  }

  std::string make_profile(int n, const std::string& version, Json extra = Json::object()) {
    char id[40];
    std::snprintf(id, sizeof id, "00000000-0000-4000-8000-%012d", n);
    Json doc{{"id", id}, {"name", "Profile"}, {"mcVersion", version}};
    doc.update(extra);
    write_file(home() / "instances" / id / "instance.json", to_pretty(doc));
    return id;
  }
  std::filesystem::path profile_dir(const std::string& id) const { return home() / "instances" / id; }

  Json launch(const Json& body) { return request("POST", "/launch", to_compact(body)); }
  Json settings(const Json& changes) { return request("PUT", "/settings", to_compact(changes)); }

  std::shared_ptr<GameSlot> slot_of(const std::string& id) {
    auto map = handle_.state->running_games->lock();
    auto it = map->find(id);
    return it == map->end() ? nullptr : it->second;
  }
  std::size_t slot_count() { return handle_.state->running_games->lock()->size(); }
  // The game session's last step, as the launch run takes it when its game has ended.
  void end_session(const std::string& id) { handle_.state->running_games->lock()->erase(id); }

  // The profile's events published since the start of the test, in order.
  std::vector<Json> events_of(const std::string& id) {
    std::vector<Json> out;
    auto read = read_backend_events(*handle_.state->event_queue, 0);
    if (read)
      for (auto& e : *read)
        if (e.event.value("instanceId", Json()) == id) out.push_back(e.event);
    return out;
  }

  std::shared_ptr<LaunchThreadHooks> hooks_;
  std::mutex mu_;
  std::vector<GameStartRequest> requests_;
  std::vector<std::string> thread_names_;
  bool refuse_threads_ = false;
};

// The launch phase a "phase" event announces, by number; -1 for any other event.
inline int phase_number(const Json& event) {
  if (event.value("type", "") != "phase") return -1;
  const Json& word = event.contains("word") ? event["word"] : event["words"];
  const std::string code = word.is_object() ? word.value("code", "") : "";
  for (int p = 0; p <= 11; ++p)
    if (launch_phase_word(static_cast<LaunchPhase>(p)) == code) return p;
  return -1;
}

// A shell script run as a child in its own process group, as a stand-in game.
inline SpawnedProcess spawn_stub_game(const std::string& script) {
  ChildCommand command;
  command.program = "/bin/sh";
  command.arguments = {"-c", script};
  command.stdin_mode = ChildStream::Null;
  command.stdout_mode = ChildStream::Null;
  command.stderr_mode = ChildStream::Null;
  auto spawned = native_process_registry().spawn(std::move(command));
  EXPECT_TRUE(spawned.ok());
  return spawned ? std::move(spawned).value() : SpawnedProcess{};
}

}  // namespace tarvik::testing
