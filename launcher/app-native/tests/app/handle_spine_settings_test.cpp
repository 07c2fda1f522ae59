// The settings document as it arrives, edits of the ui map and their one-at-a-time save,
// the profile list and the running games.
#include <cstdio>
#include <filesystem>
#include <fstream>

#include "app/profile_refresh.h"
#include "motion/motion.h"
#include "app/settings_doc.h"
#include "handle_spine_support.h"

namespace tarvik::app::test {
namespace {

using handle_spine_settings = SpineTest;

TEST_F(handle_spine_settings, fresh_app_fills_settings_profiles_and_running_games) {
  reset_motion_for_tests();
  Json settings{{"ui", {{"maximized", "true"}, {"launcher.seenVersion", "1.0.0"}, {"motion", "off"}}}, {"lang", "en"}};
  AppTask first = send(Message(AppMsg::SettingsLoaded, ok_reply(settings)));
  EXPECT_EQ(app.settings, settings);
  EXPECT_EQ(motion_setting(), MotionSetting::Off);
  reset_motion_for_tests();
  EXPECT_EQ(calls, (std::vector<std::string>{"contrast off", "sound launcher_start"}));
  ASSERT_EQ(first.leaves().size(), 1u);
  const ui::WindowOp* op = first.leaves()[0]->toolkit_task().window_op();
  ASSERT_NE(op, nullptr);
  EXPECT_EQ(op->kind, ui::WindowOp::Kind::Maximize);

  calls.clear();
  EXPECT_TRUE(send(Message(AppMsg::SettingsLoaded, ok_reply(settings))).is_none());
  EXPECT_EQ(calls, (std::vector<std::string>{"contrast off"})) << "no start sound and no maximize the second time";

  Json list = Json::array({{{"id", "x"}, {"name", "One"}, {"version", "1.21.1"}, {"loader", "fabric"}}});
  send(Message(AppMsg::InstancesLoaded, ok_reply({{"instances", list}})));
  ASSERT_EQ(app.profiles.size(), 1u);
  EXPECT_EQ(app.profiles[0].id, "x");
  EXPECT_EQ(app.profiles[0].game_version, "1.21.1");
  EXPECT_TRUE(app.profiles_loaded);

  Json running{{"running", {"x", 3}},
               {"starting", {"y"}},
               {"parked", "nope"},
               {"processes", {{{"instanceId", "x"}, {"pid", 41}}, {{"instanceId", "y"}, {"pid", 42}}}}};
  AppTask memory = send(Message(AppMsg::RunningLoaded, ok_reply(running)));
  EXPECT_EQ(app.running_ids, (std::set<std::string>{"x"}));
  EXPECT_EQ(app.starting_ids, (std::set<std::string>{"y"}));
  EXPECT_TRUE(app.parked_ids.empty());
  EXPECT_EQ(describe(memory), (std::vector<std::string>{"job read_game_memory [[\"x\",41]]"}));
}

TEST_F(handle_spine_settings, tour_keeps_the_window_size_and_only_the_text_true_turns_contrast_on) {
  app.tour_active = 1;
  AppTask t = send(Message(AppMsg::SettingsLoaded, ok_reply({{"ui", {{"maximized", "true"}}}})));
  EXPECT_TRUE(t.is_none());
  for (const Json& value : {Json("True"), Json(true), Json("true")}) {
    calls.clear();
    send(Message(AppMsg::SettingsLoaded, ok_reply({{"ui", {{"contrast", value}}}})));
    EXPECT_EQ(calls, (std::vector<std::string>{value == Json("true") ? "contrast on" : "contrast off"}))
        << value.dump();
  }
}

TEST_F(handle_spine_settings, failed_replies_keep_what_was_there) {
  load();
  const Json before = app.settings;
  for (const Json& bad : {failed_reply(500), failed_reply(200.0), failed_reply(nullptr), failed_reply(0)}) {
    EXPECT_TRUE(send(Message(AppMsg::SettingsLoaded, bad)).is_none());
    EXPECT_TRUE(send(Message(AppMsg::RunningLoaded, bad)).is_none());
  }
  EXPECT_EQ(app.settings, before);
  send(Message(AppMsg::InstancesLoaded, failed_reply(500, {{"error", 7}})));
  EXPECT_EQ(app.profiles.size(), 2u) << "the old list stays";
  EXPECT_EQ(app.profiles_error, "Your profiles could not be read.");
  send(Message(AppMsg::InstancesLoaded, failed_reply(503, {{"error", "Disk gone."}})));
  EXPECT_EQ(app.profiles_error, "Disk gone.");
}

TEST_F(handle_spine_settings, accent_hex_is_trimmed_and_sets_the_lower_case_accent) {
  load();
  AppTask t = send(Message(AppMsg::SetUiSetting, UiSetting{"ui:accentHex", Json(" #ABCDEF ")}));
  EXPECT_EQ(app.settings["ui"]["accentHex"], "#ABCDEF");
  EXPECT_EQ(app.settings["ui"]["accent"], "#abcdef");
  ASSERT_EQ(t.requests().size(), 1u);
  EXPECT_EQ(t.requests()[0]->path, "/settings");

  App other;
  other.settings = Json{{"ui", Json::object()}};
  other.update(Message(AppMsg::SetUiSetting, UiSetting{"ui:accentHex", Json("#12345g")}));
  other.update(Message(AppMsg::SetUiSetting, UiSetting{"ui:accentHex", Json(5)}));
  EXPECT_EQ(other.settings["ui"]["accentHex"], "");
  EXPECT_FALSE(other.settings["ui"].contains("accent"));
}

TEST_F(handle_spine_settings, two_quick_ui_edits_send_one_put_with_the_whole_ui_map) {
  load({{"theme", "dark"}, {"size", "m"}});
  AppTask first = send(Message(AppMsg::SetLightTheme));
  AppTask second = send(Message(AppMsg::SetTextSize, std::string("l")));
  ASSERT_EQ(first.requests().size(), 1u);
  const Request& put = *first.requests()[0];
  EXPECT_EQ(put.method, "PUT");
  EXPECT_EQ(put.reply, AppMsg::SettingsSaved);
  EXPECT_EQ((*put.body)["ui"]["theme"], "light");
  EXPECT_EQ((*put.body)["ui"]["size"], "m") << "the whole map, not only the edited key";
  EXPECT_TRUE(second.is_none());
  EXPECT_TRUE(app.settings_saving);
  EXPECT_EQ(app.settings_pending["ui"]["size"], "l");

  // When the first save is answered, the next save carries the map as it now stands.
  app.settings_saving = false;
  app.settings["ui"]["motion"] = "off";
  AppTask next = save_settings(app);
  ASSERT_EQ(next.requests().size(), 1u);
  EXPECT_EQ((*next.requests()[0]->body)["ui"],
            (Json{{"theme", "light"}, {"size", "l"}, {"motion", "off"}, {"launcher.seenVersion", "1.0.0"}}));
  EXPECT_TRUE(app.settings_pending.empty());
}

TEST_F(handle_spine_settings, edits_before_the_document_arrives_are_not_sent) {
  // Sending now would store a ui map of one key over the user's whole map.
  EXPECT_TRUE(send(Message(AppMsg::SetDarkTheme)).is_none());
  EXPECT_TRUE(send(Message(AppMsg::SetSetting, TextSetting{"javaPath", "/j"})).is_none());
  EXPECT_EQ(app.settings_pending["ui"], (Json{{"theme", "dark"}}));
  EXPECT_TRUE(app.settings.is_null());
  send(Message(AppMsg::SettingsLoaded, ok_reply({{"ui", {{"launcher.seenVersion", "1.0.0"}, {"size", "s"}}}})));
  EXPECT_EQ(calls, (std::vector<std::string>{"contrast off", "sound launcher_start"})) << "still the first document";
  AppTask t = send(Message(AppMsg::SetLightTheme));
  ASSERT_EQ(t.requests().size(), 1u);
  EXPECT_EQ((*t.requests()[0]->body)["ui"], (Json{{"launcher.seenVersion", "1.0.0"}, {"size", "s"}, {"theme", "light"}}));
  EXPECT_EQ((*t.requests()[0]->body)["javaPath"], "/j");
}

TEST_F(handle_spine_settings, plain_keys_and_set_setting_reach_the_document) {
  load();
  send(Message(AppMsg::SetSetting, TextSetting{"javaPath", "/opt/java"}));
  EXPECT_EQ(app.settings["javaPath"], "/opt/java");
  send(Message(AppMsg::PreviewAccent, true));
  send(Message(AppMsg::PreviewAccent, false));
  EXPECT_EQ(calls, (std::vector<std::string>{"accent teal", "accent drake"}));
}

TEST_F(handle_spine_settings, background_own_without_the_file_opens_the_picker) {
  const auto file = std::filesystem::temp_directory_path() / "handle_spine_background.png";
  std::ofstream(file) << "x";
  load({{"backgroundFile", file.string()}});
  AppTask kept = send(Message(AppMsg::SetUiSetting, UiSetting{"ui:background", Json("own")}));
  EXPECT_EQ(app.settings["ui"]["background"], "own");
  EXPECT_EQ(kept.requests().size(), 1u);
  std::filesystem::remove(file);
  for (const char* word : {"own", "new"}) {
    app.settings["ui"].erase("background");
    AppTask picker = send(Message(AppMsg::SetUiSetting, UiSetting{"ui:background", Json(word)}));
    EXPECT_EQ(describe(picker), (std::vector<std::string>{"job pick_background_picture null"})) << word;
    EXPECT_FALSE(app.settings["ui"].contains("background"));
  }
}

struct SeenCase {
  const char* stored;
  bool folders_moved;
  bool records;
  std::optional<std::string> notes_since;
};

TEST_F(handle_spine_settings, seen_version_records_and_loads_notes_only_for_an_older_version) {
  const SeenCase cases[] = {
      {"1.0.0", false, false, std::nullopt}, {"0.9.2", false, true, "0.9.2"},
      {"1.2", false, true, std::nullopt},    {"1.0.0-beta", false, true, std::nullopt},
      {"", false, true, std::nullopt},       {"0.9.2", true, true, ""},
      {"", true, true, std::nullopt},
  };
  for (const SeenCase& c : cases) {
    App a;
    a.folders_moved = c.folders_moved;
    Json ui = Json::object();
    if (*c.stored) ui["launcher.seenVersion"] = c.stored;
    AppTask t = a.update(Message(AppMsg::SettingsLoaded, ok_reply({{"ui", ui}})));
    EXPECT_EQ(a.settings["ui"].value("launcher.seenVersion", ""), c.records ? "1.0.0" : c.stored) << c.stored;
    EXPECT_EQ(t.requests().size(), c.records ? 1u : 0u) << c.stored;
    std::optional<std::string> since;
    for (const AppTask* leaf : t.leaves())
      if (leaf->job() && leaf->job()->id == "load_change_notes") since = leaf->job()->inputs["since"];
    EXPECT_EQ(since, c.notes_since) << c.stored << " moved " << c.folders_moved;
    EXPECT_TRUE(check_seen_version(a).is_none()) << "once per run";
  }
  App tour;
  tour.tour_active = 3;
  tour.update(Message(AppMsg::SettingsLoaded, ok_reply({{"ui", {{"launcher.seenVersion", "0.1"}}}})));
  EXPECT_EQ(tour.settings["ui"]["launcher.seenVersion"], "0.1");
  EXPECT_FALSE(tour.seen_version_done);
}

TEST_F(handle_spine_settings, notification_prefs_take_only_the_exact_texts) {
  struct Case {
    Json ui;
    NotificationPrefs want;
  };
  const Case cases[] = {
      {Json::object(), {}},
      {{{"dnd", "On"}}, {}},
      {{{"dnd", "on"}}, {.dnd_on = true}},
      {{{"dnd", "playing"}, {"nGame", "false"}}, {.dnd_playing = true, .game_off = true}},
      {{{"nOnline", false}, {"nRequests", "false"}, {"nMessages", "False"}}, {.requests_off = true}},
  };
  for (const Case& c : cases) EXPECT_EQ(read_notification_prefs({{"ui", c.ui}}, false), c.want) << c.ui.dump();
  EXPECT_TRUE(read_notification_prefs(Json("not a document"), true).game_running);
}

TEST_F(handle_spine_settings, cloud_links_and_clients_picked_go_through_the_ui_map) {
  load();
  AppTask t = set_cloud_links(app, Json{{"p1", "c1"}});
  EXPECT_EQ(app.settings["ui"]["cloudLinks"], "{\"p1\":\"c1\"}");
  EXPECT_EQ(t.requests().size(), 1u);
  EXPECT_TRUE(mark_clients_picked(app).is_none()) << "a save is in flight";
  EXPECT_EQ(app.settings["ui"]["clients.picked"], "1");
  EXPECT_EQ(app.settings_pending["ui"]["clients.picked"], "1");
}

TEST_F(handle_spine_settings, profile_list_keeps_the_selection_in_range_and_follows_reload_requests) {
  load({}, {"a", "b", "c"});
  app.selected_profile = 2;
  auto list_of = [](std::vector<std::string> ids) {
    Json list = Json::array();
    for (auto& id : ids) list.push_back({{"id", id}, {"name", "N" + id}, {"version", "1.21"}, {"loader", "fabric"}});
    return ok_reply({{"instances", list}});
  };
  send(Message(AppMsg::InstancesLoaded, list_of({"a"})));
  EXPECT_EQ(app.selected_profile, 0u);
  send(Message(AppMsg::InstancesLoaded, list_of({})));
  EXPECT_EQ(app.selected_profile, 0u);

  app.select_after_reload = "Nb";
  send(Message(AppMsg::InstancesLoaded, list_of({"a", "b"})));
  EXPECT_EQ(app.selected_profile, 1u);
  EXPECT_EQ(app.selection_changed_at, clock.monotonic_now());
  EXPECT_FALSE(app.select_after_reload);

  app.open_after_reload = "a";
  send(Message(AppMsg::InstancesLoaded, list_of({"a", "b"})));
  EXPECT_EQ(app.selected_profile, 0u);
  EXPECT_FALSE(app.open_after_reload);

  app.setup = SetupWizard{1, 0};
  send(Message(AppMsg::InstancesLoaded, list_of({"a", "b"})));
  EXPECT_EQ(app.setup->step, 0u);
  EXPECT_EQ(app.setup->profiles_at_start, 2u);
}

TEST_F(handle_spine_settings, reload_with_a_changed_version_refreshes_the_open_page_and_keeps_its_caches) {
  load({}, {"a"});
  ProfilePageState page;
  page.profile_id = "a";
  page.game_version = "1.20";
  page.loader = "fabric";
  page.folder = "/data/instances/a";
  page.content.caches = {Json(1), Json(2), Json(3)};
  page.content.generation = 4;
  page.list_search = "sod";
  app.profile_page = page;
  app.open_after_reload = "a";
  AppTask t = send(Message(AppMsg::InstancesLoaded, ok_reply({{"instances", {{{"id", "a"}, {"name", "Renamed"}, {"version", "1.21"}, {"loader", "fabric"}}}}})));
  const ProfilePageState& now = *app.profile_page;
  EXPECT_EQ(now.name, "Renamed");
  EXPECT_EQ(now.game_version, "1.21");
  EXPECT_EQ(now.content.generation, 5u);
  EXPECT_EQ(now.content.caches[0], Json(1));
  EXPECT_EQ(now.content.caches[1], Json(2));
  EXPECT_TRUE(now.content.caches[2].is_null());
  EXPECT_EQ(now.list_search, "");
  EXPECT_EQ(describe(t), (std::vector<std::string>{"job load_profile_content {\"folder\":\"/data/instances/a\",\"id\":\"a\"}"}));
  EXPECT_EQ(app.open_after_reload, "a") << "nothing further happens once the page is refreshed";
}

TEST_F(handle_spine_settings, running_games_without_processes_start_no_job) {
  app.game_memory = {{"x", 10}, {"y", 20}};
  AppTask t = send(Message(AppMsg::RunningLoaded, ok_reply({{"running", {"x"}}})));
  EXPECT_TRUE(t.is_none());
  EXPECT_TRUE(app.processes.empty());
  EXPECT_EQ(app.game_memory, (std::map<std::string, std::uint64_t>{{"x", 10}}));
}

}  // namespace
}  // namespace tarvik::app::test
