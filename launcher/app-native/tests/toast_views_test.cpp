// The toast card, its countdown bar, the notice banner, the notification centre and the
// toast layer, drawn through the harness with its fake clock.
#include "toasts/toast_views.h"

#include <chrono>

#include "app/messages.h"
#include "app_test_support.h"
#include "i18n/translation.h"
#include "tarvik/ui/widgets/layout_widgets.h"
#include "text/text_width.h"
#include "toasts/notification_centre.h"
#include "toasts/toast_layer.h"

namespace tarvik::app {
namespace {

using namespace ui;
using namespace std::chrono_literals;

std::vector<std::string> texts(const DisplayList& list) {
  std::vector<std::string> out;
  for (const auto& t : list.all<draw::FillText>()) out.push_back(t.paragraph->spec().content);
  return out;
}
bool has(const std::vector<std::string>& v, std::string_view s) { return std::find(v.begin(), v.end(), s) != v.end(); }

class ToastViewTest : public test::WidgetTest {
 protected:
  ToastViewTest() { set_current_language(0); }
  std::vector<std::string> show(Element e) {
    h.view(std::move(e));
    return texts(h.draw());
  }
};

TEST_F(ToastViewTest, TheRepeatBadgeTakesRoomFromTheTitle) {
  const std::string title(120, 'w');
  for (std::uint32_t count : {1u, 2u}) {
    ToastCard card;
    card.title = title;
    card.count = count;
    card.colour = Color::hex(0xdf676b);
    const auto shown = show(view_toast(card));
    EXPECT_TRUE(has(shown, fit_text_to_width(title, count == 1 ? 206 : 174, 15, 0.56f, 2))) << count;
    card.title = "Failed";
    const auto short_title = show(view_toast(card));
    EXPECT_EQ(has(short_title, "\xC3\x97" "2"), count == 2);
    EXPECT_EQ(short_title.size(), 1u + (count == 2 ? 1 : 0)) << "no body, lines or actions: nothing else";
  }
}

TEST_F(ToastViewTest, BannerWidthsAndHeights) {
  NoticeBanner banner;
  banner.title = "A new version is ready";
  banner.primary = CardAction{"Update", Message(test::TestMsg::Clicked)};
  banner.dismiss = Message(test::TestMsg::Activate);
  EXPECT_NEAR(notice_text_width(banner, 2, 1280), 982.32f, 0.01f);
  NoticeBanner bare;
  bare.dismiss = Message(test::TestMsg::Activate);
  EXPECT_EQ(notice_text_width(bare, 1, 300), 120.f);
  for (auto [progress, height] : {std::pair{0.f, 0.f}, {0.5f, 46.f}, {1.f, 52.f}}) {
    h.view(column(view_notice_banner(banner, 1, 800, progress), Space(px(10), px(10))));
    EXPECT_EQ(h.layout().children.at(1).position.y, height) << progress;
  }
}

TEST_F(ToastViewTest, TheCountdownBarStandsStillWhileHoveredAndAMinimisedWindowAsksNothing) {
  const Instant end = h.clock().monotonic_now() + 4s;
  auto bar = [&](bool hovered) {
    h.view(Element(ToastCountdown(Element(test::Probe({320, 80}, nullptr)), 4, end, Color::hex(0x4fbf6a), hovered)));
    h.redraw_event();
    const auto q = h.draw().all<draw::FillQuad>();
    return q.size() == 2 ? q[1].quad.bounds.width : 0.f;
  };
  EXPECT_EQ(bar(false), 292.f);
  advance_ms(1000);
  EXPECT_EQ(bar(true), round_half_away(292 * 0.75f));
  advance_ms(1000);
  EXPECT_EQ(bar(true), round_half_away(292 * 0.75f)) << "frozen under the pointer";
  EXPECT_EQ(bar(false), round_half_away(292 * 0.5f));

  h.take_redraw();
  h.redraw_event();
  EXPECT_EQ(h.take_redraw().kind(), RedrawRequest::Kind::At);
  set_window_hidden_probe([] { return true; });
  h.redraw_event();
  EXPECT_EQ(h.take_redraw(), RedrawRequest::wait());
  set_window_hidden_probe(nullptr);
}

TEST_F(ToastViewTest, ALiveToastReportsThePointerAndClosesThroughItsButton) {
  Toast t;
  t.id = 7;
  t.title = "Saved";
  t.colour = Color::hex(0x123456);
  t.role = ColorRole::None;
  h.view(container(live_toast_element(t)).padding(10));
  h.draw();
  h.move_to({100, 30});
  h.move_to({700, 500});
  const auto msgs = h.take_messages();
  ASSERT_EQ(msgs.size(), 2u);
  EXPECT_TRUE(msgs[0].get<ToastHover>()->hovered);
  EXPECT_FALSE(msgs[1].get<ToastHover>()->hovered);
  EXPECT_EQ(msgs[1].get<ToastHover>()->id, 7u);
}

TEST_F(ToastViewTest, OptionChipsCompareExactlyAndAHiddenTooltipButtonAddsNothing) {
  auto make = [](std::string v) { return Message(test::TestMsg::Clicked, std::move(v)); };
  auto background = [&](std::string_view current) {
    h.view(Element(option_chip(current, make, "auto", "Automatic")));
    const auto q = h.draw().all<draw::FillQuad>();
    return q.empty() ? Background(Color::transparent()) : q[0].background;
  };
  const Background selected = background("auto");
  EXPECT_NE(background("Auto"), selected) << "letter case makes another value";
  EXPECT_EQ(background("auto"), selected);
  h.click({5, 5});
  const auto msgs = h.take_messages();
  ASSERT_EQ(msgs.size(), 1u);
  EXPECT_EQ(*msgs[0].get<std::string>(), "auto");

  h.view(row(tooltip_text_button("Undo", "Take back the last answer", Message(test::TestMsg::Activate), false),
             test::Probe({10, 10}, nullptr)));
  h.draw();
  EXPECT_EQ(h.layout().children.at(1).position.x, 0.f) << "no space taken";
  h.click({0.5f, 0.5f});
  EXPECT_TRUE(h.take_messages().empty());
}

// ---- Centre

class CentreTest : public ToastViewTest {
 protected:
  // A fixed clock: 2026-06-10 12:00 UTC, two hours east.
  static constexpr std::int64_t kNow = 1'781'092'800'000;
  static constexpr std::int32_t kOffset = 120;
  CentreTime time() const { return CentreTime{kNow, kOffset, h_now, 0}; }
  NotificationNote note(std::string title, std::int64_t when, bool read = false,
                        std::optional<ToastKind> kind = ToastKind::Info) {
    NotificationNote n;
    n.title = std::move(title);
    n.time_ms = static_cast<std::uint64_t>(when);
    n.read = read;
    n.kind = kind;
    return n;
  }
  std::vector<std::string> centre() { return show(view_notifications(state, Message(AppMsg::ToggleNotifications), time())); }
  Instant h_now{};
  NotificationState state;
};

TEST_F(CentreTest, DayHeadings) {
  const std::int64_t today = (kNow + kOffset * 60000) / 86'400'000;
  struct Case {
    std::int64_t day;
    std::string want;
  };
  const Case cases[] = {
      {today, "Today"},
      {today - 1, "Yesterday"},
      {today - 2, "Mon 8 Jun"},
      {today - 365, "Tue 10 Jun 2025"},
      {today + 1, "Thu 11 Jun"},
  };
  for (const Case& c : cases) EXPECT_EQ(notification_day_heading(c.day, today, 0), c.want);
  EXPECT_EQ(notification_day_heading(today - 2, today, 6), "seg 8 de jun.");

  // 23:30 local yesterday is yesterday, however close to midnight UTC it lies.
  const std::int64_t local_midnight = today * 86'400'000 - kOffset * 60000;
  state.notes = {note("late", local_midnight - 30 * 60000)};
  EXPECT_TRUE(has(centre(), "Yesterday"));
}

TEST_F(CentreTest, EmptyFilteredAndReadStates) {
  auto shown = centre();
  EXPECT_TRUE(has(shown, translate_to_string("Nothing yet. Friend requests, messages, updates and anything that "
                                             "went wrong land here, and stay until you clear them.")));
  EXPECT_FALSE(has(shown, "Clear"));
  EXPECT_FALSE(has(shown, "All"));
  for (const auto& s : shown) EXPECT_EQ(s.find(" new"), std::string::npos) << s;

  state.notes = {note("a", kNow), note("b", kNow, false, ToastKind::Error)};
  state.filter_group = 1;  // Game: none of them
  shown = centre();
  EXPECT_TRUE(has(shown, "Nothing of this kind. Pick All to see the rest."));
  EXPECT_TRUE(has(shown, "All"));
  EXPECT_TRUE(has(shown, "2 new"));
  EXPECT_FALSE(has(shown, "Clear"));
  EXPECT_FALSE(has(shown, "Mark all read"));

  state.filter_group = kAllGroups;
  for (auto& n : state.notes) n.read = true;
  shown = centre();
  EXPECT_TRUE(has(shown, "Clear"));
  EXPECT_FALSE(has(shown, "Mark all read"));
  EXPECT_TRUE(has(shown, "Launcher"));
  EXPECT_TRUE(has(shown, "Problems"));
}

TEST_F(CentreTest, RowsRiseInTurnAndALongHeaderTakesTwoRows) {
  for (std::size_t i = 0; i < 20; ++i) {
    const float want = i < 9 ? 0.04f * static_cast<float>(i) : 0.32f;
    EXPECT_FLOAT_EQ(notification_row_delay(i), want) << i;
  }
  state.notes = {note("a", kNow)};
  EXPECT_LE(notification_header_width(state), 368.f);
  replace_translation_document(1, R"({"Notifications": "Benachrichtigungen aus dem ganzen Launcher"})");
  set_current_language(1);
  EXPECT_GT(notification_header_width(state), 368.f);
  replace_translation_document(1, std::string(translation_document(1)));
  set_current_language(0);
}

// ---- Layer

class LayerTest : public ToastViewTest {
 protected:
  void add(int n, std::uint8_t newest_quiet = 255) {
    for (int i = 0; i < n; ++i) {
      Toast t;
      t.id = static_cast<std::uint64_t>(toasts.size());
      t.title = "t" + std::to_string(t.id);
      t.created = h.clock().monotonic_now() - 10s;
      t.end = t.created + 20s;
      t.quiet = 255;
      toasts.push_back(t);
    }
    toasts.back().quiet = newest_quiet;
  }
  Instant now() { return h.clock().monotonic_now(); }
  std::vector<Toast> toasts;
};

TEST_F(LayerTest, BudgetsFollowTheWindowThePageAndTheNotice) {
  struct Case {
    float width, height;
    bool settings, notice;
    std::size_t want;
  };
  const Case cases[] = {
      {0, 0, false, false, 4},   {0, 0, false, true, 4},      {1280, 500, false, true, 1},
      {1280, 300, false, false, 1}, {1600, 900, true, false, 1}, {1700, 900, true, false, 4},
  };
  for (const Case& c : cases) {
    LayerInputs in;
    in.window_width = c.width;
    in.window_height = c.height;
    in.settings_page = c.settings;
    EXPECT_EQ(toast_budget(in, c.notice), c.want) << c.width << "x" << c.height;
  }
  add(3, 255);
  toasts[0].quiet = 0;
  toasts[1].quiet = 0;
  LayerInputs compact;
  compact.compact_toasts = true;
  const auto picked = layer_toasts(compact, toasts, false);
  ASSERT_EQ(picked.size(), 1u);
  EXPECT_EQ(picked[0]->id, 1u) << "the newest failed start, which is the second newest toast";
  toasts[0].quiet = toasts[1].quiet = 255;
  EXPECT_TRUE(layer_toasts(compact, toasts, false).empty());
}

TEST_F(LayerTest, AbsentWithNothingAndTheNoticeAloneWhileTheCentreIsOpen) {
  LayerInputs in;
  EXPECT_FALSE(window_layers_view(in, toasts, now()));
  add(2);
  in.notifications_open = true;
  in.update_notice = ToastCard{};
  in.update_notice->title = "Update ready";
  auto layer = window_layers_view(in, toasts, now());
  ASSERT_TRUE(layer);
  const auto shown = show(std::move(*layer));
  EXPECT_TRUE(has(shown, "Update ready"));
  EXPECT_FALSE(has(shown, "t0"));
  in.narrow_window = true;
  EXPECT_FALSE(window_layers_view(in, toasts, now()));
}

TEST_F(LayerTest, ALeavingToastSlidesAndFadesAndTheFriendsPanelMovesTheColumn) {
  add(1);
  toasts[0].leaving_since = now() - 100ms;
  LayerInputs in;
  in.friends_panel_open = true;
  h.view(*window_layers_view(in, toasts, now()));
  const auto& list = h.draw();
  const auto q = list.all<draw::FillQuad>();
  ASSERT_FALSE(q.empty());
  // The card: 320 wide, its right edge 24 + 320 from the window's right, slid 15 right.
  const Rectangle card = q[0].quad.bounds;
  std::size_t i = 0;
  while (!std::holds_alternative<draw::FillQuad>(list.commands()[i])) ++i;
  const Transformation at = list.transforms()[i];
  EXPECT_EQ(card.width, 320.f);
  EXPECT_EQ(at.apply({card.right(), 0}).x, 800 - 24 - 320 + 15);
  for (const auto& t : list.all<draw::FillText>()) {
    if (t.paragraph->spec().content == "t0") EXPECT_NEAR(t.color.a, 0.875f, 0.01f);
  }

  set_motion_mode("off");
  in.friends_panel_open = false;
  h.view(*window_layers_view(in, toasts, now()));
  const auto& still = h.draw();
  const auto q2 = still.all<draw::FillQuad>();
  ASSERT_FALSE(q2.empty());
  EXPECT_EQ(q2[0].quad.bounds.right(), 800 - 24);
}

}  // namespace
}  // namespace tarvik::app
