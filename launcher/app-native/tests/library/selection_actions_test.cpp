// The selection bar's actions through the application's update: moving picked profiles to
// a group, playing only the idle ones, copying, and deleting after the question. Also the
// file names made from a profile's name.
#include "../app/handle_spine_support.h"
#include "app/constructors.h"
#include "library/copy_names.h"
#include "library/library_handler.h"

namespace tarvik::app::test {
namespace {

using Ids = std::vector<std::string>;
using Lines = std::vector<std::string>;

class selection_actions : public SpineTest {
 protected:
  void SetUp() override { load(Json::object(), {"a", "b", "c"}); }
  AppTask act(SelectionActionKind kind) { return send(make::library(Message(LibraryMessage::SelectionAction, kind))); }
  Json ui() const { return app.settings["ui"]; }
};

TEST_F(selection_actions, move_cleans_the_typed_path_stores_the_whole_ui_map_and_toasts) {
  struct Case {
    std::string typed;
    std::optional<std::string> stored;
    std::string body;
  };
  const Case cases[] = {
      {" Modded / / Survival ", "Modded/Survival", "They're in Modded \xE2\x80\xBA Survival now."},
      {"Mods / 1.21 / x / y", "Mods/1.21/x", "They're in Mods \xE2\x80\xBA 1.21 \xE2\x80\xBA x now."},
      {std::string(40, 'q'), std::string(32, 'q'), "They're in " + std::string(32, 'q') + " now."},
      {"", std::nullopt, "They're out of their groups now."},
      {"/ /", std::nullopt, "They're out of their groups now."},
  };
  for (const Case& c : cases) {
    app.settings["ui"]["group.a"] = "Old";
    app.settings["ui"]["group.c"] = "Kept";
    app.settings_saving = false;
    app.library.selection = Ids{"b", "gone", "a"};
    app.library.group_field = c.typed;
    app.toasts.toasts.clear();
    AppTask t = act(SelectionActionKind::MoveToGroup);
    for (const char* id : {"a", "b"}) {
      const std::string key = std::string("group.") + id;
      if (c.stored)
        EXPECT_EQ(ui().value(key, ""), *c.stored) << c.typed;
      else
        EXPECT_FALSE(ui().contains(key)) << c.typed;
    }
    EXPECT_FALSE(ui().contains("group.gone")) << "a picked id without a profile is left alone";
    EXPECT_EQ(ui().value("group.c", ""), "Kept");
    ASSERT_EQ(describe(t), Lines{"PUT /settings " + to_compact(Json{{"ui", ui()}})}) << c.typed;
    EXPECT_EQ(app.library.group_field, "");
    ASSERT_EQ(app.toasts.toasts.size(), 1u);
    EXPECT_EQ(app.toasts.toasts[0].kind, ToastKind::Success);
    EXPECT_EQ(app.toasts.toasts[0].title, "Moved 2 profiles");
    EXPECT_EQ(app.toasts.toasts[0].body, c.body);
  }
}

TEST_F(selection_actions, one_moved_profile_reads_singular) {
  app.library.selection = Ids{"c"};
  app.library.group_field = "Solo";
  act(SelectionActionKind::MoveToGroup);
  ASSERT_EQ(app.toasts.toasts.size(), 1u);
  EXPECT_EQ(app.toasts.toasts[0].title, "Moved 1 profile");
}

TEST_F(selection_actions, nothing_happens_without_a_picked_profile_that_exists) {
  for (std::optional<Ids> picked : {std::optional<Ids>(), std::optional<Ids>(Ids{}), std::optional<Ids>(Ids{"gone"})}) {
    for (auto kind : {SelectionActionKind::Play, SelectionActionKind::Duplicate, SelectionActionKind::MoveToGroup,
                      SelectionActionKind::AskDelete, SelectionActionKind::Delete}) {
      app.library.selection = picked;
      app.library.group_field = "G";
      app.profile_menu_for = "a";
      EXPECT_TRUE(act(kind).is_none());
      EXPECT_EQ(app.library.selection, picked);
      EXPECT_EQ(app.library.group_field, "G");
      EXPECT_FALSE(app.library.delete_dialog);
      EXPECT_EQ(app.profile_menu_for, "a") << "the menu stays when no action runs";
    }
  }
  EXPECT_TRUE(app.toasts.toasts.empty());
}

TEST_F(selection_actions, play_starts_only_idle_profiles_in_picked_order) {
  app.library.selection = Ids{"c", "b", "gone", "a"};
  app.running_ids.insert("b");
  app.profile_menu_for = "a";
  AppTask t = act(SelectionActionKind::Play);
  EXPECT_EQ(describe(t), (Lines{R"(POST /launch {"instanceId":"c","server":null})",
                                 R"(POST /launch {"instanceId":"a","server":null})"}));
  EXPECT_EQ(app.starting_ids, (std::set<std::string>{"a", "c"}));
  EXPECT_FALSE(app.stopping_ids.contains("b")) << "a running game is not stopped by the bar";
  EXPECT_FALSE(app.profile_menu_for);

  app.starting_ids.clear();
  app.library.selection = Ids{"a", "b", "c"};
  app.parked_ids.insert("a");
  app.stopping_ids.insert("c");
  EXPECT_TRUE(describe(act(SelectionActionKind::Play)).empty()) << "parked and stopping count as busy";
}

TEST_F(selection_actions, duplicate_copies_each_under_its_copy_name) {
  app.library.selection = Ids{"b", "a"};
  EXPECT_EQ(describe(act(SelectionActionKind::Duplicate)),
            (Lines{R"(POST /instances/b/duplicate {"name":"Profile b copy"})",
                   R"(POST /instances/a/duplicate {"name":"Profile a copy"})"}));
}

TEST_F(selection_actions, delete_asks_first_then_deletes_each_and_keeps_selection_mode) {
  app.library.selection = Ids{"c", "gone", "a"};
  EXPECT_TRUE(act(SelectionActionKind::AskDelete).is_none());
  EXPECT_EQ(app.library.delete_dialog, (std::vector<ProfileRef>{{"c", "Profile c"}, {"a", "Profile a"}}));

  Lines sent = describe(act(SelectionActionKind::Delete));
  EXPECT_EQ(std::count(sent.begin(), sent.end(), "DELETE /instances/c"), 1);
  EXPECT_EQ(std::count(sent.begin(), sent.end(), "DELETE /instances/a"), 1);
  EXPECT_EQ(sent.size(), 2u);
  EXPECT_EQ(app.library.selection, Ids{});
  EXPECT_FALSE(app.library.delete_dialog);

  app.library.selection = Ids{"b"};
  app.library.delete_dialog = std::vector<ProfileRef>{{"b", "Profile b"}};
  EXPECT_TRUE(act(SelectionActionKind::BackUp).is_none());
  EXPECT_FALSE(app.library.delete_dialog) << "backing up drops the pending question";
}

TEST(profile_folder_name, keeps_what_file_systems_accept) {
  struct Case {
    std::string name;
    std::string folder;
  };
  const Case cases[] = {
      {"a/b:c?", "a-b-c-"},
      {R"(<x>|"y"\*)", "-x---y---"},
      {"  My World.. ", "My World"},
      {"Name .", "Name "},
      {"...", "Profile"},
      {"", "Profile"},
      {" \xC2\xA0 ", "Profile"},
      {"a\tb", "a-b"},
      {"a\xC2\x85" "b", "a-b"},
      {"Caf\xC3\xA9 \xE2\x80\x93 1.21", "Caf\xC3\xA9 \xE2\x80\x93 1.21"},
  };
  for (const Case& c : cases) EXPECT_EQ(profile_folder_name(c.name), c.folder) << c.name;
}

}  // namespace
}  // namespace tarvik::app::test
