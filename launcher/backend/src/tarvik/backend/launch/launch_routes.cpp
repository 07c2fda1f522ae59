#include "tarvik/backend/launch/launch_routes.h"

#include <fcntl.h>
#include <unistd.h>

#include "tarvik/backend/auth/account_routes.h"
#include "tarvik/backend/backend_state.h"
#include "tarvik/backend/launch/game_start.h"
#include "tarvik/backend/launch/park.h"
#include "tarvik/backend/launch/repair_recovery.h"
#include "tarvik/backend/profiles/profile_dir.h"
#include "tarvik/backend/route_handlers.h"
#include "tarvik/unique_fd.h"

namespace tarvik {

namespace fs = std::filesystem;

namespace {

Failure<BackendError> state_unavailable() { return fail(500, kGameStateUnavailableText); }

bool write_show_signal(const fs::path& control_file) {
  UniqueFd fd(::open(control_file.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC | O_NOFOLLOW, 0600));
  if (!fd) return false;
  return ::write(fd.get(), "show", 4) == 4;
}

std::optional<std::string> optional_field(const Json& fields, const char* key) {
  auto it = fields.find(key);
  if (it == fields.end() || !it->is_string()) return std::nullopt;
  return it->get<std::string>();
}

}  // namespace

bool park_options_unchanged(const Result<fs::path>& profile_dir, const ParkedLaunch& park) {
  if (!profile_dir) return false;
  if (!park.options_fingerprint) return true;
  return options_fingerprint(*profile_dir) == *park.options_fingerprint;
}

Status stop_any_parked_game(GameProcessTable& table) {
  auto parked = find_parked_game(table);
  if (!parked) return {};
  return stop_parked_game(table, parked->first);
}

Result<Json> serve_launch(BackendState& state, std::string_view profile_id, std::optional<std::string> join_target,
                          std::optional<std::string> world, std::optional<ActiveAccount> account) {
  auto found = find_game_slot(*state.running_games, profile_id);
  if (!found) return found.failure();
  auto slot = std::move(found).value();

  std::optional<ParkedLaunch> park;
  if (slot && !join_target && !world && slot->started) {
    auto held = slot->park.lock();
    if (held.poisoned()) return state_unavailable();
    park = *held;
  }
  if (park) {
    auto active = account ? active_account_route(state, *account) : read_active_account_locked(state);
    if (!active) return active.failure();
    bool fits = active->key == park->account_key;
    if (fits) {
      auto snapshot = launch_settings_snapshot(state.home, profile_id);
      fits = snapshot && *snapshot == park->settings_snapshot;
    }
    fits = fits && park_options_unchanged(resolve_profile_dir(state.home, profile_id), *park) &&
           write_show_signal(park->control_file);
    if (fits) {
      {
        auto held = slot->park.lock();
        if (held.poisoned()) return state_unavailable();
        held->reset();
      }
      {
        auto shown = slot->shown_at.lock();
        if (shown.poisoned()) return state_unavailable();
        *shown = default_clock().monotonic_now();
      }
      const std::string id(profile_id);
      stop_withholding_events(*state.event_queue, id);
      publish_backend_event(*state.event_queue, Json{{"account", park->user_name},
                                                     {"accountType", park->offline ? "offline" : "microsoft"},
                                                     {"instanceId", id},
                                                     {"instant", true},
                                                     {"type", "started"}});
      return Json{{"instant", true}, {"starting", id}};
    }
  }
  slot.reset();
  TARVIK_TRY(stop_any_parked_game(*state.running_games));
  return start_game(state, profile_id, std::move(join_target), std::move(world), std::move(account), std::nullopt);
}

Result<Json> serve_crash_help(BackendState& state, std::string_view profile_id) {
  return guard_profile_change(state.running_games, profile_id, [&]() -> Result<Json> {
    auto recovered = recover_doctor_repairs(state.home, profile_id);
    if (!recovered) return recovered.failure();
    auto facts = recent_crash_facts(*state.recent_crashes, profile_id);
    if (!facts) return facts.failure();
    if (!*facts) return Json(nullptr);
    // The crash diagnosis belongs to the Doctor, which this build does not have.
    return fail(501, kPreviewFeature);
  });
}

void register_launch_handlers() {
  register_route_handler("serve_running_games", [](RouteCall& c) { return serve_running_games(*c.state.running_games); });
  register_route_handler("kill_game", [](RouteCall& c) { return kill_game(*c.state.running_games, c.id); });
  register_route_handler("serve_crash_help", [](RouteCall& c) { return serve_crash_help(c.state, c.id); });
  // The join route has confirmed its account before it calls; the start reads the active one.
  register_route_handler("serve_launch", [](RouteCall& c) {
    return serve_launch(c.state, c.id, optional_field(c.fields, "server"), optional_field(c.fields, "world"),
                        std::nullopt);
  });
}

}  // namespace tarvik
