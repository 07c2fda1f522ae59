#include "tarvik/backend/launch/after_close.h"

#include <unistd.h>

#include <optional>
#include <string>
#include <vector>

#include "tarvik/backend/content/install.h"
#include "tarvik/backend/content/live_state.h"
#include "tarvik/backend/content/updates.h"
#include "tarvik/backend/profiles/profile_dir.h"

namespace tarvik {

namespace {

Status apply_entry(BackendState& state, std::string_view profile_id, const Json& entry) {
  if (!entry.is_object()) return fail(400, kInvalidHeldChange);
  auto kind = json_text(entry, "kind");
  if (!kind) return fail(400, kInvalidHeldChange);
  auto body_it = entry.find("body");
  const Json body = body_it != entry.end() ? *body_it : Json(nullptr);
  if (*kind == "switch") {
    auto profile = resolve_profile_dir(state.home, profile_id);
    if (!profile) return profile.failure();
    std::string file = body.is_object() ? json_text(body, "file").value_or("") : "";
    bool enabled = false;
    if (body.is_object())
      if (auto e = body.find("enabled"); e != body.end() && e->is_boolean()) enabled = e->get<bool>();
    auto r = content::toggle_mod_file(*profile, file, enabled);
    if (!r) return r.failure();
    return {};
  }
  if (*kind == "mod-updates") {
    auto r = content::apply_mod_updates(state, profile_id, body);
    if (!r) return r.failure();
    return {};
  }
  if (*kind == "install") {
    auto r = content::install_downloaded_content(state, profile_id, body);
    if (!r) return r.failure();
    return {};
  }
  return fail(400, kInvalidHeldChange);
}

}  // namespace

void apply_changes_after_close(BackendState& state, std::string_view profile_id) {
  auto path = content::live_state_path(state, profile_id);
  if (!path) return;
  // Taken and removed under the profile's content lock, the one the live routes queue under,
  // so a change queued at this moment is either in this list or in a new file, never lost.
  std::vector<Json> entries;
  {
    auto lock = content::lock_profile_content(path->parent_path().parent_path().parent_path());
    entries = content::read_after_close_file(*path);
    if (entries.empty()) return;
    ::unlink(path->c_str());
  }

  std::uint64_t applied = 0;
  std::optional<std::string> first_error;
  for (const Json& entry : entries) {
    auto r = apply_entry(state, profile_id, entry);
    if (r.ok()) {
      ++applied;
    } else if (!first_error) {
      first_error = r.error().message;
    }
  }
  if (applied == 0 && !first_error) return;
  publish_backend_event(*state.event_queue, Json{{"type", "after-close"},
                                                 {"instanceId", std::string(profile_id)},
                                                 {"applied", applied},
                                                 {"error", optional_string_to_json(first_error)}});
}

}  // namespace tarvik
