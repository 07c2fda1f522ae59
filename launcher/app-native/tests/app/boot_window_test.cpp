// The window's start: the first record, its notes, the first requests; and the small
// window decisions (title-bar layout, text size steps, setup titles, window settings).
#include <fstream>

#include "app/boot.h"
#include "app/window_decisions.h"
#include "i18n/translation.h"
#include "tarvik/testing/temp_dir.h"
#include "window_spine_support.h"

namespace tarvik::app::test {
namespace {

class BootTest : public WindowSpineTest {
 protected:
  Booted boot(std::vector<std::string> args = {}, std::string flavor = "stable") {
    BootInputs in;
    in.args = std::move(args);
    in.env = &env;
    in.flavor_id = std::move(flavor);
    in.user_data = dir.path();
    return boot_app(in);
  }
  void write_notes(const std::string& text) { std::ofstream(dir.path() / "notifications.json") << text; }

  testing::TempDir dir;
  FakeEnvironment env;
};

TEST_F(BootTest, AsksForTheFirstScreensAndReadsTheNotes) {
  write_notes(R"({"notes":[{"title":"kept","when":1}]})");
  Booted b = boot();
  EXPECT_EQ(describe(b.task), (std::vector<std::string>{
                                  "window op", "GET /instances", "GET /running", "GET /settings", "GET /versions",
                                  "GET /accounts", "GET /hardware", "GET /folders", "GET /servers",
                                  "message AppMsg::Cloud +0ms", "after 2000ms: GET /recovered",
                                  "after 6000ms: job check_launcher_files", "job fetch_service_profile", "GET /news"}));
  ASSERT_EQ(b.app.toasts.notes.size(), 1u);
  EXPECT_EQ(b.app.nav.page, Page::Home);
  EXPECT_FALSE(b.app.tour_mode);
  EXPECT_FALSE(b.app.canary_access_state.has_value());
}

TEST_F(BootTest, TheTourSwitchNeedsAValueAndSkipsNotesAndChecks) {
  write_notes(R"({"notes":[{"title":"kept","when":1}]})");
  env.set("TARVIK_NATIVE_TOUR", "");
  EXPECT_FALSE(boot().app.tour_mode);
  env.set("TARVIK_NATIVE_TOUR", "1");
  Booted b = boot({}, "canary");
  EXPECT_TRUE(b.app.tour_mode);
  EXPECT_TRUE(b.app.toasts.notes.empty());
  EXPECT_FALSE(b.app.canary_access_state.has_value());
  const auto tasks = describe(b.task);
  EXPECT_EQ(tasks.back(), "message AppMsg::TourStep +2500ms");
  EXPECT_EQ(std::count(tasks.begin(), tasks.end(), "after 6000ms: job check_launcher_files"), 0);
  env.unset("TARVIK_NATIVE_TOUR");
  Booted canary = boot({}, "canary");
  EXPECT_EQ(canary.app.canary_access_state, (Json{{"state", "checking"}}));
}

TEST_F(BootTest, OnlyTheFirstProfileArgumentCounts) {
  struct Case {
    std::vector<std::string> args;
    std::optional<std::string> profile;
  };
  for (const Case& c : {Case{{"--profile=", "--profile=abc"}, std::nullopt}, Case{{"-x", "--profile=abc"}, "abc"},
                        Case{{"--Profile=abc"}, std::nullopt}, Case{{}, std::nullopt}})
    EXPECT_EQ(boot(c.args).app.startup_profile, c.profile);
}

TEST(WindowDecisionsTest, TitleBarLayoutFollowsTheWidth) {
  set_current_language(0);
  struct Case {
    float width;
    bool fits;
    float size;
  };
  for (const Case& c : {Case{1300, true, 14}, Case{1200, true, 13}, Case{1100, true, 12}, Case{1000, false, 0}}) {
    const NavbarMetrics m = navbar_fits_labels(c.width);
    EXPECT_EQ(m.fits, c.fits) << c.width;
    EXPECT_EQ(m.text_size, c.size) << c.width;
  }
}

TEST(WindowDecisionsTest, TextSizeStepsAndSetupTitles) {
  set_current_language(0);
  using O = std::optional<std::string>;
  EXPECT_EQ(ui_size_step("larger", 1), O{});
  EXPECT_EQ(ui_size_step("small", -1), O{});
  EXPECT_EQ(ui_size_step("huge", 1), O{"large"});
  EXPECT_EQ(ui_size_step("normal", 0), O{"normal"});
  EXPECT_EQ(ui_size_step("large", -7), O{"normal"});
  EXPECT_EQ(welcome_step_title(false, 0), "Tarvik");
  EXPECT_EQ(welcome_step_title(false, 4), "Welcome to Tarvik · Step 2 of 5");
  EXPECT_EQ(welcome_step_title(false, 5), "Welcome to Tarvik · Step 5 of 5");
  EXPECT_EQ(welcome_step_title(true, 5), "Welcome to Tarvik · Step 6 of 6");
}

TEST(WindowDecisionsTest, PopOutsHaveTheSystemFrameTheMainWindowDoesNot) {
  const WindowSettings pop = popout_window_settings();
  const WindowSettings main = main_window_settings();
  EXPECT_EQ(pop.size, (ui::Size{340, 560}));
  EXPECT_EQ(pop.min_size, (ui::Size{300, 360}));
  EXPECT_TRUE(pop.decorations);
  EXPECT_EQ(main.size, (ui::Size{1280, 800}));
  EXPECT_EQ(main.min_size, (ui::Size{1000, 640}));
  EXPECT_FALSE(main.decorations);
}

}  // namespace
}  // namespace tarvik::app::test
