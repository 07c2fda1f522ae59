// A profile's actions menu: opening and closing by right presses and by leaving, its fade
// timed on a fake clock, its eight entries, and the compact layout on a narrow card.
#include <algorithm>

#include "app_test_support.h"
#include "app/constructors.h"
#include "i18n/translation.h"
#include "library/actions_menu.h"
#include "library/library_handler.h"
#include "motion/motion.h"
#include "tarvik/ui/accessibility.h"
#include "tarvik/ui/widgets/layout_widgets.h"
#include "tarvik/ui/widgets/text.h"

namespace tarvik::app::test {
namespace {

using Texts = std::vector<std::string>;

class ActionsMenuTest : public WidgetTest {
 protected:
  ActionsMenuTest() {
    set_current_language(0);
    app.clock = &h.clock();
    ProfileEntry p;
    p.id = "a";
    p.name = "Alpha";
    app.profiles.push_back(p);
    p.id = "b";
    p.name = "Beta";
    app.profiles.push_back(p);
  }
  ~ActionsMenuTest() override { set_motion_mode(std::nullopt); }

  Texts show(const std::string& id, ui::Size card = {300, 300}) {
    h.view(view_profile_actions_menu(
        app, id, ui::container(ui::text("Card " + id)).width(ui::Length::fixed(card.width)).height(ui::Length::fixed(card.height))));
    Texts out;
    for (const auto& t : h.draw().all<ui::draw::FillText>()) out.push_back(t.paragraph->spec().content);
    return out;
  }
  static bool has(const Texts& v, std::string_view s) { return std::find(v.begin(), v.end(), s) != v.end(); }
  std::vector<Message> right_press() {
    h.take_messages();
    h.click({40, 250}, ui::mouse::Button::Right);
    return h.take_messages();
  }
  // What the window's popup tracker records when the menu opens or closes.
  void opened() { app.view_records.panel_opened_at[6] = app.now(); app.view_records.panel_closed_at[6].reset(); }
  void closed() { app.view_records.panel_closed_at[6] = app.now(); }
  void after_ms(int ms) { h.clock().advance(std::chrono::milliseconds(ms)); }

  App app;
};

TEST_F(ActionsMenuTest, right_presses_open_then_close_and_leaving_closes) {
  EXPECT_FALSE(has(show("a"), "Edit"));
  auto sent = right_press();
  ASSERT_EQ(sent.size(), 1u);
  app.update(sent[0]);
  EXPECT_EQ(app.profile_menu_for, "a");
  const Texts shown = show("a");
  for (const char* label : {"Play", "Edit", "Open folder", "Duplicate", "Share as a code", "Back up", "Check files", "Delete"})
    EXPECT_TRUE(has(shown, label)) << label;

  sent = right_press();
  ASSERT_EQ(sent.size(), 1u);
  app.update(sent[0]);
  EXPECT_FALSE(app.profile_menu_for);

  app.update(Message(AppMsg::SetProfileMenu, std::string("a")));
  show("a");
  h.move_to({40, 250});
  h.take_messages();
  h.leave();
  sent = h.take_messages();
  ASSERT_EQ(sent.size(), 1u);
  app.update(sent[0]);
  EXPECT_FALSE(app.profile_menu_for);
}

TEST_F(ActionsMenuTest, menu_fades_over_a_fifth_of_a_second_unless_motion_is_off) {
  set_motion_mode("on");
  app.update(Message(AppMsg::SetProfileMenu, std::string("a")));
  opened();
  EXPECT_EQ(actions_menu_progress(app, "a"), 0.0f);
  after_ms(100);
  EXPECT_NEAR(*actions_menu_progress(app, "a"), 0.5f, 1e-3);
  after_ms(200);
  EXPECT_EQ(actions_menu_progress(app, "a"), 1.0f);

  app.update(Message(AppMsg::SetProfileMenu));
  closed();
  after_ms(50);
  EXPECT_NEAR(*actions_menu_progress(app, "a"), 0.75f, 1e-3) << "closing fades out";
  EXPECT_TRUE(has(show("a"), "Edit")) << "still drawn while closing";
  app.update(Message(AppMsg::SetProfileMenu, std::string("a")));
  opened();
  EXPECT_EQ(actions_menu_progress(app, "a"), 0.0f) << "reopening starts over";
  app.update(Message(AppMsg::SetProfileMenu));
  closed();
  after_ms(200);
  EXPECT_FALSE(actions_menu_progress(app, "a"));

  set_motion_mode("off");
  app.update(Message(AppMsg::SetProfileMenu, std::string("a")));
  opened();
  app.update(Message(AppMsg::SetProfileMenu));
  closed();
  EXPECT_FALSE(actions_menu_progress(app, "a")) << "no closing fade without motion";
  EXPECT_FALSE(has(show("a"), "Edit"));
}

TEST_F(ActionsMenuTest, opening_another_profile_removes_the_first_at_once) {
  set_motion_mode("on");
  app.update(Message(AppMsg::SetProfileMenu, std::string("a")));
  opened();
  after_ms(500);
  app.update(Message(AppMsg::SetProfileMenu, std::string("b")));
  EXPECT_FALSE(actions_menu_progress(app, "a"));
  EXPECT_EQ(actions_menu_progress(app, "b"), 1.0f) << "the tracker saw no close, so no new fade-in";
}

TEST_F(ActionsMenuTest, entries_are_fixed_whatever_the_profile) {
  app.running_ids.insert("a");
  const auto items = profile_menu_items(app, "a");
  ASSERT_EQ(items.size(), 8u);
  EXPECT_EQ(items[0].label, "Play") << "a running game's entry still reads Play";
  EXPECT_TRUE(items[0].message.is(AppMsg::PlayOrStop));
  EXPECT_EQ(*items[0].message.get<std::string>(), "a");
  EXPECT_TRUE(items[7].danger);
  EXPECT_TRUE(items[7].message.is(AppMsg::OpenDeleteDialog)) << "the menu only asks before deleting";
  EXPECT_EQ(std::count_if(items.begin(), items.end(), [](const ProfileMenuItem& i) { return i.danger; }), 1);

  const auto unknown = profile_menu_items(app, "gone");
  ASSERT_EQ(unknown.size(), 8u);
  for (std::size_t i : {5u, 6u}) {
    const Message* inner = unknown[i].message.inner();
    ASSERT_TRUE(inner) << i;
    EXPECT_EQ(inner->get<ProfileRef>()->id, "gone");
    EXPECT_EQ(inner->get<ProfileRef>()->name, "") << i;
  }
  EXPECT_EQ(profile_menu_items(app, "b")[5].message.inner()->get<ProfileRef>()->name, "Beta");
}

TEST_F(ActionsMenuTest, a_narrow_card_shows_icon_buttons) {
  app.update(Message(AppMsg::SetProfileMenu, std::string("a")));
  EXPECT_TRUE(has(show("a", {300, 300}), "Share as a code"));
  EXPECT_FALSE(has(show("a", {100, 300}), "Share as a code")) << "labels give way to icons";
  EXPECT_FALSE(has(show("a", {300, 120}), "Share as a code")) << "a low card too";
}

}  // namespace
}  // namespace tarvik::app::test
