#pragma once
// An App on a fake clock with its sounds recorded, and a short description of the tasks
// that come back, for the window's update cycle, session and boot tests.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "app/app.h"
#include "motion/motion.h"
#include "tarvik/clock.h"

namespace tarvik::app::test {

class WindowSpineTest : public ::testing::Test {
 protected:
  WindowSpineTest() {
    reset_motion_for_tests();
    take_toast_requests();
    app.clock = &clock;
    app.hooks.ui_sound = [this](const std::string& s) { sounds.push_back(s); };
  }
  ~WindowSpineTest() override {
    reset_motion_for_tests();
    take_toast_requests();
  }

  AppTask send(Message m) { return app.update(std::move(m)); }
  void settle(Json settings) { app.settings = std::move(settings); }
  void profiles(std::vector<std::string> ids) {
    for (auto& id : ids) app.profiles.push_back(ProfileEntry{id, "Profile " + id, "1.21", "fabric", nullptr});
  }

  // One line per leaf: "GET /path", "after 2000ms: GET /recovered", "job id", "window op",
  // "message Name +Nms".
  static std::vector<std::string> describe(const AppTask& task);

  FakeClock clock;
  ScopedDefaultClock use_clock{clock};
  App app;
  std::vector<std::string> sounds;
};

}  // namespace tarvik::app::test
