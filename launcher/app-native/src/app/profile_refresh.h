#pragma once
// Reloading the profile list and the open profile page, and the start state of the
// Update all view.
#include <optional>
#include <string>
#include <vector>

#include "app/app.h"

namespace tarvik::app {

// GET /instances, answered by InstancesLoaded.
AppTask request_instances();
// Lists the open page's content again and reloads its packs; nothing without a page folder.
AppTask refresh_open_profile(const App& app);
// Back to a fresh content view (no search), keeping its caches and advancing its generation.
void reset_content_view(ProfilePageState& page);
UpdateAllState new_update_all_state(std::string profile_id, std::string profile_name,
                                    std::vector<UpdateEntry> entries);
// <data folder>/instances/<id> for an id of 36 hexadecimal digits and dashes.
std::optional<std::string> profile_folder_path(const App& app, const std::string& id);

// The kind word of a content kind number: "mod", "resourcepack", "shader", "datapack".
std::string content_kind_word(std::uint8_t kind);

}  // namespace tarvik::app
