// The catalogue, the dispatch table, follow-ups, the task record and the constructors
// that views hand to widgets.
#include "app/constructors.h"
#include "app/handlers.h"
#include "handle_spine_support.h"

namespace tarvik::app::test {
namespace {

using handle_spine_dispatch = SpineTest;

TEST_F(handle_spine_dispatch, catalogue_has_323_numbered_messages) {
  const ui::MessageCatalog& catalog = message_catalog(AppMsg{});
  ASSERT_EQ(catalog.names.size(), 323u);
  EXPECT_STREQ(catalog.names[0], "Clips");
  EXPECT_STREQ(catalog.names[20], "Noop");
  EXPECT_STREQ(catalog.names[307], "Ignore");
  EXPECT_STREQ(catalog.names[317], "PlayOrStop");
  EXPECT_STREQ(catalog.names[322], "Idle");
  EXPECT_EQ(Message(AppMsg::LaunchReply).name(), "AppMsg::LaunchReply");
}

TEST_F(handle_spine_dispatch, empty_messages_change_nothing) {
  load();
  app.starting_ids = {"a"};
  app.settings_pending = Json{{"x", 1}};
  const Json settings = app.settings;
  const Json pending = app.settings_pending;
  const auto profiles = app.profiles.size();
  const Message empties[] = {Message(AppMsg::Noop, std::uint64_t{7}), Message(AppMsg::Ignore), Message(AppMsg::Idle),
                             Message(AppMsg::Idle, Json{{"status", 200}})};
  for (const Message& m : empties) EXPECT_TRUE(send(m).is_none()) << m.name();
  EXPECT_EQ(app.settings, settings);
  EXPECT_EQ(app.settings_pending, pending);
  EXPECT_EQ(app.starting_ids, (std::set<std::string>{"a"}));
  EXPECT_EQ(app.profiles.size(), profiles);
  EXPECT_TRUE(calls.empty());
  EXPECT_FALSE(handler_comes_later(AppMsg::Noop));
  EXPECT_TRUE(handler_comes_later(AppMsg::OpenNewsPost));
}

TEST_F(handle_spine_dispatch, messages_with_the_wrong_payload_or_family_are_dropped) {
  load();
  EXPECT_TRUE(send(Message(AppMsg::PlayOrStop, 42)).is_none());
  EXPECT_TRUE(send(Message(AppMsg::SettingsLoaded)).is_none());
  EXPECT_TRUE(app.starting_ids.empty());
  EXPECT_TRUE(app.handle(Message()).is_none());
}

TEST_F(handle_spine_dispatch, follow_up_of_a_follow_up_finishes_before_the_outer_handler_returns) {
  // Settings arrive; the setup resume re-enters with SetLightTheme, which re-enters with
  // SetUiSetting. All of it is done, and every task is returned, when the first returns.
  std::vector<std::string> seen_in_hook;
  app.hooks.setup_resume = [&](App& a) {
    AppTask inner = a.update(Message(AppMsg::SetLightTheme));
    seen_in_hook.push_back(a.settings["ui"].value("theme", "?"));
    return inner;
  };
  AppTask t = send(Message(AppMsg::SettingsLoaded, ok_reply({{"ui", {{"launcher.seenVersion", "0.9.0"}}}})));
  EXPECT_EQ(seen_in_hook, (std::vector<std::string>{"light"}));
  EXPECT_EQ(app.settings["ui"]["theme"], "light");
  EXPECT_EQ(app.settings["ui"]["launcher.seenVersion"], "1.0.0");
  // The seen-version save went first; the theme edit waits for it, and notes are loaded.
  EXPECT_EQ(describe(t), (std::vector<std::string>{
                             R"(PUT /settings {"ui":{"launcher.seenVersion":"1.0.0"}})",
                             R"(job load_change_notes {"since":"0.9.0"})"}));
  EXPECT_EQ(app.settings_pending["ui"]["theme"], "light");
}

TEST_F(handle_spine_dispatch, task_record_flattens_batches_and_drops_empty_tasks) {
  AppTask none = AppTask::batch({AppTask::none(), AppTask::none()});
  EXPECT_TRUE(none.is_none());
  AppTask one = AppTask::batch({AppTask::none(), AppTask::request("GET", "/x", std::nullopt, AppMsg::Idle)});
  EXPECT_EQ(one.kind(), AppTask::Kind::Request);
  AppTask nested = AppTask::batch(
      {AppTask::request("GET", "/1", std::nullopt, AppMsg::Idle),
       AppTask::batch({AppTask::delayed(std::chrono::milliseconds(80), Message(AppMsg::RevealWidget)),
                       AppTask::request("GET", "/2", std::nullopt, AppMsg::Idle)}),
       AppTask::toolkit(ui::Task::none())});
  ASSERT_EQ(nested.leaves().size(), 3u);
  EXPECT_EQ(nested.leaves()[1]->delay(), std::chrono::milliseconds(80));
  EXPECT_EQ(nested.requests()[1]->path, "/2");
  Message plain = reply_message(*nested.requests()[0], Json{{"status", 0}, {"timedOut", true}});
  ASSERT_NE(plain.get<Json>(), nullptr);
  EXPECT_EQ((*plain.get<Json>())["timedOut"], true);
}

TEST_F(handle_spine_dispatch, every_constructor_yields_its_tag) {
  const Message page = Message(AppMsg::Idle);
  const std::pair<Message, AppMsg> cases[] = {
      {make::clips(page), AppMsg::Clips},
      {make::wardrobe(page), AppMsg::Wardrobe},
      {make::social_notice(page), AppMsg::SocialNotice},
      {make::server_join(page), AppMsg::ServerPopup},
      {make::storage(page), AppMsg::Storage},
      {make::logs(page), AppMsg::Logs},
      {make::modpack_add(page), AppMsg::ModpackAdd},
      {make::texture_editor(page), AppMsg::TextureEditor},
      {make::share(page), AppMsg::Share},
      {make::voice(page), AppMsg::Voice},
      {make::profile_settings(page), AppMsg::ProfileSettings},
      {make::hub(page), AppMsg::Hub},
      {make::files_dropped(page), AppMsg::FilesDropped},
      {make::library(page), AppMsg::Library},
      {make::library_boxed()(page), AppMsg::Library},
      {make::update_all(page), AppMsg::UpdateAll},
      {make::notifications(page), AppMsg::Notifications},
      {make::settings_search_changed(""), AppMsg::SettingsSearchChanged},
      {make::apply_theme("Dusk"), AppMsg::WearTheme},
      {make::theme_name_changed("x"), AppMsg::ThemeNameEdited},
      {make::delete_theme("x"), AppMsg::DeleteTheme},
      {make::theme_code_changed("x"), AppMsg::ThemeCodeChanged},
      {make::feedback_text_edited("x"), AppMsg::FeedbackTextEdited},
      {make::feedback_option_toggled(true), AppMsg::FeedbackOptionToggled},
      {make::open_world_of_profile("p", "w"), AppMsg::OpenWorldFromProfilePage},
      {make::library_search_changed("x"), AppMsg::LibrarySearchChanged},
      {make::launcher_update_action("check"), AppMsg::UpdateAction},
      {make::show_profile_tab(2), AppMsg::ShowProfileTab},
      {make::open_profile_folder("/p"), AppMsg::OpenProfileFolder},
      {make::back_up_world("w"), AppMsg::BackUpWorld},
      {make::delete_world("w"), AppMsg::DeleteWorld},
      {make::set_java_mode("auto"), AppMsg::SetJavaMode},
      {make::java_path_changed("/j"), AppMsg::JavaPathChanged},
      {make::start_fix("k"), AppMsg::ApplyDoctorFix},
      {make::setup_pick_version("1.21"), AppMsg::SetupPickVersion},
      {make::setup_pick_graphics("high"), AppMsg::SetupPickGraphics},
      {make::setup_option_toggled(1), AppMsg::SetupOptionToggled},
      {make::import_at(3), AppMsg::Import},
      {make::import_item_toggled(3, true), AppMsg::ImportItemToggled},
      {make::import_item_renamed(3, "n"), AppMsg::ImportItemRenamed},
      {make::import_option_toggled(0), AppMsg::ImportOptionToggled},
      {make::select_content_filter(1), AppMsg::SelectContentFilter},
      {make::select_profile_tab(1), AppMsg::SetBrowseMode},
      {make::toggle_content("k", false), AppMsg::ToggleContent},
      {make::profile_content_request("f"), AppMsg::TrashContentFile},
      {make::offline_name_changed("n"), AppMsg::OfflineNameChanged},
      {make::new_profile_name_changed("n"), AppMsg::NewProfileNameChanged},
      {make::new_profile_version_picked("v"), AppMsg::NewProfileVersionPicked},
      {make::finder_query_changed("q"), AppMsg::FinderQueryChanged},
      {make::set_ui_setting("ui:x", Json(1)), AppMsg::SetUiSetting},
      {make::update_mods("p"), AppMsg::UpdateMods},
      {make::accent_hex_typed("#1"), AppMsg::SetUiSetting},
  };
  for (const auto& [m, tag] : cases) EXPECT_TRUE(m.is(tag)) << m.name();
  // Wrappers carry the page message; values pass through unchanged, empty texts included.
  EXPECT_EQ(*make::library(page).inner(), page);
  EXPECT_EQ(*make::settings_search_changed("").get<std::string>(), "");
  EXPECT_EQ(make::import_item_renamed(9, "  x ").get<IndexText>()->text, "  x ");
  EXPECT_EQ(make::toggle_content("k", true).get<KeyFlag>()->key, "k");
}

TEST_F(handle_spine_dispatch, accent_field_keeps_the_first_seven_characters) {
  const std::pair<std::string, std::string> cases[] = {
      {"#ABCDEF12", "#ABCDEF"},
      {"#ab", "#ab"},
      {"", ""},
      {"#\xC3\xA9\xC3\xA9\xC3\xA9\xC3\xA9\xC3\xA9\xC3\xA9\xC3\xA9", "#\xC3\xA9\xC3\xA9\xC3\xA9\xC3\xA9\xC3\xA9\xC3\xA9"},
  };
  for (const auto& [typed, kept] : cases) {
    const auto message = make::accent_hex_typed(typed);
    const auto* s = message.get<UiSetting>();
    ASSERT_NE(s, nullptr);
    EXPECT_EQ(s->key, "ui:accentHex");
    EXPECT_EQ(s->value, Json(kept)) << typed;
  }
}

}  // namespace
}  // namespace tarvik::app::test
