// What the window listens to: sources by page, setting and state, the pointer's thinning,
// keys, the toasts' one deadline timer and the frame ticks that stop once nothing moves.
#include "app/subscription.h"

#include "app/update_cycle.h"
#include "drop/file_drop_message.h"
#include "replies/profile_records.h"
#include "social/social_message.h"
#include "theme/appearance.h"
#include "toasts/toast_views.h"
#include "window_spine_support.h"

namespace tarvik::app::test {
namespace {

using namespace std::chrono_literals;
using Recipe = ui::Subscription::Recipe;

class SubscriptionTest : public WindowSpineTest {
 protected:
  SubscriptionTest() {
    reset_pointer_cell();
    set_window_hidden_probe(nullptr);
    app.nav.page = Page::Home;
    app.settings = Json{{"ui", Json::object()}};
  }
  ~SubscriptionTest() override { set_window_hidden_probe(nullptr); }

  std::vector<Recipe> recipes() { return app_subscription(app, {}).recipes(); }
  const Recipe* find(const std::vector<Recipe>& rs, std::string_view part) {
    for (const Recipe& r : rs)
      if (r.identity.find(part) != std::string::npos) return &r;
    return nullptr;
  }
  std::size_t count(const std::vector<Recipe>& rs, ui::Subscription::Kind kind) {
    return static_cast<std::size_t>(std::count_if(rs.begin(), rs.end(), [&](const Recipe& r) { return r.kind == kind; }));
  }
  bool ticking() { return count(recipes(), ui::Subscription::Kind::Frames) == 1; }
  void add_toast_ending_in(std::chrono::seconds s, bool hovered = false) {
    Toast t;
    t.id = app.toasts.toasts.size();
    t.created = clock.monotonic_now();
    t.lifetime_s = 6;
    t.end = t.created + s;
    t.hovered = hovered;
    app.toasts.toasts.push_back(t);
  }
  // Draws frames for `span` the way the runtime would: the view's bookkeeping, then the
  // decision. Returns how long ticks were still wanted.
  std::chrono::milliseconds ticking_for(std::chrono::milliseconds span) {
    std::chrono::milliseconds last{-1};
    for (std::chrono::milliseconds t{0}; t <= span; t += 10ms) {
      record_view_state(app, clock.monotonic_now());
      if (ticking()) last = t;
      clock.advance(10ms);
    }
    return last;
  }
};

TEST_F(SubscriptionTest, MotionOffDropsTheParallaxAndTheAppearanceClicksButKeepsTheToastTimer) {
  add_toast_ending_in(4s);
  struct Case {
    Page page;
    const char* section;
    const char* source;
  };
  for (const Case& c : {Case{Page::Home, "General", "parallax"}, Case{Page::Settings, "Appearance", "appearance-clicks"}}) {
    SCOPED_TRACE(c.source);
    app.nav.page = c.page;
    app.settings_section = c.section;
    set_motion_mode("on");
    EXPECT_NE(find(recipes(), c.source), nullptr);
    set_motion_mode("off");
    const auto rs = recipes();
    EXPECT_EQ(find(rs, c.source), nullptr);
    EXPECT_EQ(count(rs, ui::Subscription::Kind::At), 1u);
  }
  set_motion_mode("on");
  app.settings_section = "General";  // the clicks belong to the Appearance section alone
  EXPECT_EQ(find(recipes(), "appearance-clicks"), nullptr);
  app.nav.page = Page::Home;
  app.settings["ui"]["parallax"] = false;  // only the text switches it off
  EXPECT_NE(find(recipes(), "parallax"), nullptr);
  app.settings["ui"]["parallax"] = "false";
  EXPECT_EQ(find(recipes(), "parallax"), nullptr);
}

TEST_F(SubscriptionTest, AppearanceClicksAreLeftPressesOutsideTheCompanion) {
  set_motion_mode("on");
  app.nav.page = Page::Settings;
  app.settings_section = "Appearance";
  const auto rs = recipes();
  const Recipe* clicks = find(rs, "appearance-clicks");
  ASSERT_NE(clicks, nullptr);
  set_companion_window(true, 7);
  struct Case {
    ui::mouse::Button button;
    ui::EventStatus status;
    ui::WindowId window;
    bool sends;
  };
  const Case cases[] = {{ui::mouse::Button::Left, ui::EventStatus::Ignored, 1, true},
                        {ui::mouse::Button::Left, ui::EventStatus::Captured, 1, true},
                        {ui::mouse::Button::Right, ui::EventStatus::Ignored, 1, false},
                        {ui::mouse::Button::Left, ui::EventStatus::Ignored, 7, false}};
  for (const auto& c : cases) {
    const auto m = clicks->filter(ui::make_event(ui::mouse::ButtonPressed{c.button}), c.status, c.window);
    EXPECT_EQ(m.has_value(), c.sends) << static_cast<int>(c.button) << " on " << c.window;
    if (m) EXPECT_TRUE(m->is(AppMsg::LoadBackgroundPicture));
  }
  set_companion_window(false, 7);
}

TEST_F(SubscriptionTest, FileDragsAndFocusOfAnyWindowButDragsOverTheCompanion) {
  const auto rs = recipes();
  const Recipe* input = find(rs, "window-input");
  ASSERT_NE(input, nullptr);
  set_companion_window(true, 7);
  auto heard = [&](const ui::Event& e, ui::WindowId window) { return input->filter(e, ui::EventStatus::Ignored, window); };

  struct DragCase {
    ui::Event event;
    FileDropMsg tag;
  };
  const DragCase drags[] = {{ui::make_event(ui::window::FileHovered{"/home/a/x.jar"}), FileDropMsg::Hovered},
                            {ui::make_event(ui::window::FileDropped{"/home/a/x.jar"}), FileDropMsg::Dropped},
                            {ui::make_event(ui::window::FilesHoveredLeft{}), FileDropMsg::HoverLeft}};
  for (const auto& c : drags) {
    const auto m = heard(c.event, 1);
    ASSERT_TRUE(m && m->is(AppMsg::FilesDropped) && m->inner()) << static_cast<int>(c.tag);
    EXPECT_TRUE(m->inner()->is(c.tag));
    if (c.tag == FileDropMsg::Dropped) EXPECT_EQ(*m->inner()->get<std::string>(), "/home/a/x.jar");
    EXPECT_FALSE(heard(c.event, 7).has_value()) << "companion " << static_cast<int>(c.tag);
  }

  // Focus and closing reach the social views from every window, the companion's included.
  for (const ui::WindowId window : {ui::WindowId{3}, ui::WindowId{7}}) {
    const auto closed = heard(ui::make_event(ui::window::Closed{}), window);
    ASSERT_TRUE(closed && closed->is(AppMsg::SocialNotice) && closed->inner());
    EXPECT_TRUE(closed->inner()->is(SocialMsg::ChatWindowClosed));
    EXPECT_EQ(*closed->inner()->get<ui::WindowId>(), window);
    for (const bool focused : {true, false}) {
      const auto m = focused ? heard(ui::make_event(ui::window::Focused{}), window)
                             : heard(ui::make_event(ui::window::Unfocused{}), window);
      ASSERT_TRUE(m && m->is(AppMsg::SocialNotice) && m->inner());
      EXPECT_TRUE(m->inner()->is(SocialMsg::ChatWindowFocused));
      EXPECT_EQ(*m->inner()->get<WindowFocus>(), (WindowFocus{focused, window}));
    }
  }
  EXPECT_FALSE(heard(ui::make_event(ui::window::Moved{}), 1).has_value());
  set_companion_window(false, 7);
}

TEST_F(SubscriptionTest, TheSystemThemeIsWatchedOnlyWhenTheSettingAsksForIt) {
  for (const auto& [theme, watched] : {std::pair<Json, bool>{"system", true}, {"System", false}, {"dark", false},
                                       {true, false}}) {
    app.settings["ui"]["theme"] = theme;
    const auto rs = recipes();
    EXPECT_EQ(find(rs, "colour-scheme-signals") != nullptr, watched) << theme;
    EXPECT_EQ(find(rs, "system-theme") != nullptr, watched) << theme;
  }
}

TEST_F(SubscriptionTest, ASystemThemeChangeFollowsTheSettingAtOnceWithMotionOff) {
  set_motion_mode("off");
  struct Case {
    const char* theme;
    bool light_before;
    bool light_after;
  };
  for (const auto& c : {Case{"light", false, true}, Case{"dark", true, false}, Case{"dark", false, false},
                        Case{"sepia", true, false}}) {
    app.settings["ui"]["theme"] = c.theme;
    store_light_mode(c.light_before);
    EXPECT_TRUE(describe(send(Message(AppMsg::SystemThemeChanged))).empty()) << c.theme;
    EXPECT_EQ(light_mode(), c.light_after) << c.theme << " from " << c.light_before;
  }
  store_light_mode(false);
}

TEST_F(SubscriptionTest, PointerMovesInsideOneCellSendOneMessage) {
  set_motion_mode("on");
  const auto rs = recipes();
  const Recipe* parallax = find(rs, "parallax");
  ASSERT_NE(parallax, nullptr);
  auto move = [&](float x, float y) {
    return parallax->filter(ui::make_event(ui::mouse::CursorMoved{{x, y}}), ui::EventStatus::Ignored, 1);
  };
  EXPECT_TRUE(move(100, 100).has_value());
  EXPECT_FALSE(move(105, 106).has_value());
  const auto next = move(125, 106);
  ASSERT_TRUE(next.has_value());
  EXPECT_TRUE(next->is(AppMsg::PointerMoved));
  EXPECT_EQ(*next->get<ui::Point>(), (ui::Point{125, 106}));
}

TEST_F(SubscriptionTest, OneTimerAtTheEarliestToastDeadline) {
  add_toast_ending_in(4s);
  add_toast_ending_in(1s);
  add_toast_ending_in(9s);
  auto rs = recipes();
  ASSERT_EQ(count(rs, ui::Subscription::Kind::At), 1u);
  const auto at = std::find_if(rs.begin(), rs.end(), [](const Recipe& r) { return r.kind == ui::Subscription::Kind::At; });
  EXPECT_EQ(at->at, clock.monotonic_now() + 1s);
  app.toasts.toasts.clear();
  add_toast_ending_in(-(1s), true);  // hovered past its end: appeared + lifetime + 15 s
  rs = recipes();
  const auto held = std::find_if(rs.begin(), rs.end(), [](const Recipe& r) { return r.kind == ui::Subscription::Kind::At; });
  ASSERT_NE(held, rs.end());
  EXPECT_EQ(held->at, clock.monotonic_now() + 21s);
}

TEST_F(SubscriptionTest, OneRunningPollOnHomeForInstantPlayOrARunningGame) {
  auto polls = [&] {
    const auto rs = recipes();
    return std::count_if(rs.begin(), rs.end(), [](const Recipe& r) { return r.identity.find("running") != std::string::npos; });
  };
  EXPECT_EQ(polls(), 0);
  app.settings["instantPlay"] = true;
  app.running_ids.insert("a");
  EXPECT_EQ(polls(), 1);
  app.nav.page = Page::Library;
  EXPECT_EQ(polls(), 0);
}

TEST_F(SubscriptionTest, KeysNoWidgetTook) {
  using ui::keyboard::Key;
  using ui::keyboard::KeyPressed;
  using ui::keyboard::Named;
  const KeyPressed ctrl_k{Key::character("k"), {false, true, false, false}, "k"};
  const auto finder = key_message(ctrl_k);
  ASSERT_TRUE(finder.has_value());
  EXPECT_TRUE(finder->is(AppMsg::ToggleFinder));
  EXPECT_TRUE(*finder->get<bool>());
  EXPECT_FALSE(key_message({Key::character("k"), {}, "k"}).has_value());
  EXPECT_FALSE(key_message({Key::character("K"), {true, true, false, false}, "K"}).has_value());
  const auto back_tab = key_message({Key::named_key(Named::Tab), {true, false, false, false}, ""});
  ASSERT_TRUE(back_tab.has_value());
  EXPECT_TRUE(*back_tab->get<bool>());
  const auto smaller = key_message({Key::character("-"), {false, true, false, false}, "-"});
  ASSERT_TRUE(smaller.has_value());
  EXPECT_EQ(*smaller->get<std::int32_t>(), -1);
  // A key a widget took reaches no message.
  const auto rs = recipes();
  const Recipe* input = find(rs, "window-input");
  ASSERT_NE(input, nullptr);
  EXPECT_FALSE(input->filter(ui::make_event(ctrl_k), ui::EventStatus::Captured, 1).has_value());
  EXPECT_TRUE(input->filter(ui::make_event(ctrl_k), ui::EventStatus::Ignored, 1).has_value());
}

TEST_F(SubscriptionTest, AMinimisedWindowGetsNoTicksButThePanelsAreStillAsked) {
  int asked = 0;
  app.hooks.panels_moving = [&](Clock::Instant) {
    ++asked;
    return true;
  };
  EXPECT_TRUE(ticking());
  set_window_hidden_probe([] { return true; });
  add_toast_ending_in(4s);
  EXPECT_FALSE(ticking());
  EXPECT_EQ(asked, 2);
}

TEST_F(SubscriptionTest, WithMotionOffIdleStatesSettleWithinAFewFrames) {
  set_motion_mode("off");
  EXPECT_LT(ticking_for(600ms), 600ms);  // Home after the first view
  app.nav.page = Page::Library;
  EXPECT_LT(ticking_for(600ms), 600ms);  // after a switch
  set_dialog_flag(app, kFinderDialog, true);
  EXPECT_LT(ticking_for(600ms), 600ms);  // a dialog open
  LaunchProgress line;
  line.stage = LaunchProgress::Stage::Phase;
  app.launch_progress = line;
  EXPECT_LT(ticking_for(600ms), 600ms);  // a launch line shown
  push_toast(ToastKind::Info, "hello", "");
  send(Message(AppMsg::Idle));
  ASSERT_EQ(app.toasts.toasts.size(), 1u);
  EXPECT_LT(ticking_for(600ms), 600ms);  // a toast just added
}

TEST_F(SubscriptionTest, WithMotionOnASwitchTicksForItsSlideThenStops) {
  set_motion_mode("on");
  ticking_for(600ms);
  app.nav.page = Page::Library;
  const auto last = ticking_for(1000ms);
  EXPECT_GE(last, 550ms);
  EXPECT_LT(last, 600ms);
}

TEST_F(SubscriptionTest, MotionReturningAfterASwitchMadeWithoutItSlidesOnce) {
  set_motion_mode("off");
  ticking_for(600ms);
  app.nav.page = Page::Library;
  ticking_for(600ms);
  set_motion_mode("on");
  const auto last = ticking_for(1000ms);
  EXPECT_GE(last, 550ms);
  EXPECT_LT(last, 600ms);
}

}  // namespace
}  // namespace tarvik::app::test
