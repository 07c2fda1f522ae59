// Readers of replies, the open-profile refresh, notices and the small shared functions.
#include "app/notices.h"
#include "app/profile_refresh.h"
#include "app/shared_functions.h"
#include "handle_spine_support.h"

namespace tarvik::app::test {
namespace {

using handle_spine_helpers = SpineTest;

TEST_F(handle_spine_helpers, status_must_be_the_integer_200) {
  const std::pair<Json, bool> cases[] = {
      {Json{{"status", 200}}, true},          {Json{{"status", 200u}}, true},
      {Json{{"status", 200.0}}, false},       {Json{{"status", "200"}}, false},
      {Json{{"status", 0}}, false},           {Json{{"status", -200}}, false},
      {Json{{"data", Json::object()}}, false}, {Json::array({200}), false},
  };
  for (const auto& [reply, ok] : cases) EXPECT_EQ(reply_status_is_200(reply), ok) << reply.dump();
  EXPECT_TRUE(reply_succeeded(Json{{"status", 201}}, true));
  EXPECT_FALSE(reply_succeeded(Json{{"status", 201}}, false));
}

TEST_F(handle_spine_helpers, accounts_reply_reads_entries_with_their_defaults) {
  EXPECT_FALSE(read_accounts_reply(Json{{"status", 200.0}, {"data", {{"accounts", Json::array()}}}}));
  auto empty = read_accounts_reply(Json{{"status", 200}, {"data", Json::object()}});
  ASSERT_TRUE(empty);
  EXPECT_TRUE(empty->loaded);
  EXPECT_TRUE(empty->list.empty());
  auto full = read_accounts_reply(ok_reply(
      {{"accounts", {{{"uuid", "u"}, {"name", "Alex"}, {"type", "offline"}, {"active", true}}, "junk", Json::object()}}}));
  ASSERT_TRUE(full);
  EXPECT_EQ(full->list, (std::vector<AccountEntry>{{"u", "Alex", "offline", true}}));
}

TEST_F(handle_spine_helpers, process_list_keeps_only_texts) {
  EXPECT_EQ(read_process_list(Json::array({"a", 1, nullptr, "b", "a"})), (std::set<std::string>{"a", "b"}));
  EXPECT_TRUE(read_process_list(Json{{"a", 1}}).empty());
  EXPECT_TRUE(read_process_list(Json("a")).empty());
}

TEST_F(handle_spine_helpers, update_all_sorts_by_kind_then_held_then_name) {
  std::vector<UpdateEntry> entries{{"z", "mod", "Zeta", "", false, {}},
                                   {"a", "resourcepack", "alpha", "", false, {}},
                                   {"b", "mod", "Beta", "", true, {}},
                                   {"s", "shader", "aaa", "", false, {}},
                                   {"c", "mod", "charm", "", false, {}}};
  UpdateAllState state = new_update_all_state("p", "Pack", entries);
  std::vector<std::string> names;
  for (const auto& e : state.entries) names.push_back(e.name);
  EXPECT_EQ(names, (std::vector<std::string>{"charm", "Zeta", "Beta", "alpha", "aaa"}));
  EXPECT_EQ(state.selected, "c");
  EXPECT_FALSE(new_update_all_state("p", "Pack", {}).selected);
}

TEST_F(handle_spine_helpers, profile_folder_needs_a_data_folder_and_a_36_character_id) {
  app.folders = Json{{"data", "/home/u/.tarvik"}};
  const std::string good = "0123abcd-0123-4567-89ab-cdef01234567";
  EXPECT_EQ(profile_folder_path(app, good), "/home/u/.tarvik/instances/" + good);
  const std::string bad[] = {"0123abcg-0123-4567-89ab-cdef01234567", good.substr(1), good + "0", "../../../../../../../../etc"};
  for (const auto& id : bad) EXPECT_FALSE(profile_folder_path(app, id)) << id;
  app.folders = Json{{"data", ""}};
  EXPECT_FALSE(profile_folder_path(app, good));
}

TEST_F(handle_spine_helpers, open_profile_refresh_needs_a_page_with_a_folder) {
  EXPECT_TRUE(refresh_open_profile(app).is_none());
  app.profile_page = ProfilePageState{};
  app.profile_page->profile_id = "a b";
  EXPECT_TRUE(refresh_open_profile(app).is_none());
  app.profile_page->folder = "/f";
  app.profile_page->content_kind = 2;
  AppTask t = refresh_open_profile(app);
  EXPECT_EQ(describe(t), (std::vector<std::string>{"job load_profile_content {\"folder\":\"/f\",\"id\":\"a b\"}"}));
  EXPECT_EQ(t.job()->reply, AppMsg::PacksLoaded);
  EXPECT_EQ(describe(request_instances()), (std::vector<std::string>{"GET /instances"}));
}

TEST_F(handle_spine_helpers, import_notice_counts_mods_and_names_the_loader) {
  EXPECT_FALSE(import_result_notice("Pack", "forge", 0));
  struct Case {
    const char* loader;
    std::int64_t n;
    const char* title;
    const char* word;
  };
  const Case cases[] = {{"neoforge", 1, "Pack came over without 1 mod", "NeoForge"},
                        {"quilt", 3, "Pack came over without 3 mods", "Quilt"},
                        {"", 2, "Pack came over without 2 mods", ""}};
  for (const Case& c : cases) {
    auto notice = import_result_notice("Pack", c.loader, c.n);
    ASSERT_TRUE(notice);
    EXPECT_EQ(notice->title, c.title);
    EXPECT_EQ(notice->body, std::string(c.word) +
                                " mods don't run on Fabric, so they stayed in the other launcher. Its worlds, packs, "
                                "shaders, options and servers came over. Look for Fabric versions in Mods.");
  }
}

TEST_F(handle_spine_helpers, doctor_repair_marks_the_panel_busy_and_sends_every_fix) {
  EXPECT_TRUE(start_doctor_repair(app, {}, false).is_none());
  app.doctor = DoctorPanel{"p/1", "d9", "", false};
  AppTask t = start_doctor_repair(app, {}, false);
  EXPECT_EQ(describe(t),
            (std::vector<std::string>{R"(POST /instances/p%2F1/doctor/apply {"all":false,"diagnosisId":"d9","fixIds":[]})"}));
  EXPECT_EQ(t.requests()[0]->reply, AppMsg::RepairDone);
  EXPECT_TRUE(app.doctor->busy);
  EXPECT_EQ(app.doctor->repair_label, "Applying the repair, keeping a restore backup…");
  start_doctor_repair(app, {"b", "a"}, true);
  EXPECT_EQ(app.doctor->repair_label, "Fixing everything that can be fixed by itself, keeping a restore backup…");
}

TEST_F(handle_spine_helpers, mod_name_ignores_disabled_endings_on_both_sides) {
  const std::vector<ContentItem> items{{"sodium.jar.disabled", "Sodium"}, {"lithium.jar", "Lithium"}};
  EXPECT_EQ(mod_name_for_file(Json{{"file", "sodium.jar"}}, items), "Sodium");
  EXPECT_EQ(mod_name_for_file(Json{{"file", "lithium.jar.disabled.disabled"}}, items), "Lithium");
  EXPECT_FALSE(mod_name_for_file(Json{{"file", "iris.jar"}}, items));
  EXPECT_FALSE(mod_name_for_file(Json{{"file", 3}}, items));
  EXPECT_EQ(the_mod_text(), "The mod");
  EXPECT_EQ(joining_event_text("Spleef"), "Joining Spleef");
}

TEST_F(handle_spine_helpers, small_shared_functions) {
  const std::pair<const char*, std::optional<std::pair<std::uint32_t, std::uint32_t>>> sizes[] = {
      {"1280x720", std::pair{1280u, 720u}}, {"1280x", std::nullopt}, {"x720", std::nullopt},
      {"12a0x720", std::nullopt},           {"1280", std::nullopt},  {"1x2x3", std::nullopt},
      {"99999999999x1", std::nullopt}};
  for (const auto& [text, want] : sizes) EXPECT_EQ(parse_size_text(text), want) << text;

  EXPECT_FALSE(avatar_account({"u", "n", "Microsoft", true}).microsoft);
  EXPECT_TRUE(avatar_account({"u", "n", "microsoft", true}).microsoft);
  EXPECT_EQ(crash_dialog_target({}).name, "Minecraft");
  EXPECT_EQ(crash_dialog_target({ProfileEntry{"i", "Survival", "", "", {}}}).id, "i");
  EXPECT_EQ(find_profile_index({ProfileEntry{"i", "", "", "", {}}, ProfileEntry{"j", "", "", "", {}}}, "j"), 1u);
  EXPECT_EQ(sibling_path("/opt/tarvik/tarvik", "shared"), "/opt/tarvik/shared");
  EXPECT_FALSE(sibling_path("tarvik", "shared"));
  EXPECT_TRUE(clone_recipe(Json::object()).is_null());
  EXPECT_EQ(clone_recipe(Json{{"recipe", {{"mods", 3}}}}), (Json{{"mods", 3}}));
  EXPECT_TRUE(finder_entry_message({"Settings", "Page", Message(AppMsg::Back)}).is(AppMsg::Back));
  const auto a = new_fade_picture({}, clock.monotonic_now());
  clock.advance(std::chrono::milliseconds(5));
  const auto b = new_fade_picture({}, clock.monotonic_now());
  EXPECT_NE(a.id, b.id);
  EXPECT_LT(a.taken, b.taken);
}

TEST_F(handle_spine_helpers, profile_folder_for_id_refuses_ids_that_are_not_plain_names) {
  EXPECT_EQ(profile_folder_for_id("/d", "My-Pack-2"), "/d/instances/My-Pack-2");
  const std::string refused[] = {"", std::string(65, 'a'), "..", "a/b", "a_b", "a b", "caf\xC3\xA9"};
  for (const auto& id : refused) EXPECT_FALSE(profile_folder_for_id("/d", id)) << id;
  EXPECT_TRUE(profile_folder_for_id("/d", std::string(64, 'a')));
}

TEST_F(handle_spine_helpers, toasts_follow_the_notification_settings) {
  NotificationState c;
  c.prefs.dnd_on = true;
  add_toast(c, ToastKind::Success, NotificationTopic::Other, 17, {}, "Saved", "", std::nullopt, false, 4);
  add_toast(c, ToastKind::Info, NotificationTopic::Online, 1, {}, "Alex is online", "", std::nullopt, false, 6);
  add_toast(c, ToastKind::Warning, NotificationTopic::Other, 43, {}, "Low disk", "", std::nullopt, false, 8);
  add_toast(c, ToastKind::Error, NotificationTopic::Other, 20, {}, "Failed", "", std::nullopt, true, 10);
  ASSERT_EQ(c.toasts.size(), 1u) << "while do not disturb is on only the error pops up";
  EXPECT_EQ(c.toasts[0].title, "Failed");
  ASSERT_EQ(c.notes.size(), 2u);
  EXPECT_EQ(c.notes[0].title, "Failed");
  EXPECT_EQ(c.notes[1].title, "Low disk");
  EXPECT_FALSE(c.notes[1].read);

  push_toast(ToastKind::Warning, "one", "");
  push_toast(ToastKind::Error, "two", "");
  send(Message(AppMsg::Idle));
  ASSERT_GE(app.toasts.toasts.size(), 2u);
  EXPECT_EQ(app.toasts.toasts[app.toasts.toasts.size() - 2].title, "one");
  EXPECT_EQ(app.toasts.toasts.back().title, "two");
  EXPECT_EQ(app.toasts.toasts.back().lifetime_s, 10u);
}

}  // namespace
}  // namespace tarvik::app::test
