// The new-profile panel's messages, profiles made from a version, and the actions menu
// and delete dialog with their replies.
#include <gtest/gtest.h>

#include "app/handle_spine_support.h"
#include "app/settings_doc.h"
#include "home/profile_names.h"

namespace tarvik::app::test {
namespace {

using profile_handlers = SpineTest;

Json versions_reply(std::vector<std::pair<std::string, bool>> list) {
  Json v = Json::array();
  for (auto& [id, marked] : list) v.push_back({{"id", id}, {"tarvik", marked}});
  return ok_reply({{"versions", v}});
}

TEST_F(profile_handlers, versions_arrive_newest_first_with_their_marks) {
  send(Message(AppMsg::VersionsLoaded, versions_reply({{"1.9", false}, {"1.21.11", true}, {"1.21", false}, {"1.21.1", true}})));
  EXPECT_EQ(app.game_versions, (std::vector<std::string>{"1.21.11", "1.21.1", "1.21", "1.9"}));
  EXPECT_EQ(app.tarvik_versions, (std::set<std::string>{"1.21.11", "1.21.1"}));
  send(Message(AppMsg::VersionsLoaded, failed_reply(500)));
  EXPECT_TRUE(app.game_versions.empty()) << "a reply without the list empties it";
  EXPECT_TRUE(app.tarvik_versions.empty());
}

TEST_F(profile_handlers, the_panel_opens_with_the_first_version_and_keeps_48_characters) {
  send(Message(AppMsg::NewProfileNameChanged, std::string("ignored while closed")));
  EXPECT_FALSE(app.new_profile);
  send(Message(AppMsg::VersionsLoaded, versions_reply({{"1.20.4", false}, {"1.21", false}})));
  send(Message(AppMsg::OpenNewProfileDialog));
  ASSERT_TRUE(app.new_profile);
  EXPECT_EQ(app.new_profile->name, "");
  EXPECT_EQ(app.new_profile->version, "1.21");

  send(Message(AppMsg::NewProfileNameChanged, std::string(60, 'a')));
  EXPECT_EQ(app.new_profile->name, std::string(48, 'a'));
  std::string accented;
  for (int i = 0; i < 50; ++i) accented += "\xC3\xA9";
  send(Message(AppMsg::NewProfileNameChanged, accented));
  EXPECT_EQ(app.new_profile->name, accented.substr(0, 96)) << "48 characters, not 48 bytes";
  send(Message(AppMsg::NewProfileVersionPicked, std::string("1.20.4")));
  EXPECT_EQ(app.new_profile->version, "1.20.4");

  send(Message(AppMsg::CloseNewProfileDialog));
  EXPECT_FALSE(app.new_profile);
  send(Message(AppMsg::OpenNewProfileDialog));
  EXPECT_EQ(app.new_profile->name, "") << "reopening starts again";
}

TEST_F(profile_handlers, creating_checks_the_name_and_sends_one_request) {
  EXPECT_TRUE(send(Message(AppMsg::CreateProfile)).is_none()) << "closed";
  send(Message(AppMsg::OpenNewProfileDialog));
  send(Message(AppMsg::NewProfileNameChanged, std::string("E2E World")));
  EXPECT_TRUE(send(Message(AppMsg::CreateProfile)).is_none()) << "no versions, nothing picked";

  send(Message(AppMsg::NewProfileVersionPicked, std::string("1.21")));
  send(Message(AppMsg::NewProfileNameChanged, std::string(" \xC2\xA0 ")));
  EXPECT_TRUE(send(Message(AppMsg::CreateProfile)).is_none()) << "a no-break space is white space too";
  ASSERT_EQ(app.toasts.toasts.size(), 1u);
  EXPECT_EQ(app.toasts.toasts[0].title, "Name the profile first");
  EXPECT_EQ(app.toasts.toasts[0].body, "A profile needs a name.");
  EXPECT_EQ(app.toasts.toasts[0].kind, ToastKind::Warning);

  send(Message(AppMsg::NewProfileNameChanged, std::string("  E2E World ")));
  AppTask t = send(Message(AppMsg::CreateProfile));
  EXPECT_EQ(describe(t), (std::vector<std::string>{R"(POST /instances {"name":"E2E World","version":"1.21"})"}));
  EXPECT_EQ(t.requests()[0]->reply, AppMsg::ProfileCreated);
}

TEST_F(profile_handlers, the_create_reply_closes_the_panel_or_keeps_it_with_a_toast) {
  send(Message(AppMsg::OpenNewProfileDialog));
  send(Message(AppMsg::NewProfileNameChanged, std::string("E2E World")));
  for (Json bad : {failed_reply(500, {{"error", "The disk is full."}}), failed_reply(0), failed_reply(nullptr)}) {
    app.toasts.toasts.clear();
    EXPECT_TRUE(send(Message(AppMsg::ProfileCreated, bad)).is_none());
    ASSERT_TRUE(app.new_profile);
    EXPECT_EQ(app.new_profile->name, "E2E World");
    ASSERT_EQ(app.toasts.toasts.size(), 1u);
    EXPECT_EQ(app.toasts.toasts[0].title, "Couldn't make the profile");
    EXPECT_EQ(app.toasts.toasts[0].body, bad["status"] == 500 ? "The disk is full." : "Try again in a moment.");
  }
  for (int status : {200, 201}) {
    send(Message(AppMsg::OpenNewProfileDialog));
    EXPECT_EQ(describe(send(Message(AppMsg::ProfileCreated, Json{{"status", status}, {"data", {}}}))),
              (std::vector<std::string>{"GET /instances"}));
    EXPECT_FALSE(app.new_profile);
  }
  app.toasts.toasts.clear();
  send(Message(AppMsg::ProfileCreated, failed_reply(500)));
  EXPECT_TRUE(app.toasts.toasts.empty()) << "a failure after the panel closed is dropped";
}

TEST_F(profile_handlers, a_profile_from_a_version_takes_the_next_free_name) {
  load();
  app.profiles[0].name = "Minecraft 1.21";
  app.profiles[1].name = "Minecraft 1.21 (2)";
  AppTask t = send(Message(AppMsg::CreateVersionProfile, std::string("1.21")));
  EXPECT_EQ(describe(t), (std::vector<std::string>{R"x(POST /instances {"name":"Minecraft 1.21 (3)","version":"1.21"})x"}));
  EXPECT_EQ(t.requests()[0]->reply, AppMsg::VersionProfileCreated);

  EXPECT_EQ(describe(send(Message(AppMsg::VersionProfileCreated, Json{{"status", 201}, {"data", {{"created", "n1"}}}}))),
            (std::vector<std::string>{"GET /instances"}));
  EXPECT_EQ(app.select_after_reload, "n1");
  EXPECT_TRUE(send(Message(AppMsg::VersionProfileCreated, failed_reply(409))).is_none());
  ASSERT_EQ(app.toasts.toasts.size(), 1u);
  EXPECT_EQ(app.toasts.toasts[0].title, "Couldn't make the profile");
}

TEST_F(profile_handlers, the_actions_menu_closes_before_each_action) {
  load();
  send(Message(AppMsg::SetProfileMenu, std::string("a")));
  EXPECT_EQ(app.profile_menu_for, "a");
  EXPECT_EQ(app.last_profile_menu, "a");
  send(Message(AppMsg::SetProfileMenu));
  EXPECT_FALSE(app.profile_menu_for);
  EXPECT_EQ(app.last_profile_menu, "a");

  send(Message(AppMsg::SetProfileMenu, std::string("a")));
  AppTask copy = send(Message(AppMsg::DuplicateProfile, std::string("a")));
  EXPECT_FALSE(app.profile_menu_for);
  EXPECT_EQ(describe(copy), (std::vector<std::string>{R"(POST /instances/a/duplicate {"name":"Profile a copy"})"}));
  EXPECT_EQ(describe(send(Message(AppMsg::DuplicateProfile, std::string("gone/1")))),
            (std::vector<std::string>{R"(POST /instances/gone%2F1/duplicate {"name":"Profile copy"})"}));

  send(Message(AppMsg::SetProfileMenu, std::string("a")));
  send(Message(AppMsg::OpenDeleteDialog, std::string("b")));
  EXPECT_FALSE(app.profile_menu_for);
  EXPECT_EQ(app.delete_dialog, "b");
  // The update cycle holds a dialog's closing message while the dialog animates out.
  app.handle(Message(AppMsg::CloseDeleteDialog));
  EXPECT_FALSE(app.delete_dialog);

  send(Message(AppMsg::SetProfileMenu, std::string("b")));
  send(Message(AppMsg::EditProfile, std::string("b")));
  EXPECT_FALSE(app.profile_menu_for);
  EXPECT_EQ(app.selected_profile, 1u);
  send(Message(AppMsg::SetProfileMenu, std::string("b")));
  EXPECT_TRUE(send(Message(AppMsg::ShareProfileCode, std::string("b"))).is_none());
  EXPECT_FALSE(app.profile_menu_for);

  EXPECT_EQ(describe(send(Message(AppMsg::RevealProfileFolder, std::string("a b")))),
            (std::vector<std::string>{"GET /instances/a%20b/path"}));
}

TEST_F(profile_handlers, deleting_forgets_the_group_and_failed_copies_and_deletions_say_so) {
  load(Json{{"group.a", "Modded"}});
  app.delete_dialog = "a";
  AppTask t = app.handle(Message(AppMsg::DeleteProfile, std::string("a")));
  EXPECT_FALSE(app.delete_dialog);
  const auto steps = describe(t);
  ASSERT_EQ(steps.size(), 2u);
  EXPECT_EQ(steps[1], "DELETE /instances/a");
  EXPECT_FALSE(ui_object(app.settings).contains("group.a"));
  EXPECT_EQ(describe(app.handle(Message(AppMsg::DeleteProfile, std::string("b")))),
            (std::vector<std::string>{"DELETE /instances/b"}))
      << "no group: nothing saved";

  struct Case {
    AppMsg tag;
    Json reply;
    const char* title;  // empty: no toast
    const char* body;
  };
  const Case cases[] = {
      {AppMsg::ProfileDeleted, ok_reply({}), "", ""},
      {AppMsg::ProfileDeleted, failed_reply(409, {{"error", "The game is running."}}), "Couldn't delete the profile",
       "The game is running."},
      {AppMsg::ProfileDeleted, failed_reply(0), "Couldn't delete the profile",
       "Close Minecraft if it's running, then try again."},
      {AppMsg::ProfileDuplicated, Json{{"status", 201}, {"data", {}}}, "", ""},
      {AppMsg::ProfileDuplicated, failed_reply(500), "Couldn't copy the profile", "Try again in a moment."},
      {AppMsg::ProfileDuplicated, failed_reply(0), "Couldn't copy the profile", "Try again in a moment."},
  };
  for (const Case& c : cases) {
    app.toasts.toasts.clear();
    EXPECT_EQ(describe(send(Message(c.tag, c.reply))), (std::vector<std::string>{"GET /instances"})) << c.reply.dump();
    if (*c.title == 0) {
      EXPECT_TRUE(app.toasts.toasts.empty()) << c.reply.dump();
      continue;
    }
    ASSERT_EQ(app.toasts.toasts.size(), 1u) << c.reply.dump();
    EXPECT_EQ(app.toasts.toasts[0].title, c.title);
    EXPECT_EQ(app.toasts.toasts[0].body, c.body);
  }
}

TEST_F(profile_handlers, a_folder_that_does_not_open_says_so) {
  for (Json reply : {ok_reply({{"path", "/nowhere/instances/a"}}), ok_reply({}), failed_reply(0)}) {
    app.toasts.toasts.clear();
    send(Message(AppMsg::ProfileFolderPath, reply));
    ASSERT_EQ(app.toasts.toasts.size(), 1u) << reply.dump();
    EXPECT_EQ(app.toasts.toasts[0].title, "Couldn't open the folder");
    EXPECT_EQ(app.toasts.toasts[0].body, "It may have been moved or deleted.");
  }
}

TEST(profile_names, copy_names_fit_48_characters) {
  struct Case {
    std::string name;
    std::string copy;
  };
  const Case cases[] = {
      {"  Survival  ", "Survival copy"},
      {"", "Profile copy"},
      {" -:;, ", "Profile copy"},
      {"Modded \xE2\x80\x93", "Modded copy"},
      {std::string(50, 'x'), std::string(43, 'x') + " copy"},
      {std::string(30, 'a') + " " + std::string(30, 'b'), std::string(30, 'a') + " copy"},
      {std::string(5, 'a') + " " + std::string(50, 'b'), std::string(5, 'a') + " " + std::string(37, 'b') + " copy"},
  };
  for (const Case& c : cases) EXPECT_EQ(next_profile_copy_name(c.name), c.copy) << c.name;
}

}  // namespace
}  // namespace tarvik::app::test
