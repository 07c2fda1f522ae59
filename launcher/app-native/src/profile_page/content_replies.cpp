#include "profile_page/content_replies.h"

#include <array>
#include <utility>

#include "i18n/translation.h"
#include "replies/lenient.h"

namespace tarvik::app {

namespace {

constexpr std::array<std::pair<std::string_view, std::string_view>, 7> kPackReasons{{
    {"vulkan", "Iris needs the OpenGL graphics API"},
    {"iris-off", "Iris is turned off in Mods"},
    {"no-iris", "Needs Iris: open Doctor to install it"},
    {"overlays", "Version overlays ignored: Doctor can repair it"},
    {"incompatible", "Made for another Minecraft version"},
    {"broken", "Minecraft can't read this pack"},
    {"needs-repair", "Needs a Doctor repair"},
}};

// The first object of `list` whose "file" is `file`.
const Json* entry_for_file(const Json* list, const std::string& file) {
  if (!list || !list->is_array()) return nullptr;
  for (const Json& e : *list)
    if (e.is_object() && json_text(e, "file") == file) return &e;
  return nullptr;
}

}  // namespace

std::string_view pack_status_reason_text(std::string_view code) {
  for (const auto& [c, text] : kPackReasons)
    if (c == code) return text;
  return {};
}

void read_pack_states(std::vector<ContentItem>& items, const Json& packs) {
  if (!packs.is_object()) return;
  const Json* shaders = json_member(packs, "shaders");
  const Json* resource_packs = json_member(packs, "resourcePacks");
  for (ContentItem& item : items) {
    const bool shader = item.type == "shader";
    if (!shader && item.type != "resourcepack") continue;
    const Json* state = entry_for_file(shader ? shaders : resource_packs, item.file);
    if (!state) continue;
    item.enabled = read_flag(*state, "active");
    if (shader) {
      item.pack_note = pack_status_reason_text(read_text(*state, "blocked"));
    } else {
      const std::string status = read_text(*state, "status");
      item.pack_note = status == "incompatible" && item.enabled
                           ? "Loaded anyway: made for another Minecraft version"
                           : std::string(pack_status_reason_text(status));
    }
  }
}

void read_mod_switch_result(std::vector<ContentItem>& items, const Json& live) {
  const bool running = read_flag(live, "running");
  const Json* mods = json_member(live, "mods");
  if (mods && (!mods->is_array() || mods->empty())) mods = nullptr;
  for (ContentItem& item : items) {
    if (item.type != "mod") continue;
    const Json* entry = entry_for_file(mods, item.file);
    if (running) {
      const bool now = entry && read_flag(*entry, "now");
      item.live_state = now ? ContentItem::LiveState::Applied : ContentItem::LiveState::NotApplied;
    } else {
      item.live_state = ContentItem::LiveState::Unknown;
    }
    item.live_note = entry ? read_text(*entry, "why") : std::string();
  }
}

std::optional<std::string> pack_change_error_text(const Json& reply) {
  const Json* status = json_member(reply, "status");
  const bool ok = status && status->is_number_integer() && *status == 200;
  const Json* data = json_member(reply, "data");
  const bool data_object = data && data->is_object();
  if (ok) {
    if (!data_object) return std::nullopt;
    const Json* okay = json_member(*data, "ok");
    if (!okay || !okay->is_boolean() || okay->get<bool>()) return std::nullopt;
    const std::string reason = read_text(*data, "reason");
    if (reason == "vulkan")
      return translate_to_string("Iris shaders need OpenGL. Switch the graphics API to OpenGL in Settings first.");
    if (reason == "no-iris") return translate_to_string("Shaders need Iris. Open Doctor to install it.");
    if (reason == "iris-off") return translate_to_string("Turn Iris on in Mods to use shaders.");
    if (reason == "needs-repair")
      return translate_to_string("Minecraft can't read this pack yet. Open Doctor to repair it.");
    if (auto detail = json_text(*data, "detail")) return *detail;
    return translate_to_string("Minecraft wouldn't load that pack.");
  }
  if (data_object)
    if (auto error = json_text(*data, "error")) return *error;
  return translate_to_string("That pack couldn't be changed. Close Minecraft if it is running and try again.");
}

}  // namespace tarvik::app
