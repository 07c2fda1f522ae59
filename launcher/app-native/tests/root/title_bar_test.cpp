// The title bar: how much of the page row fits, where the pill sits and slides, the
// badges, the account button's face and dot, the guide's ring, and Back without history.
#include "root/title_bar.h"

#include <gtest/gtest.h>

#include <algorithm>

#include "app/update_cycle.h"
#include "app_test_support.h"
#include "tarvik/ui/accessibility.h"
#include "theme/palette.h"

namespace tarvik::app {
namespace {

using namespace std::chrono_literals;

TEST(TitleBarRow, TheRoomiestLayoutThatFitsElseIcons) {
  struct Case {
    float width;
    bool labels;
    float size, spacing;
  } cases[] = {
      {1263, true, 14, 10},  // the first preset needs 1262.92 for the English labels
      {1262, true, 13, 4},
      {1122, true, 13, 4},
      {1121, true, 12, 2},
      {1060, false, 0, 10},  // the third needs 1060.36
  };
  for (const Case& c : cases) {
    const NavbarMetrics layout = nav_layout(c.width);
    EXPECT_EQ(layout.fits, c.labels) << c.width;
    if (c.labels) EXPECT_EQ(layout.text_size, c.size) << c.width;
    EXPECT_EQ(nav_spacing(layout), c.spacing) << c.width;
  }
  const NavbarMetrics icons = nav_layout(900);
  EXPECT_EQ(nav_entry_width(icons, "Library"), 36);
  EXPECT_EQ(nav_entries_offset(icons, 10, 3), 3 * 46);
  EXPECT_EQ(nav_entries_offset(icons, 10, 0), 0);
}

TEST(TitleBarRow, EntryWidthsCountCharactersWithCyrillicWider) {
  const NavbarMetrics layout{true, 14, 28, 10};
  struct Case {
    std::string_view label;
    float width;
  } cases[] = {
      {"\u0418\u0433\u0440\u043e\u043a", 94.4f},  // five Cyrillic letters
      {"", 51},
      {"Home", 51 + 14 * 4 * 0.56f},
      {"@nav:Home", 51 + 14 * 4 * 0.56f},  // the name after the context
      {"@nav:", 51},
      {"@Home", 51 + 14 * 5 * 0.56f},  // no colon: the whole text
  };
  for (const Case& c : cases) EXPECT_NEAR(nav_entry_width(layout, c.label), c.width, 1e-3) << c.label;
}

class TitleBar : public test::WidgetTest {
 protected:
  TitleBar() {
    set_motion_mode("on");
    app.clock = &h.clock();
  }
  Clock::Instant now() { return h.clock().monotonic_now(); }

  App app;
};

TEST_F(TitleBar, NoPillOffTheRowAndThePillSlidesToTheNewEntry) {
  const NavbarMetrics layout = nav_layout(1400);
  for (Page page : {Page::Settings, Page::Accounts, Page::Stats, Page::Friends, Page::Textures}) {
    app.nav.page = page;
    EXPECT_FALSE(nav_pill_place(app, layout, now())) << static_cast<int>(page);
  }
  app.nav.page = Page::News;
  app.nav.previous_nav_tab = 0;
  app.view_records.switch_page = Page::News;
  app.view_records.switched_at = now();
  const float news_x = nav_entries_offset(layout, nav_spacing(layout), 6);
  const float news_width = nav_entry_width(layout, "News");
  EXPECT_EQ(nav_pill_place(app, layout, now())->x, 0);
  EXPECT_EQ(nav_pill_place(app, layout, now())->width, nav_entry_width(layout, "Home"));
  advance_ms(160);
  EXPECT_NEAR(nav_pill_place(app, layout, now())->x, news_x * 0.875f, 1e-3);
  advance_ms(160);
  EXPECT_EQ(nav_pill_place(app, layout, now())->x, news_x);
  EXPECT_EQ(nav_pill_place(app, layout, now())->width, news_width);

  app.view_records.switched_at = now();
  set_motion_mode("off");
  EXPECT_EQ(nav_pill_place(app, layout, now())->x, news_x);
}

TEST_F(TitleBar, BadgesCountUnreadThenOnlineAndTheBellDotsUnreadNotes) {
  EXPECT_EQ(friends_badge(150, 4)->text, "99");
  EXPECT_EQ(friends_badge(150, 4)->colour, accent_strong_color());
  EXPECT_EQ(friends_badge(0, 3)->text, "3");
  EXPECT_EQ(friends_badge(0, 3)->colour, resolve_pair(kSuccessColor));
  EXPECT_FALSE(friends_badge(0, 0));

  NotificationState centre;
  centre.notes.push_back(NotificationNote{});
  centre.notes.back().read = true;
  EXPECT_FALSE(notifications_badge(centre));
  centre.notes.push_back(NotificationNote{});
  EXPECT_EQ(notifications_badge(centre)->text, "");
}

TEST_F(TitleBar, TheAccountButtonShowsTheInitialAndTheKindOfAccount) {
  EXPECT_EQ(account_initial("\u00dfigrun"), "SS");
  EXPECT_EQ(account_initial("\u00e9mile"), "\u00c9");
  EXPECT_EQ(account_initial(""), "?");
  const AccountEntry offline{"u", "Name", "offline", true};
  const AccountEntry microsoft{"u", "Name", "msa", true};
  EXPECT_EQ(account_status_colour(nullptr), account_status_colour(&offline));
  EXPECT_NE(account_status_colour(&offline), account_status_colour(&microsoft));
  EXPECT_EQ(account_status_colour(&microsoft), resolve_pair(kSuccessColor));
}

TEST_F(TitleBar, TheGuideRingsTheControlOfItsStep) {
  EXPECT_FALSE(guide_marks(app, "Home"));  // no guide
  set_dialog_flag(app, kGuideDialog, true);
  app.guide_step = 3;
  EXPECT_TRUE(guide_marks(app, "Friends"));
  EXPECT_FALSE(guide_marks(app, "Settings"));
  app.guide_step = 5;
  EXPECT_TRUE(guide_marks(app, "Settings"));
  app.guide_step = 6;
  EXPECT_FALSE(guide_marks(app, "Settings"));
}

TEST_F(TitleBar, BackWithoutHistorySendsNothing) {
  // The icon (34) and the 12 px spacing after the 40 px padding put Back at 86..116.
  const auto back_sends = [&] {
    h.resize({1400, 38});
    h.view(view_title_bar(app, 1400, now()));
    h.take_messages();
    h.click({101, 19});
    h.leave();
    const auto got = h.take_messages();
    return got.size() == 1 && got[0].is(AppMsg::Back);
  };
  EXPECT_FALSE(back_sends());
  app.nav.back.push_back(HistoryEntry{Page::Library, std::nullopt});
  EXPECT_TRUE(back_sends());
}

// Icon-only controls are announced by name, so a screen reader can tell them apart.
TEST_F(TitleBar, IconButtonsCarryTheirNames) {
  app.nav.back.push_back(HistoryEntry{Page::Library, std::nullopt});
  h.resize({1400, 38});
  h.view(view_title_bar(app, 1400, now()));
  std::vector<ui::A11yNode> all;
  h.operate(ui::a11y_collect(ui::A11yRequest{}, &all));
  for (const char* name : {"Back", "Search", "Friends", "Notifications", "Minimize", "Maximize", "Close"})
    EXPECT_TRUE(std::any_of(all.begin(), all.end(), [&](const ui::A11yNode& n) { return n.name == name; })) << name;
}

}  // namespace
}  // namespace tarvik::app
