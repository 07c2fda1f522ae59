// The selection bar as drawn: what it reads and which presses send anything, before and
// after profiles are picked, and picking every shown profile at once.
#include <algorithm>

#include "app_test_support.h"
#include "app/constructors.h"
#include "i18n/translation.h"
#include "library/library_handler.h"
#include "library/selection_bar.h"
#include "tarvik/ui/accessibility.h"
#include "theme/appearance.h"
#include "theme/palette.h"

namespace tarvik::app::test {
namespace {

using Ids = std::vector<std::string>;
using Texts = std::vector<std::string>;

class SelectionBarTest : public WidgetTest {
 protected:
  SelectionBarTest() {
    set_current_language(0);
    h.resize(ui::Size{1280, 200});
    for (const char* id : {"a", "b", "c"}) {
      ProfileEntry p;
      p.id = id;
      p.name = std::string("Pack ") + id;
      app.profiles.push_back(p);
    }
    app.library.selection.emplace();
  }

  std::vector<ui::draw::FillText> show(const Ids& visible) {
    h.view(view_selection_bar(app, visible));
    return h.draw().all<ui::draw::FillText>();
  }
  static std::optional<ui::draw::FillText> text(const std::vector<ui::draw::FillText>& all, std::string_view s) {
    for (const auto& t : all)
      if (t.paragraph->spec().content == s) return t;
    return std::nullopt;
  }
  std::optional<ui::A11yNode> node(std::string_view name) {
    std::vector<ui::A11yNode> all;
    h.operate(ui::a11y_collect(ui::A11yRequest{}, &all));
    for (ui::A11yNode& n : all)
      if (n.name == name) return n;
    return std::nullopt;
  }
  std::vector<Message> press(std::string_view name) {
    auto n = node(name);
    if (!n) {
      ADD_FAILURE() << "no control named " << name;
      return {};
    }
    h.take_messages();
    h.click(n->bounds.center());
    return h.take_messages();
  }
  static bool is_action(const Message& m, SelectionActionKind kind) {
    return m.inner() && m.inner()->is(LibraryMessage::SelectionAction) && *m.inner()->get<SelectionActionKind>() == kind;
  }

  App app;
};

TEST_F(SelectionBarTest, nothing_picked_reads_pick_profiles_and_no_action_sends) {
  const auto shown = show({"a", "b"});
  Texts all;
  for (const auto& t : shown) all.push_back(t.paragraph->spec().content);
  ASSERT_TRUE(text(shown, "Pick profiles")) << ::testing::PrintToString(all);
  auto del = text(shown, "Delete");
  ASSERT_TRUE(del);
  EXPECT_EQ(del->color, tint_safe_text_color(resolve_pair(ColorPair{0x8e8e9c, 0x60656f}))) << "faint while nothing is picked";
  for (const char* name : {"Play", "Duplicate", "Back up", "Move", "Delete"}) EXPECT_TRUE(press(name).empty()) << name;

  show({"a", "b"});
  press("Move to group");
  h.take_messages();
  h.key(ui::keyboard::Named::Enter);
  EXPECT_TRUE(h.take_messages().empty()) << "Enter in the box moves nothing while nothing is picked";
}

TEST_F(SelectionBarTest, picked_profiles_enable_each_action_with_its_kind) {
  app.library.selection = Ids{"b", "gone"};
  const auto shown = show({"a", "b"});
  EXPECT_TRUE(text(shown, "2 picked")) << "an id without a profile still counts";
  EXPECT_NE(text(shown, "Delete")->color, tint_safe_text_color(resolve_pair(ColorPair{0x8e8e9c, 0x60656f})));
  const std::pair<const char*, SelectionActionKind> buttons[] = {
      {"Play", SelectionActionKind::Play},         {"Duplicate", SelectionActionKind::Duplicate},
      {"Back up", SelectionActionKind::BackUp},    {"Move", SelectionActionKind::MoveToGroup},
      {"Delete", SelectionActionKind::AskDelete},
  };
  for (const auto& [name, kind] : buttons) {
    auto sent = press(name);
    ASSERT_EQ(sent.size(), 1u) << name;
    EXPECT_TRUE(is_action(sent[0], kind)) << name;
  }
}

TEST_F(SelectionBarTest, pick_all_and_pick_none_touch_only_the_shown_profiles) {
  struct Case {
    Ids picked;
    Ids visible;
    const char* button;
    Ids after;
  };
  const Case cases[] = {
      {{"c", "a", "b"}, {"a", "b"}, "Pick none", {"c"}},
      {{"c"}, {"a", "b"}, "Pick all", {"c", "a", "b"}},
      {{"c"}, {}, "Pick all", {"c"}},
      {{}, {}, "Pick all", {}},
  };
  for (const Case& c : cases) {
    app.library.selection = c.picked;
    show(c.visible);
    auto sent = press(c.button);
    ASSERT_EQ(sent.size(), 1u) << c.button;
    app.update(sent[0]);
    EXPECT_EQ(app.library.selection, c.after) << c.button;
  }
  app.library.selection = Ids{"a"};
  show({"a"});
  auto sent = press("Done");
  ASSERT_EQ(sent.size(), 1u);
  app.update(sent[0]);
  EXPECT_FALSE(app.library.selection);
}

}  // namespace
}  // namespace tarvik::app::test
