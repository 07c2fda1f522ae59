// The questions before a delete, drawn and pressed: what they list and say, and that only
// their confirm buttons lead to DELETE requests.
#include <algorithm>

#include "app_test_support.h"
#include "app/constructors.h"
#include "i18n/translation.h"
#include "library/actions_menu.h"
#include "library/delete_dialogs.h"
#include "library/list_view.h"
#include "library/selection_bar.h"
#include "library/library_handler.h"
#include "tarvik/ui/accessibility.h"

namespace tarvik::app::test {
namespace {

using Texts = std::vector<std::string>;

ProfileEntry profile(std::string id, std::string name) {
  ProfileEntry p;
  p.id = std::move(id);
  p.name = std::move(name);
  return p;
}

class DeleteDialogsTest : public WidgetTest {
 protected:
  DeleteDialogsTest() {
    set_current_language(0);
    h.resize(ui::Size{1280, 800});
    for (int i = 0; i < 9; ++i) app.profiles.push_back(profile("p" + std::to_string(i), "Pack " + std::to_string(i)));
  }

  Texts show(std::optional<ui::Element> e) {
    Texts out;
    if (!e) return out;
    h.view(std::move(*e));
    for (const auto& t : h.draw().all<ui::draw::FillText>()) out.push_back(t.paragraph->spec().content);
    return out;
  }
  static bool has(const Texts& v, std::string_view s) { return std::find(v.begin(), v.end(), s) != v.end(); }

  // Presses the control of that accessible name and returns what it sent.
  std::vector<Message> press(std::string_view name) {
    std::vector<ui::A11yNode> all;
    h.operate(ui::a11y_collect(ui::A11yRequest{}, &all));
    for (const ui::A11yNode& n : all) {
      if (n.name != name) continue;
      h.take_messages();
      h.click(n.bounds.center());
      return h.take_messages();
    }
    ADD_FAILURE() << "no control named " << name;
    return {};
  }
  static Texts requests(const AppTask& t) {
    Texts out;
    for (const Request* r : t.requests()) out.push_back(r->method + " " + r->path);
    return out;
  }

  App app;
};

TEST_F(DeleteDialogsTest, library_question_lists_six_names_then_counts_the_rest) {
  struct Case {
    std::size_t picked;
    std::string title, more, button, body;
  };
  const Case cases[] = {
      {1, "Delete 1 profile?", "", "Delete profile",
       "Its worlds, mods, packs and settings are deleted with it. This can't be undone."},
      {6, "Delete 6 profiles?", "", "Delete profiles",
       "Their worlds, mods, packs and settings are deleted with them. This can't be undone."},
      {9, "Delete 9 profiles?", "and 3 more", "Delete profiles",
       "Their worlds, mods, packs and settings are deleted with them. This can't be undone."},
  };
  for (const Case& c : cases) {
    app.library.delete_dialog.emplace();
    for (std::size_t i = 0; i < c.picked; ++i) app.library.delete_dialog->push_back({app.profiles[i].id, app.profiles[i].name});
    const Texts shown = show(view_library_delete_dialog(app));
    EXPECT_TRUE(has(shown, c.title)) << c.picked;
    EXPECT_TRUE(has(shown, c.button)) << c.picked;
    EXPECT_TRUE(has(shown, c.body)) << c.picked;
    for (std::size_t i = 0; i < 9; ++i)
      EXPECT_EQ(has(shown, "Pack " + std::to_string(i)), i < std::min<std::size_t>(c.picked, 6)) << c.picked << " " << i;
    EXPECT_EQ(std::count_if(shown.begin(), shown.end(), [](const std::string& s) { return s.starts_with("and "); }),
              c.more.empty() ? 0 : 1);
    if (!c.more.empty()) EXPECT_TRUE(has(shown, c.more));
  }
  app.library.delete_dialog.reset();
  EXPECT_FALSE(view_library_delete_dialog(app));
}

TEST_F(DeleteDialogsTest, library_question_deletes_the_picked_only_on_confirm) {
  app.library.selection = std::vector<std::string>{"p2", "p5"};
  AppTask asked = app.update(make::library(Message(LibraryMessage::SelectionAction, SelectionActionKind::AskDelete)));
  EXPECT_TRUE(requests(asked).empty());
  ASSERT_TRUE(view_library_delete_dialog(app));

  show(view_library_delete_dialog(app));
  auto sent = press("Cancel");
  ASSERT_EQ(sent.size(), 1u);
  EXPECT_TRUE(requests(app.update(sent[0])).empty());
  EXPECT_FALSE(app.library.delete_dialog);

  app.update(make::library(Message(LibraryMessage::SelectionAction, SelectionActionKind::AskDelete)));
  show(view_library_delete_dialog(app));
  sent = press("Delete profiles");
  ASSERT_EQ(sent.size(), 1u);
  EXPECT_EQ(requests(app.update(sent[0])), (Texts{"DELETE /instances/p2", "DELETE /instances/p5"}));
  EXPECT_EQ(app.library.selection, std::vector<std::string>{});
  EXPECT_FALSE(app.library.delete_dialog);
}

TEST_F(DeleteDialogsTest, one_profile_question_names_it_in_full_and_offers_its_folder) {
  const std::string long_name(90, 'W');
  app.profiles.push_back(profile("long", long_name));
  app.update(Message(AppMsg::OpenDeleteDialog, std::string("long")));
  const Texts shown = show(view_delete_profile_dialog(app));
  EXPECT_TRUE(has(shown, "Delete " + long_name + "?"));

  auto sent = press("Open folder");
  ASSERT_EQ(sent.size(), 1u);
  EXPECT_EQ(requests(app.update(sent[0])), Texts{"GET /instances/long/path"});
  EXPECT_EQ(app.delete_dialog, "long") << "opening the folder keeps the question open";

  show(view_delete_profile_dialog(app));
  sent = press("Delete profile");
  ASSERT_EQ(sent.size(), 1u);
  ASSERT_TRUE(sent[0].is(AppMsg::DeleteProfile));
  EXPECT_EQ(*sent[0].get<std::string>(), "long");
  EXPECT_EQ(requests(app.handle(sent[0])), Texts{"DELETE /instances/long"});
  EXPECT_FALSE(app.delete_dialog);
  EXPECT_EQ(requests(app.update(Message(AppMsg::ProfileDeleted, Json{{"status", 200}, {"data", Json::object()}}))),
            Texts{"GET /instances"});
}

TEST_F(DeleteDialogsTest, one_profile_question_for_a_profile_gone_meanwhile_draws_nothing) {
  app.delete_dialog = "gone";
  EXPECT_FALSE(view_delete_profile_dialog(app));
  EXPECT_EQ(app.delete_dialog, "gone");
}

bool deletes(const Message& m) {
  if (m.is(AppMsg::DeleteProfile)) return true;
  const Message* inner = m.inner();
  return inner && inner->is(LibraryMessage::SelectionAction) && *inner->get<SelectionActionKind>() == SelectionActionKind::Delete;
}

TEST_F(DeleteDialogsTest, no_control_outside_the_questions_deletes) {
  app.library.selection = std::vector<std::string>{"p0", "p1"};
  app.profile_menu_for = "p0";
  for (const ProfileMenuItem& item : profile_menu_items(app, "p0")) EXPECT_FALSE(deletes(item.message)) << item.label;

  LibraryInputs in;
  const auto row = [&] { return view_library_list_row(app, app.profiles[0], in, 0); };
  const std::vector<std::function<ui::Element()>> trees = {
      [&] { return view_selection_bar(app, {"p0", "p1"}); },
      row,
      [&] {
        app.library.selection.reset();
        return row();
      },
      [&] {
        app.profile_menu_for.reset();
        return row();
      },
  };
  for (std::size_t t = 0; t < trees.size(); ++t) {
    h.view(trees[t]());
    h.draw();
    std::vector<ui::A11yNode> all;
    h.operate(ui::a11y_collect(ui::A11yRequest{}, &all));
    std::size_t pressed = 0;
    for (const ui::A11yNode& n : all) {
      if (n.name.empty() || n.bounds.width <= 0) continue;
      h.take_messages();
      h.click(n.bounds.center());
      for (const Message& m : h.take_messages()) EXPECT_FALSE(deletes(m)) << "tree " << t << ", " << n.name;
      ++pressed;
    }
    EXPECT_GE(pressed, 3u) << "tree " << t;
  }
}

}  // namespace
}  // namespace tarvik::app::test
