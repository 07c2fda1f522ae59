#pragma once
// The after-close file of a profile (changes that wait until its game closes), the rules by
// which a new change replaces a waiting one, and two small helpers of the live-change and
// file-drop routes.
#include <filesystem>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "tarvik/backend/backend_state.h"
#include "tarvik/json_io.h"
#include "tarvik/result.h"

namespace tarvik::content {

// tarvik/live/after-close.json of the profile; the live folder must not be a link or a file.
Result<std::filesystem::path> live_state_path(const BackendState& state, std::string_view profile_id);
// The waiting changes; an empty list when the file is missing, unreadable or not an array.
std::vector<Json> read_after_close_file(const std::filesystem::path& path);
// False only for a waiting change of the same kind ("install" / "switch") naming the same file.
bool keeps_waiting_install(std::string_view kind, const Json& body, const Json& entry);
bool keeps_waiting_switch(std::string_view kind, const Json& body, const Json& entry);
// The result's "message" text, or the fallback when it has none or an empty one.
Json read_change_message(const Json& result, std::string_view fallback);
// "name (2).ext", "name (3).ext", ... up to 999 whose plain and ".disabled" forms are both free.
std::optional<std::string> find_free_file_name(const std::filesystem::path& folder, std::string_view name);
// GET after-close: {waiting, files}.
Result<Json> read_after_close_changes(const BackendState& state, std::string_view profile_id);

}  // namespace tarvik::content
