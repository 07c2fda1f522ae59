// The profile page's handlers against a recorded spine: what each message changes in the
// page state, which requests it sends and which toasts it raises.
#include "profile_page/page_handlers.h"

#include "app/handle_spine_support.h"
#include "app/navigation.h"

namespace tarvik::app::test {
namespace {

class profile_page_handlers : public SpineTest {
 protected:
  void SetUp() override {
    load();
    clear_toasts();
  }
  // Live toasts fold repeats and keep only the newest few, so each case starts with none.
  void clear_toasts() {
    app.toasts.toasts.clear();
    toast_count = 0;
  }
  // Opens profile `id` and answers its path request.
  void open(const std::string& id = "a", const std::string& folder = "/data/a") {
    send(Message(AppMsg::OpenProfile, id));
    send(Message(AppMsg::ProfilePathLoaded, ProfileReply{ok_reply({{"path", folder}}), id}));
  }
  // Titles and bodies of the toasts raised since the fixture started.
  std::vector<std::string> new_toasts() const {
    std::vector<std::string> out;
    for (std::size_t i = toast_count; i < app.toasts.toasts.size(); ++i)
      out.push_back(app.toasts.toasts[i].title + " | " + app.toasts.toasts[i].body);
    return out;
  }
  static std::vector<std::string> follow_ups(const AppTask& task) {
    std::vector<std::string> out;
    for (const AppTask* t : task.leaves())
      if (t->kind() == AppTask::Kind::Delay)
        out.push_back(std::string(message_catalog(AppMsg{}).names[static_cast<std::size_t>(
            *t->delayed_message().tag_as<AppMsg>())]));
    return out;
  }
  std::size_t toast_count = 0;
};

TEST_F(profile_page_handlers, opening_a_profile_starts_a_fresh_page_and_its_first_requests) {
  for (int round = 0; round < 2; ++round) {  // the second round opens the profile already shown
    AppTask t = send(Message(AppMsg::OpenProfile, std::string("a")));
    ASSERT_TRUE(app.profile_page);
    EXPECT_EQ(app.nav.page, Page::Profile);
    EXPECT_EQ(app.profile_page->name, "Profile a");
    EXPECT_EQ(app.profile_page->game_version, "1.21");
    const auto leaves = t.leaves();
    ASSERT_EQ(leaves.size(), 4u);
    EXPECT_EQ(*leaves[0]->delayed_message().tag_as<AppMsg>(), AppMsg::LoadProfileDetails);
    EXPECT_EQ(leaves[1]->request()->path, "/instances/a/path");
    EXPECT_EQ(leaves[1]->request()->reply, AppMsg::ProfilePathLoaded);
    EXPECT_EQ(leaves[2]->request()->path, "/instances/a/bisect");
    EXPECT_EQ(leaves[2]->request()->reply, AppMsg::BisectReply);
    EXPECT_EQ(*leaves[3]->delayed_message().tag_as<AppMsg>(), AppMsg::ContentRestore);
    app.profile_page->list_search = "sod";
    app.profile_page->selection.insert("x.jar");
  }
  EXPECT_TRUE(send(Message(AppMsg::OpenProfile, std::string("missing"))).is_none());
  EXPECT_EQ(app.profile_page->profile_id, "a");
}

TEST_F(profile_page_handlers, opening_another_profile_keeps_nothing_of_the_first) {
  open("a");
  ProfilePageState& a = *app.profile_page;
  a.list_search = "sod";
  a.selection.insert("x.jar");
  a.items.push_back(ContentItem{});
  a.tab = 3;
  a.update_state = 2;
  a.deleted_shown = true;
  send(Message(AppMsg::OpenProfile, std::string("b")));
  const ProfilePageState& b = *app.profile_page;
  EXPECT_EQ(b.profile_id, "b");
  EXPECT_FALSE(b.folder);
  EXPECT_TRUE(b.list_search.empty());
  EXPECT_TRUE(b.selection.empty());
  EXPECT_TRUE(b.items.empty());
  EXPECT_EQ(b.tab, 0);
  EXPECT_EQ(b.update_state, 0);
  EXPECT_FALSE(b.deleted_shown);
  EXPECT_FALSE(b.view_changed_at);

  // The first page's late path answer is not taken for the second.
  send(Message(AppMsg::ProfilePathLoaded, ProfileReply{ok_reply({{"path", "/data/a"}}), "a"}));
  EXPECT_FALSE(app.profile_page->folder);
}

TEST_F(profile_page_handlers, the_path_answer_stores_the_folder_and_loads_the_content) {
  send(Message(AppMsg::OpenProfile, std::string("a")));
  EXPECT_FALSE(install_context(*app.profile_page).folder) << "an install before the path knows no folder";
  AppTask t = send(Message(AppMsg::ProfilePathLoaded, ProfileReply{ok_reply({{"path", "/data/a"}}), "a"}));
  EXPECT_EQ(app.profile_page->folder, "/data/a");
  EXPECT_EQ(describe(t), (std::vector<std::string>{R"(job load_profile_content {"folder":"/data/a","id":"a"})",
                                                   R"(job list_deleted_content {"folder":"/data/a"})"}));
  const InstallContext c = install_context(*app.profile_page);
  EXPECT_EQ(c.folder, "/data/a");
  EXPECT_EQ(c.profile_id, "a");
  EXPECT_EQ(c.loader, "fabric");
  EXPECT_FALSE(c.target_world);
  EXPECT_EQ(c.items, &app.profile_page->items);
}

TEST_F(profile_page_handlers, messages_that_need_a_page_do_nothing_without_one) {
  const Message messages[] = {
      content_list_message(content_list::ClearSelection{}),
      Message(AppMsg::InstallContent, Json::object()),
      Message(AppMsg::ToggleContent, KeyFlag{"a.jar", true}),
      Message(AppMsg::TrashContentFile, std::string("a.jar")),
      Message(AppMsg::ShowProfileTab, std::uint8_t{1}),
      Message(AppMsg::DeleteWorld, std::string("Hub")),
      Message(AppMsg::SetJavaMode, std::string("auto")),
      Message(AppMsg::MakeShortcut),
      Message(AppMsg::ProfilePathLoaded, ok_reply({{"path", "/x"}})),
  };
  for (const Message& m : messages) EXPECT_TRUE(send(m).is_none());
  EXPECT_FALSE(app.profile_page);
  EXPECT_TRUE(new_toasts().empty());
}

TEST_F(profile_page_handlers, toggling_content_sends_the_mod_switch_or_the_pack_change) {
  open();
  EXPECT_EQ(describe(send(Message(AppMsg::ToggleContent, KeyFlag{"a.jar", false}))),
            (std::vector<std::string>{R"(POST /instances/a/mod-switch {"enabled":false,"file":"a.jar"})"}));
  send(Message(AppMsg::SelectContentFilter, std::uint8_t{2}));
  AppTask t = send(Message(AppMsg::ToggleContent, KeyFlag{"s.zip", true}));
  EXPECT_EQ(describe(t), (std::vector<std::string>{
                             R"(POST /instances/a/packs {"allowIncompatible":false,"enabled":true,"file":"s.zip","type":"shader"})"}));
  EXPECT_EQ(t.request()->reply, AppMsg::PackToggled);
}

TEST_F(profile_page_handlers, mod_switch_replies_tell_whether_the_game_took_the_change) {
  open();
  ContentItem sodium;
  sodium.file = "sodium.jar.disabled";
  sodium.name = "Sodium";
  sodium.type = "mod";
  app.profile_page->items.push_back(sodium);
  struct Case {
    Json reply;
    std::vector<std::string> toasts;
  };
  const Case cases[] = {
      {ok_reply({{"running", false}, {"file", "sodium.jar"}}), {}},
      {ok_reply({{"running", true}, {"live", true}, {"file", "sodium.jar"}}),
       {"Sodium: changed in your game | No restart needed."}},
      {ok_reply({{"running", true}, {"live", true}, {"file", "other.jar"}, {"message", "Reloaded."}}),
       {"The mod: changed in your game | Reloaded."}},
      {ok_reply({{"running", true}, {"live", false}, {"file", "sodium.jar"}, {"message", "Needs a restart."}}),
       {"Sodium: after a restart | Needs a restart."}},
      {failed_reply(409, {{"error", "The game holds the file."}}), {"Couldn't switch the mod | The game holds the file."}},
      {failed_reply(200.0), {"Couldn't switch the mod | Close Minecraft and try again."}},
  };
  for (const Case& c : cases) {
    clear_toasts();
    AppTask t = send(Message(AppMsg::ModToggled, c.reply));
    EXPECT_EQ(new_toasts(), c.toasts) << to_compact(c.reply);
    EXPECT_EQ(describe(t), (std::vector<std::string>{R"(job load_profile_content {"folder":"/data/a","id":"a"})"}));
  }
}

TEST_F(profile_page_handlers, pack_replies_report_failures_and_live_changes) {
  open();
  struct Case {
    Json reply;
    std::vector<std::string> toasts;
  };
  const Case cases[] = {
      {ok_reply({{"live", true}, {"ok", true}, {"item", {{"name", "Faithful"}, {"selected", true}}}}),
       {"Faithful is on in your game | Changed in the game you're playing, no restart needed."}},
      {ok_reply({{"live", true}, {"ok", true}, {"item", {{"selected", false}}}}),
       {"The pack is off in your game | Changed in the game you're playing, no restart needed."}},
      {ok_reply({{"live", false}, {"ok", true}}), {}},
      {ok_reply({{"ok", false}, {"reason", "iris-off"}}),
       {"Couldn't change the pack | Turn Iris on in Mods to use shaders."}},
  };
  for (const Case& c : cases) {
    clear_toasts();
    send(Message(AppMsg::PackToggled, c.reply));
    EXPECT_EQ(new_toasts(), c.toasts) << to_compact(c.reply);
  }
}

TEST_F(profile_page_handlers, binning_a_file_needs_the_folder_and_a_failure_is_told) {
  send(Message(AppMsg::OpenProfile, std::string("a")));
  EXPECT_TRUE(send(Message(AppMsg::TrashContentFile, std::string("a.jar"))).is_none());
  send(Message(AppMsg::ProfilePathLoaded, ProfileReply{ok_reply({{"path", "/data/a"}}), "a"}));
  AppTask t = send(Message(AppMsg::TrashContentFile, std::string("a.jar")));
  EXPECT_EQ(describe(t), (std::vector<std::string>{
                             R"(job move_content_file_to_trash {"file":"a.jar","folder":"/data/a","kind":"mod"})"}));
  EXPECT_EQ(t.job()->reply, AppMsg::ContentFileChanged);

  send(Message(AppMsg::ContentFileChanged, Json{{"ok", true}}));
  EXPECT_TRUE(new_toasts().empty());
  for (const Json& result : {Json::object(), Json{{"ok", false}}, Json()}) {
    clear_toasts();
    send(Message(AppMsg::ContentFileChanged, result));
    EXPECT_EQ(new_toasts(),
              (std::vector<std::string>{"Couldn't change that file | Close Minecraft if it's running and try again."}));
  }
}

TEST_F(profile_page_handlers, kind_and_tab_switches_record_the_view_left) {
  open();
  clock.advance(std::chrono::seconds(1));
  send(Message(AppMsg::SelectContentFilter, std::uint8_t{0}));
  EXPECT_FALSE(app.profile_page->view_changed_at) << "the kind already shown is no switch";

  app.profile_page->content.caches[0] = Json(1);
  send(Message(AppMsg::SelectContentFilter, std::uint8_t{1}));
  EXPECT_EQ(app.profile_page->previous_view, 0);
  EXPECT_EQ(app.profile_page->view_changed_at, clock.monotonic_now());
  EXPECT_EQ(app.profile_page->content.caches[0], Json(1)) << "caches outlive the switch";

  send(Message(AppMsg::ShowProfileTab, std::uint8_t{7}));
  EXPECT_EQ(app.profile_page->previous_view, 1);
  clock.advance(std::chrono::seconds(1));
  send(Message(AppMsg::SelectContentFilter, std::uint8_t{1}));
  EXPECT_EQ(app.profile_page->tab, 0);
  EXPECT_EQ(app.profile_page->previous_view, 8) << "from Files back to the content";
  EXPECT_EQ(app.profile_page->view_changed_at, clock.monotonic_now());

  const auto at = app.profile_page->view_changed_at;
  clock.advance(std::chrono::seconds(1));
  send(Message(AppMsg::SetBrowseMode, std::uint8_t{1}));
  EXPECT_TRUE(app.profile_page->browse);
  EXPECT_NE(app.profile_page->view_changed_at, at);
}

TEST_F(profile_page_handlers, showing_a_tab_loads_what_it_needs) {
  open();
  clock.advance(std::chrono::seconds(1));
  EXPECT_EQ(describe(send(Message(AppMsg::ShowProfileTab, std::uint8_t{1}))),
            (std::vector<std::string>{"GET /instances/a/worlds"}));
  const auto at = app.profile_page->view_changed_at;
  ASSERT_TRUE(at);
  clock.advance(std::chrono::seconds(1));
  EXPECT_EQ(describe(send(Message(AppMsg::ShowProfileTab, std::uint8_t{1}))),
            (std::vector<std::string>{"GET /instances/a/worlds"}))
      << "the tab shown reloads";
  EXPECT_EQ(app.profile_page->view_changed_at, at) << "without a new animation";

  EXPECT_EQ(describe(send(Message(AppMsg::ShowProfileTab, std::uint8_t{3}))),
            (std::vector<std::string>{"GET /instances/a/java"}));
  EXPECT_EQ(follow_ups(send(Message(AppMsg::ShowProfileTab, std::uint8_t{2}))),
            (std::vector<std::string>{"ShowProfileTab"}));
}

TEST_F(profile_page_handlers, tabs_five_to_seven_hand_their_list_message_on) {
  for (std::uint8_t tab = 0; tab < 5; ++tab) EXPECT_FALSE(tab_list_message(tab)) << int(tab);
  EXPECT_EQ(tab_list_message(5)->index(), 2u);  // worlds
  EXPECT_EQ(tab_list_message(6)->index(), 1u);  // screenshots
  EXPECT_EQ(tab_list_message(7)->index(), 3u);  // config files
  EXPECT_FALSE(tab_list_message(8));
}

TEST_F(profile_page_handlers, view_index_is_the_place_in_the_tab_line) {
  const std::uint8_t expected[8] = {0, 3, 6, 6, 7, 4, 5, 8};
  for (std::uint8_t tab = 0; tab < 8; ++tab) EXPECT_EQ(profile_view_index(tab, 0), expected[tab]) << int(tab);
  EXPECT_EQ(profile_view_index(0, 1), 1);
  EXPECT_EQ(profile_view_index(0, 2), 2);
  EXPECT_EQ(profile_view_index(0, 3), 2);
}

TEST_F(profile_page_handlers, the_java_choice) {
  open();
  EXPECT_TRUE(send(Message(AppMsg::SetJavaMode, std::string("custom"))).is_none());
  EXPECT_EQ(app.profile_page->java_mode, "custom");
  EXPECT_EQ(describe(send(Message(AppMsg::SetJavaMode, std::string("auto")))),
            (std::vector<std::string>{R"(POST /instances/a/java {"mode":"auto"})"}));
  for (const auto& [typed, sent] : {std::pair<std::string, std::string>{"  /opt/jdk  ", "/opt/jdk"}, {"", ""}}) {
    send(Message(AppMsg::JavaPathChanged, typed));
    EXPECT_EQ(describe(send(Message(AppMsg::SaveJavaPath))),
              (std::vector<std::string>{R"(POST /instances/a/java {"mode":"custom","path":")" + sent + "\"}"}));
  }

  const Json resolved = ok_reply({{"mode", "custom"}, {"required", 17}, {"path", "/usr/lib/jvm/17"}});
  send(Message(AppMsg::JavaChecked, resolved));
  EXPECT_EQ(app.profile_page->java_mode, "custom");
  EXPECT_EQ(app.profile_page->java_required_version, 17u);
  EXPECT_EQ(app.profile_page->java_folder_input, "/usr/lib/jvm/17") << "an empty field takes the folder";
  send(Message(AppMsg::JavaPathChanged, std::string("/typed")));
  send(Message(AppMsg::JavaChecked, resolved));
  EXPECT_EQ(app.profile_page->java_folder_input, "/typed") << "a reply never overwrites typed text";

  send(Message(AppMsg::JavaChecked, failed_reply(400)));
  EXPECT_EQ(new_toasts(), (std::vector<std::string>{"That Java can't be used | That folder isn't a 64-bit Java of the "
                                                    "release this Minecraft version needs."}));
  EXPECT_EQ(app.profile_page->java_mode, "custom") << "a failure leaves the choice";
}

TEST_F(profile_page_handlers, worlds_are_deleted_after_a_question_and_backed_up) {
  open();
  EXPECT_TRUE(send(Message(AppMsg::DeleteWorld, std::string("?Hub"))).is_none());
  EXPECT_EQ(app.profile_page->world_to_delete, "Hub");
  EXPECT_EQ(describe(send(Message(AppMsg::DeleteWorld, std::string("Hub")))),
            (std::vector<std::string>{"DELETE /instances/a/worlds?world=Hub"}));
  EXPECT_FALSE(app.profile_page->world_to_delete);
  EXPECT_EQ(describe(send(Message(AppMsg::DeleteWorld, std::string("My World")))),
            (std::vector<std::string>{"DELETE /instances/a/worlds?world=My%20World"}));
  for (const char* nothing : {"", "?"}) EXPECT_TRUE(send(Message(AppMsg::DeleteWorld, std::string(nothing))).is_none());

  EXPECT_EQ(describe(send(Message(AppMsg::BackUpWorld, std::string("Hub")))),
            (std::vector<std::string>{R"(POST /instances/a/worlds/backup {"world":"Hub"})"}));
  struct Case {
    Json reply;
    std::string toast;
  };
  const Case cases[] = {
      {ok_reply(Json::object()), "World backed up | 0 MB copied into the profile's backups folder."},
      {ok_reply({{"recycled", true}}), "World deleted | It's in the Recycle Bin if you want it back."},
      {failed_reply(500), "That didn't work | Close Minecraft and try again."},
  };
  for (const Case& c : cases) {
    clear_toasts();
    EXPECT_EQ(describe(send(Message(AppMsg::WorldActionDone, c.reply))),
              (std::vector<std::string>{"GET /instances/a/worlds"}));
    EXPECT_EQ(new_toasts(), (std::vector<std::string>{c.toast}));
  }
}

TEST_F(profile_page_handlers, shortcut_replies) {
  open();
  EXPECT_EQ(describe(send(Message(AppMsg::MakeShortcut))),
            (std::vector<std::string>{"POST /instances/a/shortcut {}"}));
  send(Message(AppMsg::ShortcutMade, ok_reply(Json::object())));
  send(Message(AppMsg::ShortcutMade, failed_reply(500)));
  EXPECT_EQ(new_toasts(), (std::vector<std::string>{"Shortcut made | A shortcut to Profile a is on your desktop.",
                                                    "Couldn't make the shortcut | Try again in a moment."}));
}

TEST_F(profile_page_handlers, packs_loaded_reads_items_packs_and_live_state) {
  open();
  send(Message(AppMsg::PacksLoaded,
               Json{{"items", {{{"type", "mod"}, {"file", "a.jar"}, {"title", "A"}},
                               {{"type", "shader"}, {"file", "s.zip"}, {"title", "S"}, {"enabled", true}}}},
                    {"packs", {{"shaders", {{{"file", "s.zip"}, {"active", false}, {"blocked", "no-iris"}}}}}},
                    {"live", {{"running", true}, {"mods", {{{"file", "a.jar"}, {"now", true}}}}}}}));
  const auto& items = app.profile_page->items;
  ASSERT_EQ(items.size(), 2u);
  EXPECT_EQ(items[0].live_state, ContentItem::LiveState::Applied);
  EXPECT_FALSE(items[1].enabled);
  EXPECT_EQ(items[1].pack_note, "Needs Iris: open Doctor to install it");
}

TEST_F(profile_page_handlers, group_paths_are_stored_cleaned_as_one_text) {
  const std::pair<std::string, std::optional<std::string>> cases[] = {
      {"Modded/Survival", "Modded/Survival"},
      {" Modded / /Survival/ ", "Modded/Survival"},
      {"/", std::nullopt},
      {"", std::nullopt},
  };
  for (const auto& [path, cleaned] : cases) EXPECT_EQ(clean_group_path(path), cleaned) << path;
  send(Message(AppMsg::SetProfileGroup, ProfileGroupChange{std::string(" Modded / Survival"), "a"}));
  EXPECT_EQ(app.settings["ui"]["group.a"], "Modded/Survival");
  send(Message(AppMsg::SetProfileGroup, ProfileGroupChange{std::nullopt, "a"}));
  EXPECT_FALSE(app.settings["ui"].contains("group.a"));
}

}  // namespace
}  // namespace tarvik::app::test
