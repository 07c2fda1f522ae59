#pragma once
// Constructors that views hand to widgets: each takes the widget's value and gives one
// application message. Texts pass through unchanged; only the accent colour field cuts
// its input.
#include <cstdint>
#include <functional>
#include <string>
#include <string_view>

#include "app/messages.h"

namespace tarvik::app::make {

// Page wrappers: a page's own message carried by the application's message of that page.
Message clips(Message page);
Message wardrobe(Message page);
Message social_notice(Message page);
Message server_join(Message page);
Message storage(Message page);
Message logs(Message page);
Message modpack_add(Message page);
Message texture_editor(Message page);
Message share(Message page);
Message voice(Message page);
Message profile_settings(Message page);
Message hub(Message page);
Message files_dropped(Message page);
Message library(Message page);
// The Library wrapper as a held function, for the dialog layer built anew each frame.
std::function<Message(Message)> library_boxed();
Message update_all(Message page);
Message notifications(Message centre);

// Value constructors.
Message settings_search_changed(std::string text);
Message apply_theme(std::string name);
Message theme_name_changed(std::string text);
Message delete_theme(std::string name);
Message theme_code_changed(std::string text);
Message feedback_text_edited(std::string text);
Message feedback_option_toggled(bool on);
Message open_world_of_profile(std::string profile_id, std::string world);
Message library_search_changed(std::string text);
Message launcher_update_action(std::string_view word);
Message show_profile_tab(std::uint8_t tab);
Message open_profile_folder(std::string path);
Message back_up_world(std::string world);
Message delete_world(std::string world);
Message set_java_mode(std::string mode);
Message java_path_changed(std::string path);
Message start_fix(std::string fix_key);
Message setup_pick_version(std::string version);
Message setup_pick_graphics(std::string preset);
Message setup_option_toggled(std::uint8_t option);
Message import_at(std::uint64_t index);
Message import_item_toggled(std::uint64_t index, bool on);
Message import_item_renamed(std::uint64_t index, std::string name);
Message import_option_toggled(std::uint8_t option);
Message select_content_filter(std::uint8_t filter);
Message select_profile_tab(std::uint8_t tab);
Message toggle_content(std::string key, bool on);
Message profile_content_request(std::string file);
Message offline_name_changed(std::string text);
Message new_profile_name_changed(std::string text);
Message new_profile_version_picked(std::string version);
Message finder_query_changed(std::string text);
Message set_ui_setting(std::string key, Json value);
Message update_mods(std::string profile_id);
// The accent colour field: "ui:accentHex" with the first 7 characters typed.
Message accent_hex_typed(std::string text);

}  // namespace tarvik::app::make
