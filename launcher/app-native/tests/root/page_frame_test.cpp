// The interface scale, the page's rise after a change, the column kept for toasts and
// notices, and the account the title bar shows.
#include "root/page_frame.h"

#include <gtest/gtest.h>

#include "motion/motion.h"
#include "tarvik/clock.h"

namespace tarvik::app {
namespace {

using namespace std::chrono_literals;

class PageFrame : public ::testing::Test {
 protected:
  PageFrame() {
    reset_motion_for_tests();
    set_motion_mode("on");
    app.clock = &clock;
  }
  ~PageFrame() override { reset_motion_for_tests(); }

  Clock::Instant now() { return clock.monotonic_now(); }
  void toast() {
    Toast t;
    t.id = app.toasts.toasts.size() + 1;
    app.toasts.toasts.push_back(t);
  }

  FakeClock clock;
  App app;
};

TEST(InterfaceScale, FollowsTheChosenSizeAndTheWindow) {
  struct Case {
    Json settings;
    float width, height, scale;
  } cases[] = {
      {{{"ui", {{"size", "large"}}}}, 1280, 720, 1.1f},
      {{{"ui", {{"size", "larger"}}}}, 1280, 720, 1.125f},
      {{{"ui", {{"size", "larger"}}}}, 900, 600, 1.0f},
      {{{"ui", {{"size", "large"}}}}, 0, 0, 1.1f},  // before the window reports a size
      {{{"ui", {{"size", "small"}}}}, 900, 600, 0.9f},
      {{{"ui", {{"size", "Large"}}}}, 1280, 720, 1.0f},
      {{{"ui", {{"size", 2}}}}, 1280, 720, 1.0f},
      {{{"ui", "large"}}, 1280, 720, 1.0f},
      {Json(), 1280, 720, 1.0f},
  };
  for (const Case& c : cases) EXPECT_FLOAT_EQ(interface_scale(c.settings, c.width, c.height), c.scale) << c.settings.dump();
}

TEST_F(PageFrame, LogicalSizeDividesByTheScaleOrFallsBackBeforeASize) {
  EXPECT_EQ(logical_width(app), 1280);
  EXPECT_EQ(logical_height(app), 800);
  app.settings = {{"ui", {{"size", "larger"}}}};
  app.window_size = {2000, 1000};
  EXPECT_FLOAT_EQ(update_ui_scale(app), 1.25f);
  EXPECT_FLOAT_EQ(logical_width(app), 1600);
  EXPECT_FLOAT_EQ(logical_height(app), 800);
}

TEST_F(PageFrame, ThePageRisesFromTheFirstViewAndAfterEveryChange) {
  EXPECT_FLOAT_EQ(page_transition_value(app, now()), 1);
  clock.advance(160ms);
  EXPECT_FLOAT_EQ(page_transition_value(app, now()), 0.125f);
  clock.advance(160ms);
  EXPECT_FLOAT_EQ(page_transition_value(app, now()), 0);
  EXPECT_FALSE(app.view_records.page_changed_at);

  // Without motion nothing moves and a change is not recorded; with motion back the change
  // is seen at that moment.
  set_motion_mode("off");
  app.nav.page = Page::Library;
  EXPECT_EQ(page_transition_value(app, now()), 0);
  EXPECT_FALSE(app.view_records.page_changed_at);
  clock.advance(1s);
  set_motion_mode("on");
  EXPECT_FLOAT_EQ(page_transition_value(app, now()), 1);
  EXPECT_EQ(app.view_records.page_changed_at, now());
  EXPECT_EQ(app.view_records.previous_page, std::nullopt);  // the first view saw no page
}

TEST_F(PageFrame, TheNoticeColumnSlidesOpenAndAFlipClosesFromWhereItStood) {
  app.window_size = {1600, 900};
  app.nav.page = Page::Home;
  EXPECT_EQ(notice_column_width(app, now()), 0);
  toast();
  EXPECT_FLOAT_EQ(notice_column_width(app, now()), 0);
  clock.advance(200ms);
  EXPECT_FLOAT_EQ(notice_column_width(app, now()), 320);

  // The last toast leaves and closes the column the same way.
  app.toasts.toasts.clear();
  EXPECT_FLOAT_EQ(notice_column_width(app, now()), 320);
  clock.advance(200ms);
  EXPECT_FLOAT_EQ(notice_column_width(app, now()), 0);

  // A flip 0.05 s into the opening (about 185 px) closes from 320 x 0.25^3 = 5 and ends
  // 0.05 s later.
  toast();
  notice_column_width(app, now());
  clock.advance(50ms);
  EXPECT_NEAR(notice_column_width(app, now()), 185, 0.01f);
  app.toasts.toasts.clear();
  EXPECT_NEAR(notice_column_width(app, now()), 5, 0.01f);
  clock.advance(50ms);
  EXPECT_EQ(notice_column_width(app, now()), 0);
}

TEST_F(PageFrame, ANarrowWindowOrAnOpenCentreKeepsNoColumn) {
  app.window_size = {1200, 800};
  toast();
  EXPECT_TRUE(narrow_window(app));
  EXPECT_EQ(notice_column_width(app, now()), 0);
  clock.advance(1s);
  EXPECT_EQ(notice_column_width(app, now()), 0);

  App wide;
  wide.window_size = {1500, 900};
  wide.toasts.toasts.push_back(Toast{});
  wide.toasts.centre_open = true;
  EXPECT_FALSE(narrow_window(wide));
  EXPECT_EQ(notice_column_width(wide, now()), 0);
  // Beside the friends panel a window needs 1564 units.
  wide.friends_panel_open = true;
  EXPECT_TRUE(narrow_window(wide));
  wide.nav.page = Page::Friends;  // the panel never shows beside the Friends page
  EXPECT_FALSE(narrow_window(wide));
}

TEST(ActiveAccount, TheActiveOneElseTheFirstWithAPlainKey) {
  const std::vector<AccountEntry> two{{"AB-CD", "First", "msa", false}, {"ef-01", "Second", "offline", false}};
  const auto first = active_account_summary(two);
  ASSERT_TRUE(first);
  EXPECT_EQ(first->avatar_key, "abcd");
  EXPECT_EQ(first->name, "First");
  std::vector<AccountEntry> marked = two;
  marked[1].active = true;
  EXPECT_EQ(active_account_summary(marked)->name, "Second");
  EXPECT_FALSE(active_account_summary({}));
}

TEST(WelcomeStep, ShowsWithoutAccountsUnlessATourRunsOrWhenAsked) {
  App app;
  EXPECT_FALSE(welcome_step_shows(app));  // the account list has not come yet
  app.accounts.loaded = true;
  EXPECT_TRUE(welcome_step_shows(app));
  app.tour_active = 1;
  EXPECT_FALSE(welcome_step_shows(app));
  app.tour_active = 0;
  app.accounts.list.push_back({"u", "Name", "offline", true});
  EXPECT_FALSE(welcome_step_shows(app));
  app.sign_in_step = true;
  EXPECT_TRUE(welcome_step_shows(app));
}

}  // namespace
}  // namespace tarvik::app
