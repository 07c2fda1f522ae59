#pragma once
// The profile page's message handlers: opening a profile, its tabs, content kinds and the
// Installed/Browse switch, the content list replies, switching and binning content, the
// worlds, the Java runtime choice, the desktop shortcut and the profile's group. Each needs
// an open profile page and does nothing without one, except where said.
#include <cstdint>
#include <optional>
#include <string>

#include "app/app.h"
#include "profile_page/page_messages.h"

namespace tarvik::app {

// The view index of a tab and content kind, which is also its place in the tab line:
// tab 0 gives the kind (any kind above 1 counts as 2), 1 gives 3, 2 and 3 give 6, 4 gives 7,
// 5 gives 4, 6 gives 5, 7 gives 8.
std::uint8_t profile_view_index(std::uint8_t tab, std::uint8_t kind);

// What a content install handler needs to know about the open profile.
struct InstallContext {
  std::optional<std::string> target_world;
  std::optional<std::string> folder;
  std::string profile_id;
  std::string name;
  std::string game_version;
  std::string loader;
  const std::vector<ContentItem>* items = nullptr;
  std::uint8_t content_kind = 0;
};
InstallContext install_context(const ProfilePageState& page);
// Hands a finished content install to the install handler with the page's context.
AppTask forward_install_result(ProfilePageState& page, const Message& result);

// The list message a tab's lists are read with: worlds (5), screenshots (6), the Files
// tab's folder (7); none for the other tabs.
std::optional<ContentRestoreMsg> tab_list_message(std::uint8_t tab);
AppTask load_profile_tab_lists(App& app);
// Hands one list message to its family.
AppTask content_restore_handle(App& app, const ContentRestoreMsg& msg);

// The cleaned group path: parts between slashes trimmed, empty parts dropped, joined by
// "/"; none when nothing is left.
std::optional<std::string> clean_group_path(std::string_view path);

// Payload of `SetProfileGroup`.
struct ProfileGroupChange {
  std::optional<std::string> path;
  std::string profile_id;
};

AppTask handle_open_profile(App& app, const Message& message);
AppTask handle_profile_path_loaded(App& app, const Message& message);
AppTask handle_packs_loaded(App& app, const Message& message);
AppTask handle_select_content_filter(App& app, const Message& message);
AppTask handle_set_browse_mode(App& app, const Message& message);
AppTask handle_install_content(App& app, const Message& message);
AppTask handle_content_restore(App& app, const Message& message);
AppTask handle_toggle_content(App& app, const Message& message);
AppTask handle_trash_content_file(App& app, const Message& message);
AppTask handle_content_file_changed(App& app, const Message& message);
AppTask handle_pack_toggled(App& app, const Message& message);
AppTask handle_mod_toggled(App& app, const Message& message);
AppTask handle_open_profile_page_folder(App& app, const Message& message);
AppTask handle_refresh_profile(App& app, const Message& message);

AppTask handle_open_mods(App& app, const Message& message);
AppTask handle_open_profile_tab(App& app, const Message& message);
AppTask handle_open_selected_profile(App& app, const Message& message);
AppTask handle_show_profile_tab(App& app, const Message& message);
AppTask handle_profile_worlds_loaded(App& app, const Message& message);
AppTask handle_set_profile_group(App& app, const Message& message);

AppTask handle_open_profile_folder(App& app, const Message& message);
AppTask handle_back_up_world(App& app, const Message& message);
AppTask handle_delete_world(App& app, const Message& message);
AppTask handle_world_action_done(App& app, const Message& message);
AppTask handle_java_checked(App& app, const Message& message);
AppTask handle_set_java_mode(App& app, const Message& message);
AppTask handle_java_path_changed(App& app, const Message& message);
AppTask handle_save_java_path(App& app, const Message& message);
AppTask handle_make_shortcut(App& app, const Message& message);
AppTask handle_shortcut_made(App& app, const Message& message);

// ---- Families written elsewhere; each answers nothing until written (page_stubs.cpp).
AppTask installed_list_handle(App& app, const ContentListMsg& msg);
AppTask screenshots_handle(App& app, const ScreenshotsMsg& msg);
AppTask worlds_and_datapacks_handle(App& app, const WorldsMsg& msg);
AppTask config_file_handle(App& app, const ConfigFilesMsg& msg);
AppTask pack_update_flow(App& app, const PackUpdateMsg& msg);
AppTask content_install_handle(ProfilePageState& page, const Message& result, const InstallContext& context);
// The profile settings view's start for a profile, given the machine's memory.
AppTask fetch_profile_settings(App& app, const std::string& profile_id, std::uint64_t memory_mb);

}  // namespace tarvik::app
