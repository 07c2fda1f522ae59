#pragma once
// The window's copy of the launcher settings document, edits of its `ui` map, and the
// one-at-a-time PUT /settings that sends them.
#include <optional>
#include <string>
#include <string_view>

#include "app/app.h"
#include "theme/appearance.h"  // parse_hex_color

namespace tarvik::app {

// A copy of the document's `ui` object; empty when there is none.
Json ui_object(const Json& settings);
// A text member of the `ui` object, when it is a text.
std::optional<std::string> ui_text(const Json& settings, std::string_view key);

// Starts a save when one is due: nothing while one is in flight, nothing is pending, or
// the document has not been read yet.
AppTask save_settings(App& app);
// Sets (or with no value removes) one `ui` key, marks the `ui` map pending and saves.
AppTask set_ui_value(App& app, std::string_view key, std::optional<Json> value);
// Stores one setting ("ui:" keys in the `ui` map, other keys at the top level) and saves.
AppTask settings_handle(App& app, std::string_view key, Json value);

NotificationPrefs read_notification_prefs(const Json& settings, bool game_running);
AppTask mark_clients_picked(App& app);
AppTask check_seen_version(App& app);
AppTask set_cloud_links(App& app, const Json& links);

// Orders two version texts by their first three numbers ("-" and "." separate, a part
// that is no number counts as 0, a shorter list that starts the other is smaller).
int compare_launcher_versions(std::string_view a, std::string_view b);

}  // namespace tarvik::app
