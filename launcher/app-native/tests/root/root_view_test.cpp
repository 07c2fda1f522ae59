// The main window's root view: the screen it chooses, the page it builds, the page area's
// motion, and the modal layer's entrance and inertness.
#include "root/root_view.h"

#include <gtest/gtest.h>

#include "app/update_cycle.h"
#include "app_test_support.h"
#include "root/page_frame.h"
#include "root/page_views.h"
#include "tarvik/ui/widgets/controls.h"
#include "tarvik/ui/widgets/layout_widgets.h"

namespace tarvik::app {
namespace {

using namespace std::chrono_literals;
using test::TestMsg;

class RootView : public test::WidgetTest {
 protected:
  RootView() {
    set_motion_mode("on");
    app.clock = &h.clock();
    h.resize({1400, 800});
  }
  Clock::Instant now() { return h.clock().monotonic_now(); }
  // The messages of a click at `p` on the root view.
  std::vector<ui::Message> click_root(ui::Point p) {
    h.view(view_root(app));
    h.take_messages();
    h.click(p);
    h.leave();
    return h.take_messages();
  }

  App app;
};

TEST_F(RootView, ThePageSwitchFallsBackToHomeAndTheLibrary) {
  struct Case {
    std::optional<Page> page;
    bool profile_open;
    Page built;
  } cases[] = {
      {std::nullopt, false, Page::Home},
      {static_cast<Page>(255), false, Page::Home},
      {Page::Profile, false, Page::Library},
      {Page::Profile, true, Page::Profile},
      {Page::Friends, false, Page::Friends},
  };
  for (const Case& c : cases) {
    app.nav.page = c.page;
    if (c.profile_open) app.profile_page.emplace();
    else app.profile_page.reset();
    EXPECT_EQ(page_built(app), c.built);
  }
}

TEST_F(RootView, TheProfilePageGetsTheLogicalSpaceLessThePanelAndTheColumn) {
  app.nav.page = Page::Profile;
  EXPECT_EQ(profile_page_space(app, 0), (ui::Size{1280, 800}));
  app.friends_panel_open = true;
  EXPECT_EQ(profile_page_space(app, 0), (ui::Size{960, 800}));
  EXPECT_EQ(profile_page_space(app, 320), (ui::Size{640, 800}));
  app.nav.page = Page::Friends;
  EXPECT_FALSE(side_panel_shown(app));
  EXPECT_EQ(profile_page_space(app, 0), (ui::Size{1280, 800}));
}

TEST_F(RootView, OnlyAChangeOfBackgroundKindCrossFades) {
  const auto fades_after = [&](Page from, Page to) {
    App a;
    a.nav.page = from;
    page_transition_value(a, now());
    a.nav.page = to;
    const float t = page_transition_value(a, now());
    return background_cross_fades(a, t, now());
  };
  EXPECT_FALSE(fades_after(Page::Library, Page::Settings));
  EXPECT_TRUE(fades_after(Page::Home, Page::Library));
  EXPECT_TRUE(fades_after(Page::Library, Page::Profile));

  app.nav.page = Page::Home;
  page_transition_value(app, now());
  app.nav.page = Page::Library;
  page_transition_value(app, now());
  advance_ms(320);
  EXPECT_FALSE(background_cross_fades(app, page_transition_value(app, now()), now()));
}

TEST_F(RootView, WithoutMotionTheFirstFrameIsTheSettledWindow) {
  set_motion_mode("off");
  h.view(view_root(app));
  const std::string first = h.layout_dump();
  App settled;
  settled.clock = &h.clock();
  set_motion_mode("on");
  view_root(settled);
  advance_ms(1000);
  h.view(view_root(settled));
  EXPECT_EQ(h.layout_dump(), first);
}

TEST_F(RootView, TheCanaryGateReplacesEverythingElse) {
  app.canary_access_state = Json{{"state", "checking"}};
  app.account_menu_open = true;
  set_dialog_flag(app, kFeedbackDialog, true);
  h.view(view_root(app));
  const std::string root = h.layout_dump();
  h.view(view_canary_gate(app));
  EXPECT_EQ(root, h.layout_dump());
}

TEST_F(RootView, ADialogMakesThePageBelowInert) {
  set_motion_mode("off");
  app.nav.back.push_back(HistoryEntry{Page::Library, std::nullopt});
  // Back sits at 86..116 across, in the middle of the 80 px strip.
  const auto back = click_root({101, 40});
  ASSERT_EQ(back.size(), 1u);
  EXPECT_TRUE(back[0].is(AppMsg::Back));
  set_dialog_flag(app, kFeedbackDialog, true);
  EXPECT_TRUE(click_root({101, 40}).empty());

  // The wrapper itself: input goes through only while it is not inert.
  for (bool inert : {false, true}) {
    h.view(InertWrapper(ui::button(ui::Space(ui::Length::fixed(50), ui::Length::fixed(50))).on_press(ui::Message(TestMsg::Clicked)),
                        inert));
    h.take_messages();
    h.click({20, 20});
    EXPECT_EQ(h.take_messages().size(), inert ? 0u : 1u);
  }
}

TEST_F(RootView, ADialogEntersFromItsStartAfterAStallAndAnotherOneRestarts) {
  EXPECT_EQ(dialog_progress(app, kFeedbackDialog, now()), 0);
  advance_ms(100);
  EXPECT_FLOAT_EQ(dialog_progress(app, kFeedbackDialog, now()), 0.17f);  // one frame counts 34 ms at most
  advance_ms(1000);
  EXPECT_FLOAT_EQ(dialog_progress(app, kFeedbackDialog, now()), 0.34f);
  advance_ms(20);
  EXPECT_FLOAT_EQ(dialog_progress(app, kFeedbackDialog, now()), 0.44f);
  EXPECT_EQ(dialog_progress(app, kCrashDialog, now()), 0);

  // A held close fades the dialog out over 0.2 s; without motion it is simply there.
  app.held_close = HeldClose{now(), kCrashDialog, 1, Message(AppMsg::DismissCrashDialog)};
  advance_ms(50);
  EXPECT_FLOAT_EQ(dialog_progress(app, kCrashDialog, now()), 0.75f);
  set_motion_mode("off");
  EXPECT_EQ(dialog_progress(app, kCrashDialog, now()), 1);
}

TEST_F(RootView, MenusFadeOutOnlyWithMotion) {
  app.account_menu_open = true;
  note_panel_transitions(app, now());
  advance_ms(100);
  EXPECT_FLOAT_EQ(*panel_progress(app, kAccountMenuPanel, true, now()), 0.5f);
  app.account_menu_open = false;
  note_panel_transitions(app, now());
  advance_ms(50);
  EXPECT_FLOAT_EQ(*panel_progress(app, kAccountMenuPanel, false, now()), 0.75f);
  advance_ms(150);
  EXPECT_FALSE(panel_progress(app, kAccountMenuPanel, false, now()));
  app.account_menu_open = true;
  note_panel_transitions(app, now());
  app.account_menu_open = false;
  note_panel_transitions(app, now());
  set_motion_mode("off");
  EXPECT_FALSE(panel_progress(app, kAccountMenuPanel, false, now()));
}

}  // namespace
}  // namespace tarvik::app
