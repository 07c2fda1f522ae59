// Escape, page history, the main window's first size, the end of the launcher, the account
// menu's messages, the finder, the guide, settings saves and the connection state.
#include <atomic>
#include <functional>
#include <future>
#include <latch>

#include "app/handlers.h"
#include "app/update_cycle.h"
#include "handle_spine_support.h"
#include "motion/motion.h"

namespace tarvik::app::test {
namespace {

using namespace std::chrono_literals;

class WindowHandlersTest : public SpineTest {
 protected:
  WindowHandlersTest() {
    reset_motion_for_tests();
    take_toast_requests();
  }
  ~WindowHandlersTest() override {
    reset_motion_for_tests();
    take_toast_requests();
  }
  void add_toast_titled(const std::string& title) { kind_toast(app.toasts, ToastKind::Info, title, ""); }
  std::vector<std::string> leaving_toasts() const {
    std::vector<std::string> out;
    for (const Toast& t : app.toasts.toasts)
      if (!t.live()) out.push_back(t.title);
    return out;
  }
};

TEST_F(WindowHandlersTest, escape_closes_only_the_first_open_thing_in_order) {
  struct Case {
    const char* name;
    std::function<void(App&)> open;
    std::function<bool(const App&)> closed;  // the one thing that should have closed
    std::function<bool(const App&)> kept;    // what stays open
  };
  const Case cases[] = {
      {"profile menu before the account menu",
       [](App& a) { a.profile_menu_for = "a"; a.account_menu_open = true; },
       [](const App& a) { return !a.profile_menu_for; }, [](const App& a) { return a.account_menu_open; }},
      {"account menu before the notification centre",
       [](App& a) { a.account_menu_open = true; a.toasts.centre_open = true; },
       [](const App& a) { return !a.account_menu_open; }, [](const App& a) { return a.toasts.centre_open; }},
      {"notification centre before the worlds panel",
       [](App& a) { a.toasts.centre_open = true; a.worlds_panel_shown = true; },
       [](const App& a) { return !a.toasts.centre_open; }, [](const App& a) { return a.worlds_panel_shown; }},
      {"worlds panel before a toast",
       [](App& a) { a.worlds_panel_shown = true; kind_toast(a.toasts, ToastKind::Info, "t", ""); },
       [](const App& a) { return !a.worlds_panel_shown; }, [](const App& a) { return a.toasts.toasts[0].live(); }},
      {"a toast before the selection mark",
       [](App& a) { kind_toast(a.toasts, ToastKind::Info, "t", ""); a.selection_changed_at = a.now(); },
       [](const App& a) { return !a.toasts.toasts[0].live(); }, [](const App& a) { return a.selection_changed_at.has_value(); }},
      {"the selection mark last",
       [](App& a) { a.selection_changed_at = a.now(); },
       [](const App& a) { return !a.selection_changed_at; }, [](const App&) { return true; }},
      {"a dialog before every menu",
       [](App& a) { a.account_menu_open = true; set_dialog_flag(a, kFeedbackDialog, true); a.account_menu_open = true; },
       [](const App& a) { return !dialog_is_open(a, kFeedbackDialog); }, [](const App& a) { return a.account_menu_open; }},
  };
  set_motion_mode("off");
  for (const Case& c : cases) {
    app = App{};
    app.clock = &clock;
    c.open(app);
    send(Message(AppMsg::EscapePressed));
    EXPECT_TRUE(c.closed(app)) << c.name;
    EXPECT_TRUE(c.kept(app)) << c.name;
  }
}

TEST_F(WindowHandlersTest, escape_with_toasts_dismisses_only_the_newest_live_one) {
  add_toast_titled("old");
  add_toast_titled("new");
  send(Message(AppMsg::EscapePressed));
  EXPECT_EQ(leaving_toasts(), std::vector<std::string>{"new"});
  send(Message(AppMsg::EscapePressed));
  EXPECT_EQ(leaving_toasts(), (std::vector<std::string>{"old", "new"}));
  EXPECT_TRUE(send(Message(AppMsg::EscapePressed)).is_none());
}

TEST_F(WindowHandlersTest, back_then_forward_returns_to_the_same_page) {
  EXPECT_TRUE(send(Message(AppMsg::Back)).is_none());
  send(Message(AppMsg::Navigate, Page::Home));
  send(Message(AppMsg::Navigate, Page::Library));
  send(Message(AppMsg::Navigate, Page::Accounts));
  send(Message(AppMsg::Back));
  EXPECT_EQ(app.nav.page, Page::Library);
  send(Message(AppMsg::Back));
  EXPECT_EQ(app.nav.page, Page::Home);
  send(Message(AppMsg::Back));
  EXPECT_EQ(app.nav.page, Page::Home) << "nothing further back";
  send(Message(AppMsg::Forward));
  send(Message(AppMsg::Forward));
  EXPECT_EQ(app.nav.page, Page::Accounts);
  EXPECT_TRUE(app.nav.forward.empty());
  send(Message(AppMsg::Back));
  send(Message(AppMsg::Navigate, Page::Stats));
  EXPECT_TRUE(send(Message(AppMsg::Forward)).is_none()) << "a new page empties the forward history";
  EXPECT_EQ(app.nav.page, Page::Stats);
}

TEST_F(WindowHandlersTest, a_main_window_on_a_small_work_area_is_fitted_and_centred) {
  struct Case {
    MonitorWorkArea area;
    std::vector<std::string> ops;  // kind and numbers of each window operation
  };
  const Case cases[] = {
      {{0, 0, 1366, 768, 1.0, 1.0}, {"min 1000x640", "size 1280x768", "move 43,0"}},
      {{0, 0, 1920, 1040, 1.0, 1.0}, {}},
      {{100, 40, 900, 600, 1.0, 1.0}, {"min 900x600", "size 900x600", "move 100,40"}},
      {{0, 0, 2560, 1400, 2.0, 2.0}, {"min 1000x640", "size 1280x700", "move 0,0"}},
  };
  for (const Case& c : cases) {
    App fresh;
    fresh.clock = &clock;
    fresh.hooks.monitor_work_area = [&](ui::WindowId) { return std::optional<MonitorWorkArea>(c.area); };
    const AppTask task = fresh.update(Message(AppMsg::WindowOpened, ui::WindowId{7}));
    std::vector<std::string> ops;
    for (const AppTask* leaf : task.leaves()) {
      const ui::WindowOp* op = leaf->toolkit_task().window_op();
      ASSERT_NE(op, nullptr);
      EXPECT_EQ(op->window, 7u);
      auto n = [](float v) { return std::to_string(static_cast<int>(v)); };
      if (op->kind == ui::WindowOp::Kind::MinSize) ops.push_back("min " + n(op->size.width) + "x" + n(op->size.height));
      if (op->kind == ui::WindowOp::Kind::Resize) ops.push_back("size " + n(op->size.width) + "x" + n(op->size.height));
      if (op->kind == ui::WindowOp::Kind::Move) ops.push_back("move " + n(op->position.x) + "," + n(op->position.y));
    }
    EXPECT_EQ(ops, c.ops) << c.area.width << "x" << c.area.height;
    EXPECT_EQ(fresh.main_window, 7u);
  }
}

TEST_F(WindowHandlersTest, closing_the_main_window_ends_the_launcher_though_its_duties_hang) {
  std::latch release(1);
  std::atomic<bool> duties_started = false;
  std::chrono::milliseconds waited{0};
  bool ended = false;
  app.hooks.closing.duties = [&] {
    duties_started = true;
    release.wait();
  };
  app.hooks.closing.wait = [&](std::future<void>& done, std::chrono::milliseconds limit) {
    waited = limit;
    return done.wait_for(0s) == std::future_status::ready;
  };
  app.hooks.closing.end = [&] { ended = true; };
  send(Message(AppMsg::CloseRequested, ui::WindowId{3}));
  EXPECT_TRUE(ended);
  EXPECT_EQ(waited, 2000ms);
  release.count_down();

  // Duties that finish are waited for.
  std::promise<void> ran;
  EXPECT_TRUE(finish_within([&] { ran.set_value(); }, 2000ms, {}));
  EXPECT_EQ(ran.get_future().wait_for(0s), std::future_status::ready);
}

TEST_F(WindowHandlersTest, the_account_menu_arms_sign_out_and_reopening_clears_the_arming) {
  load();
  app.accounts.list = {AccountEntry{"u-1", "Alex", "offline", false}, AccountEntry{"u-2", "Steve", "microsoft", false}};
  send(Message(AppMsg::ToggleAccountMenu));
  EXPECT_TRUE(send(Message(AppMsg::SignOutPressed)).is_none());
  EXPECT_TRUE(app.sign_out_armed);
  send(Message(AppMsg::ToggleAccountMenu));
  send(Message(AppMsg::ToggleAccountMenu));
  EXPECT_FALSE(app.sign_out_armed);
  EXPECT_TRUE(app.account_menu_open);
  send(Message(AppMsg::SignOutPressed));
  EXPECT_EQ(describe(send(Message(AppMsg::SignOutPressed))), std::vector<std::string>{"DELETE /accounts/u-1"})
      << "none active: the first is signed out";
  EXPECT_FALSE(app.account_menu_open);
  EXPECT_FALSE(app.sign_out_armed);

  app.toasts.centre_open = true;
  send(Message(AppMsg::ToggleAccountMenu));
  EXPECT_FALSE(app.toasts.centre_open) << "opening the menu closes the centre";
  send(Message(AppMsg::MenuNavigate, Page::Stats));
  EXPECT_FALSE(app.account_menu_open);
  EXPECT_EQ(app.nav.page, Page::Stats);
}

TEST_F(WindowHandlersTest, the_finder_opens_only_with_an_account_and_its_cursor_wraps) {
  set_motion_mode("off");
  send(Message(AppMsg::ToggleFinder, true));
  EXPECT_FALSE(app.finder_query.has_value()) << "no account and no tour";
  load({}, {"a", "b"});
  set_motion_mode("off");
  const AppTask focus = send(Message(AppMsg::ToggleFinder, true));
  EXPECT_EQ(app.finder_query, "");
  EXPECT_EQ(focus.kind(), AppTask::Kind::Toolkit);
  const auto count = static_cast<std::int64_t>(finder_entries(app).size());
  ASSERT_GT(count, 2);
  send(Message(AppMsg::FinderMove, std::int32_t{-1}));
  EXPECT_EQ(app.finder_cursor, count - 1);
  send(Message(AppMsg::FinderMove, std::int32_t{1}));
  EXPECT_EQ(app.finder_cursor, 0);
  send(Message(AppMsg::FinderQueryChanged, std::string("profile b")));
  ASSERT_EQ(finder_entries(app).size(), 1u);
  send(Message(AppMsg::FinderChoose));
  EXPECT_FALSE(app.finder_query.has_value());
  EXPECT_FALSE(dialog_is_open(app, kFinderDialog));
}

TEST_F(WindowHandlersTest, the_guide_walks_its_pages_and_ends_past_the_last_step) {
  set_motion_mode("off");
  send(Message(AppMsg::GuideStep, GuideMove{true, 1}));
  EXPECT_TRUE(app.guide_active);
  EXPECT_EQ(app.nav.page, Page::Library);
  send(Message(AppMsg::GuideStep, GuideMove{true, 5}));
  EXPECT_EQ(app.nav.page, Page::Settings);
  EXPECT_TRUE(send(Message(AppMsg::GuideStep, GuideMove{true, 6})).is_none());
  EXPECT_FALSE(app.guide_active);
  EXPECT_EQ(app.nav.page, Page::Settings) << "ending does not navigate";
  EXPECT_FALSE(dialog_is_open(app, kGuideDialog));
}

TEST_F(WindowHandlersTest, a_second_quick_setting_waits_for_the_first_save) {
  load();
  const AppTask first = send(Message(AppMsg::SetUiSetting, UiSetting{"ui:discord", Json(false)}));
  ASSERT_EQ(first.requests().size(), 1u);
  EXPECT_TRUE(send(Message(AppMsg::SetUiSetting, UiSetting{"ui:sounds", Json(false)})).requests().empty());
  const AppTask second = send(Message(AppMsg::SettingsSaved, ok_reply(app.settings)));
  ASSERT_EQ(second.requests().size(), 1u);
  EXPECT_EQ(second.requests()[0]->method, "PUT");
  EXPECT_EQ((*second.requests()[0]->body)["ui"]["sounds"], "false");

  // A failed save with nothing pending reads the document again, unless it timed out.
  EXPECT_EQ(describe(send(Message(AppMsg::SettingsSaved, failed_reply(500)))), std::vector<std::string>{"GET /settings"});
  Json timed_out = failed_reply(0);
  timed_out["timedOut"] = true;
  EXPECT_TRUE(send(Message(AppMsg::SettingsSaved, timed_out)).is_none());
}

TEST_F(WindowHandlersTest, coming_back_online_says_so_once) {
  const std::array<bool, 3> online{true, true, true};
  const std::array<bool, 3> no_internet{true, false, true};
  send(Message(AppMsg::BackOnline, online));
  EXPECT_TRUE(app.toasts.toasts.empty());
  send(Message(AppMsg::BackOnline, no_internet));
  EXPECT_TRUE(app.toasts.toasts.empty());
  send(Message(AppMsg::BackOnline, online));
  send(Message(AppMsg::BackOnline, online));
  ASSERT_EQ(app.toasts.toasts.size(), 1u);
  EXPECT_EQ(app.toasts.toasts[0].title, "Connected again");
  EXPECT_EQ(app.toasts.toasts[0].kind, ToastKind::Success);
}

TEST_F(WindowHandlersTest, damaged_files_are_named_in_one_notice) {
  struct Case {
    Json files;
    std::optional<std::string> body;
  };
  const Case cases[] = {
      {Json::array(), std::nullopt},
      {nullptr, std::nullopt},
      {Json::array({"settings.json"}),
       "settings.json couldn't be read, so it started fresh. The old file is kept beside it in case you need it."},
      {Json::array({"a.json", 4, "b.json"}),
       "a.json, b.json couldn't be read, so they started fresh. The old files are kept beside them in case you need "
       "them."},
  };
  for (const Case& c : cases) {
    app.toasts.toasts.clear();
    send(Message(AppMsg::DamagedFilesFound, ok_reply({{"files", c.files}})));
    if (!c.body) {
      EXPECT_TRUE(app.toasts.toasts.empty()) << c.files.dump();
      continue;
    }
    ASSERT_EQ(app.toasts.toasts.size(), 1u);
    EXPECT_EQ(app.toasts.toasts[0].body, *c.body);
    ASSERT_TRUE(app.toasts.toasts[0].action.has_value());
    EXPECT_TRUE(app.toasts.toasts[0].action->message.is(AppMsg::OpenDataFolder));
  }
}

}  // namespace
}  // namespace tarvik::app::test
