#pragma once
// Readers of the back end's replies about a profile's installed content: the notes of
// resource packs and shaders, whether a mod change reached the running game, and the
// sentence of a pack change that failed.
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "profile_page/page_state.h"
#include "tarvik/json_io.h"

namespace tarvik::app {

// The English note of a pack status or shader block code; empty for any other code.
// Codes match whole and exactly.
std::string_view pack_status_reason_text(std::string_view code);

// Applies the pack states ("shaders" and "resourcePacks" lists) to the shaders and
// resource packs among `items`: their on state and their note.
void read_pack_states(std::vector<ContentItem>& items, const Json& packs);

// Applies a live mod switch answer ("running", "mods") to the mods among `items`.
void read_mod_switch_result(std::vector<ContentItem>& items, const Json& live);

// The sentence that tells why a pack change failed; none when it did not.
std::optional<std::string> pack_change_error_text(const Json& reply);

}  // namespace tarvik::app
