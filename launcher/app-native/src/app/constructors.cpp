#include "app/constructors.h"

#include "tarvik/text.h"

namespace tarvik::app::make {

Message clips(Message page) { return Message::wrap(AppMsg::Clips, std::move(page)); }
Message wardrobe(Message page) { return Message::wrap(AppMsg::Wardrobe, std::move(page)); }
Message social_notice(Message page) { return Message::wrap(AppMsg::SocialNotice, std::move(page)); }
Message server_join(Message page) { return Message::wrap(AppMsg::ServerPopup, std::move(page)); }
Message storage(Message page) { return Message::wrap(AppMsg::Storage, std::move(page)); }
Message logs(Message page) { return Message::wrap(AppMsg::Logs, std::move(page)); }
Message modpack_add(Message page) { return Message::wrap(AppMsg::ModpackAdd, std::move(page)); }
Message texture_editor(Message page) { return Message::wrap(AppMsg::TextureEditor, std::move(page)); }
Message share(Message page) { return Message::wrap(AppMsg::Share, std::move(page)); }
Message voice(Message page) { return Message::wrap(AppMsg::Voice, std::move(page)); }
Message profile_settings(Message page) { return Message::wrap(AppMsg::ProfileSettings, std::move(page)); }
Message hub(Message page) { return Message::wrap(AppMsg::Hub, std::move(page)); }
Message files_dropped(Message page) { return Message::wrap(AppMsg::FilesDropped, std::move(page)); }
Message library(Message page) { return Message::wrap(AppMsg::Library, std::move(page)); }
std::function<Message(Message)> library_boxed() { return Message::into(AppMsg::Library); }
Message update_all(Message page) { return Message::wrap(AppMsg::UpdateAll, std::move(page)); }
Message notifications(Message centre) { return Message::wrap(AppMsg::Notifications, std::move(centre)); }

Message settings_search_changed(std::string text) { return {AppMsg::SettingsSearchChanged, std::move(text)}; }
Message apply_theme(std::string name) { return {AppMsg::WearTheme, std::move(name)}; }
Message theme_name_changed(std::string text) { return {AppMsg::ThemeNameEdited, std::move(text)}; }
Message delete_theme(std::string name) { return {AppMsg::DeleteTheme, std::move(name)}; }
Message theme_code_changed(std::string text) { return {AppMsg::ThemeCodeChanged, std::move(text)}; }
Message feedback_text_edited(std::string text) { return {AppMsg::FeedbackTextEdited, std::move(text)}; }
Message feedback_option_toggled(bool on) { return {AppMsg::FeedbackOptionToggled, on}; }
Message open_world_of_profile(std::string profile_id, std::string world) {
  return {AppMsg::OpenWorldFromProfilePage, TextPair{std::move(profile_id), std::move(world)}};
}
Message library_search_changed(std::string text) { return {AppMsg::LibrarySearchChanged, std::move(text)}; }
Message launcher_update_action(std::string_view word) { return {AppMsg::UpdateAction, std::string(word)}; }
Message show_profile_tab(std::uint8_t tab) { return {AppMsg::ShowProfileTab, tab}; }
Message open_profile_folder(std::string path) { return {AppMsg::OpenProfileFolder, std::move(path)}; }
Message back_up_world(std::string world) { return {AppMsg::BackUpWorld, std::move(world)}; }
Message delete_world(std::string world) { return {AppMsg::DeleteWorld, std::move(world)}; }
Message set_java_mode(std::string mode) { return {AppMsg::SetJavaMode, std::move(mode)}; }
Message java_path_changed(std::string path) { return {AppMsg::JavaPathChanged, std::move(path)}; }
Message start_fix(std::string fix_key) { return {AppMsg::ApplyDoctorFix, std::move(fix_key)}; }
Message setup_pick_version(std::string version) { return {AppMsg::SetupPickVersion, std::move(version)}; }
Message setup_pick_graphics(std::string preset) { return {AppMsg::SetupPickGraphics, std::move(preset)}; }
Message setup_option_toggled(std::uint8_t option) { return {AppMsg::SetupOptionToggled, option}; }
Message import_at(std::uint64_t index) { return {AppMsg::Import, index}; }
Message import_item_toggled(std::uint64_t index, bool on) { return {AppMsg::ImportItemToggled, IndexFlag{index, on}}; }
Message import_item_renamed(std::uint64_t index, std::string name) {
  return {AppMsg::ImportItemRenamed, IndexText{index, std::move(name)}};
}
Message import_option_toggled(std::uint8_t option) { return {AppMsg::ImportOptionToggled, option}; }
Message select_content_filter(std::uint8_t filter) { return {AppMsg::SelectContentFilter, filter}; }
Message select_profile_tab(std::uint8_t tab) { return {AppMsg::SetBrowseMode, tab}; }
Message toggle_content(std::string key, bool on) { return {AppMsg::ToggleContent, KeyFlag{std::move(key), on}}; }
Message profile_content_request(std::string file) { return {AppMsg::TrashContentFile, std::move(file)}; }
Message offline_name_changed(std::string text) { return {AppMsg::OfflineNameChanged, std::move(text)}; }
Message new_profile_name_changed(std::string text) { return {AppMsg::NewProfileNameChanged, std::move(text)}; }
Message new_profile_version_picked(std::string version) {
  return {AppMsg::NewProfileVersionPicked, std::move(version)};
}
Message finder_query_changed(std::string text) { return {AppMsg::FinderQueryChanged, std::move(text)}; }
Message set_ui_setting(std::string key, Json value) {
  return {AppMsg::SetUiSetting, UiSetting{std::move(key), std::move(value)}};
}
Message update_mods(std::string profile_id) { return {AppMsg::UpdateMods, std::move(profile_id)}; }

Message accent_hex_typed(std::string text) {
  std::u32string chars = utf8_decode_lossy(text);
  if (chars.size() > 7) chars.resize(7);
  return set_ui_setting("ui:accentHex", Json(utf8_encode(chars)));
}

}  // namespace tarvik::app::make
