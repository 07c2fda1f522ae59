#pragma once
// Turns one resource pack or shader pack of a profile on or off: in options.txt and
// config/iris.properties, or in the running game through the live-change channel. A pack
// turned off by renaming comes back under its plain name when it is turned on.
#include <string>
#include <string_view>
#include <vector>

#include "tarvik/backend/backend_state.h"
#include "tarvik/backend/route_handlers.h"
#include "tarvik/json_io.h"
#include "tarvik/result.h"

namespace tarvik::packs {

inline constexpr const char* kPackNotInstalled = "That pack is not installed in this profile.";
inline constexpr const char* kProfileSettingsChanged = "The profile settings changed. Start Minecraft again.";

struct PackSelectionRequest {
  std::string type;  // "resourcepack" or "shader"
  std::string file;  // with or without trailing ".disabled"
  bool enabled = false;
  bool allow_incompatible = false;
  bool live = false;  // send the change to the running game instead of the settings files
};

// 1 to 240 bytes, not starting with "." nor ending with "." or a space, no control characters
// and none of \ / : * ? " < > |.
bool is_valid_pack_file_name(std::string_view file);

// The whole selection under the profiles lock; a document that changed between the read before
// the lock and the read under it gives 409. The reply's data: refused {ok, reason, detail, item},
// written {ok, item, state} or live {ok, live, reason, detail, item, state}.
Result<Json> set_profile_packs_route(BackendState& state, std::string_view profile_id,
                                     const PackSelectionRequest& request);
// The part that runs under the lock; `document` is the profile document read before it.
Result<Json> apply_pack_selection(BackendState& state, std::string_view profile_id,
                                  const PackSelectionRequest& request, const Json& document);

// The JSON array of texts of the first "key:" line of options.txt; empty when there is none.
std::vector<std::string> read_option_list(const std::vector<std::string>& lines, std::string_view key);
// Removes every item equal to either text.
void remove_pack_entries(std::vector<std::string>& items, std::string_view a, std::string_view b);

// The selection named by a route call's fields (type, file, enabled, allowIncompatible).
Result<Json> serve_pack_selection(RouteCall& call, bool live);

// The route handlers read_profile_packs, set_profile_packs_route and serve_set_profile_packs.
// set_profile_packs_route sends the change to the running game unless the call's field "live"
// is false (the update run turns packs on so); serve_set_profile_packs writes the settings files
// of a stopped game while the profile is claimed against a game start.
void register_pack_handlers();

}  // namespace tarvik::packs
