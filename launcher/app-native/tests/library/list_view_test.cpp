// The Library's List mode as drawn: headings and rows, folding, the row's menu on a right
// press, selection mode, and the rows' entrance.
#include <algorithm>

#include "app_test_support.h"
#include "app/constructors.h"
#include "i18n/translation.h"
#include "library/list_view.h"
#include "motion/motion.h"
#include "tarvik/ui/accessibility.h"
#include "theme/appearance.h"

namespace tarvik::app::test {
namespace {

using Texts = std::vector<std::string>;

class ListViewTest : public WidgetTest {
 protected:
  ListViewTest() {
    set_current_language(0);
    h.resize(ui::Size{1280, 800});
    app.clock = &h.clock();
    for (const char* id : {"p", "q", "r"}) {
      ProfileEntry e;
      e.id = id;
      e.name = std::string("Pack ") + id;
      e.game_version = "1.21";
      e.loader = "fabric";
      e.mods = 1;
      app.profiles.push_back(e);
    }
  }
  ~ListViewTest() override { set_motion_mode(std::nullopt); }

  Texts show(const std::vector<ProfileGroupBucket>& buckets) {
    h.view(view_library_list(app, in, buckets));
    Texts out;
    for (const auto& t : h.draw().all<ui::draw::FillText>()) out.push_back(t.paragraph->spec().content);
    return out;
  }
  static bool has(const Texts& v, std::string_view s) { return std::find(v.begin(), v.end(), s) != v.end(); }
  bool strong_border() {
    const auto quads = h.display_list().all<ui::draw::FillQuad>();
    return std::any_of(quads.begin(), quads.end(), [](const auto& q) {
      return q.quad.border.width == 2 && q.quad.border.color == accent_strong_color();
    });
  }

  App app;
  LibraryInputs in;
};

TEST_F(ListViewTest, without_groups_only_rows_show) {
  const Texts shown = show({{std::nullopt, {0, 1, 2}}});
  for (const char* name : {"Pack p", "Pack q", "Pack r"}) EXPECT_TRUE(has(shown, name)) << name;
  EXPECT_FALSE(has(shown, "Not in a group"));
  EXPECT_TRUE(std::any_of(shown.begin(), shown.end(), [](const std::string& s) { return s.starts_with("1.21 Fabric \u00B7 1 mod \u00B7"); }));
}

TEST_F(ListViewTest, a_parent_heading_counts_its_subgroups_and_folding_it_hides_them) {
  const std::vector<ProfileGroupBucket> buckets{{"a", {}}, {"a/b", {0, 1}}, {std::nullopt, {2}}};
  Texts shown = show(buckets);
  EXPECT_TRUE(has(shown, "a"));
  EXPECT_TRUE(has(shown, "b"));
  EXPECT_EQ(std::count(shown.begin(), shown.end(), "2 profiles"), 2) << "a counts the profiles of a/b";
  EXPECT_TRUE(has(shown, "Not in a group"));

  app.settings = Json{{"ui", {{"group.closed.a", "true"}}}};
  shown = show(buckets);
  EXPECT_TRUE(has(shown, "a"));
  EXPECT_TRUE(has(shown, "2 profiles")) << "a folded heading keeps its count";
  EXPECT_FALSE(has(shown, "b"));
  EXPECT_FALSE(has(shown, "Pack p"));
  EXPECT_TRUE(has(shown, "Pack r"));
}

TEST_F(ListViewTest, right_press_swaps_the_actions_for_the_menu_and_leaving_restores_them) {
  const std::vector<ProfileGroupBucket> buckets{{std::nullopt, {0}}};
  Texts shown = show(buckets);
  EXPECT_TRUE(has(shown, "Open"));
  EXPECT_FALSE(strong_border());
  h.take_messages();
  h.click({640, 30}, ui::mouse::Button::Right);
  auto sent = h.take_messages();
  ASSERT_EQ(sent.size(), 1u);
  app.update(sent[0]);

  shown = show(buckets);
  for (const char* item : {"Edit", "Duplicate", "Share", "Export", "Back up", "Check files", "Delete"})
    EXPECT_TRUE(has(shown, item)) << item;
  EXPECT_FALSE(has(shown, "Open"));
  EXPECT_TRUE(strong_border());

  h.move_to({640, 30});
  h.take_messages();
  h.leave();
  for (const Message& m : h.take_messages()) app.update(m);
  shown = show(buckets);
  EXPECT_TRUE(has(shown, "Open"));
  EXPECT_FALSE(strong_border());
}

TEST_F(ListViewTest, selection_mode_leaves_room_for_the_check_box_and_ignores_right_presses) {
  const std::vector<ProfileGroupBucket> buckets{{std::nullopt, {0}}};
  show(buckets);
  float plain_x = 0;
  for (const auto& t : h.display_list().all<ui::draw::FillText>())
    if (t.paragraph->spec().content == "Pack p") plain_x = t.position.x;
  app.library.selection.emplace();
  show(buckets);
  float picking_x = 0;
  for (const auto& t : h.display_list().all<ui::draw::FillText>())
    if (t.paragraph->spec().content == "Pack p") picking_x = t.position.x;
  EXPECT_EQ(picking_x - plain_x, 36) << "left padding 48 instead of 12";

  h.take_messages();
  h.click({640, 30}, ui::mouse::Button::Right);
  for (const Message& m : h.take_messages()) EXPECT_FALSE(m.is(AppMsg::SetProfileMenu));
}

TEST_F(ListViewTest, later_rows_enter_together) {
  app.nav.page = Page::Library;
  app.view_records.page_changed_at = app.now();
  struct Case {
    int ms;
    std::uint64_t row;
    float progress;
  };
  const Case cases[] = {{200, 5, 0}, {200, 9, 0}, {520, 5, 1}, {520, 9, 1}, {200, 0, 0.625f}, {100, 1, 0.1875f}};
  for (const Case& c : cases) {
    app.view_records.page_changed_at = h.clock().monotonic_now() - std::chrono::milliseconds(c.ms);
    EXPECT_NEAR(list_row_entrance(app, c.row), c.progress, 1e-4) << c.ms << " ms, row " << c.row;
  }
  app.nav.page = Page::Home;
  EXPECT_EQ(list_row_entrance(app, 0), 0) << "the entrance belongs to another page";
}

TEST_F(ListViewTest, only_the_rows_near_the_scroll_position_are_built) {
  std::vector<std::size_t> members;
  for (int i = 0; i < 300; ++i) {
    ProfileEntry e;
    e.id = "n" + std::to_string(i);
    e.name = "Many " + std::to_string(i);
    members.push_back(app.profiles.size());
    app.profiles.push_back(e);
  }
  const auto built = [&](std::string_view name) {
    std::vector<ui::A11yNode> all;
    h.operate(ui::a11y_collect(ui::A11yRequest{}, &all));
    return std::any_of(all.begin(), all.end(), [&](const ui::A11yNode& n) { return n.name == name; });
  };
  struct Case {
    float offset;
    const char* built;
    const char* not_built;
  };
  for (const Case c : {Case{0, "Many 0", "Many 299"}, Case{20000, "Many 240", "Many 0"}, Case{1e6f, "Many 299", "Many 100"}}) {
    app.update(make::library(Message(LibraryMessage::GridScrolled, c.offset)));
    show({{std::nullopt, members}});
    EXPECT_TRUE(built(c.built)) << c.offset;
    EXPECT_FALSE(built(c.not_built)) << c.offset;
  }
}

}  // namespace
}  // namespace tarvik::app::test
