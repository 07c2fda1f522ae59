#include "tarvik/backend/launch/instant_play.h"

#include <algorithm>
#include <mutex>

#include "tarvik/backend/auth/account_routes.h"
#include "tarvik/backend/backend_state.h"
#include "tarvik/backend/launch/game_start.h"
#include "tarvik/backend/launch/launch_routes.h"
#include "tarvik/backend/launch/park.h"
#include "tarvik/backend/profiles/listing.h"
#include "tarvik/backend/profiles/profile_dir.h"
#include "tarvik/backend/settings.h"

namespace tarvik {

namespace fs = std::filesystem;

namespace {

struct Candidate {
  std::string id;
  std::string version;
  fs::path dir;
};

// Whether `later` is at or past `earlier` + `span`; a `later` before `earlier` counts as not yet.
bool at_least(Clock::Instant now, Clock::Instant since, std::chrono::seconds span) {
  return now >= since && now - since >= span;
}

// The profile with the greatest non-negative integer "lastPlayedAt"; the later item wins a tie.
std::optional<Candidate> choose_candidate(BackendState& state) {
  auto listed = list_profiles(state);
  if (!listed || !listed->is_object() || !listed->contains("instances") || !(*listed)["instances"].is_array())
    return std::nullopt;
  const Json* best = nullptr;
  std::uint64_t best_played = 0;
  for (const auto& item : (*listed)["instances"]) {
    if (!item.is_object()) continue;
    auto played = item.find("lastPlayedAt");
    if (played == item.end() || !played->is_number_integer()) continue;
    if (played->is_number_unsigned() || played->get<std::int64_t>() >= 0) {
      const auto value = played->get<std::uint64_t>();
      if (!best || value >= best_played) best = &item, best_played = value;
    }
  }
  if (!best) return std::nullopt;
  auto id = json_text(*best, "id");
  auto version = json_text(*best, "version");
  if (!id || !version) return std::nullopt;
  auto dir = resolve_profile_dir(state.home, *id);
  if (!dir) return std::nullopt;
  return Candidate{*id, *version, *dir};
}

// Busy: some slot holds no parked launch (a game starting or running normally, or a claim).
bool table_busy(GameProcessTable& table) {
  auto map = table.lock();
  if (map.poisoned()) return false;
  for (const auto& [id, slot] : *map) {
    if (!slot) continue;
    auto park = slot->park.lock();
    if (park.poisoned()) continue;
    if (!park->has_value()) return true;
  }
  return false;
}

void record_fingerprint(BackendState& state, const std::string& profile_id) {
  auto dir = resolve_profile_dir(state.home, profile_id);
  if (!dir) return;
  std::string fingerprint = options_fingerprint(*dir);
  auto found = find_game_slot(*state.running_games, profile_id);
  if (!found || !*found) return;
  auto park = (*found)->park.lock();
  if (park.poisoned() || !park->has_value() || (*park)->options_fingerprint) return;
  (*park)->options_fingerprint = std::move(fingerprint);
}

// Starts the candidate's game hidden; false when the attempt ended with an error.
bool park_candidate(BackendState& state, const Candidate& candidate, Clock& clock) {
  auto account = read_active_account_locked(state);
  if (!account) return false;
  const fs::path control_file = state.home / "logs" / ("show-" + candidate.id + ".signal");
  auto snapshot = launch_settings_snapshot(state.home, candidate.id);
  if (!snapshot) return false;
  auto user_name = json_text(account->entry, "username");
  if (!user_name) return false;
  ParkedLaunch park;
  park.control_file = control_file;
  park.settings_snapshot = std::move(snapshot).value();
  park.account_key = account->key;
  park.user_name = *user_name;
  park.started_at = clock.monotonic_now();
  park.offline = account->entry.is_object() && account->entry.value("accountType", Json()) == "OFFLINE";
  std::error_code ec;
  fs::remove(control_file, ec);
  auto started = start_game(state, candidate.id, std::nullopt, std::nullopt, std::nullopt, std::move(park));
  return started.ok();
}

}  // namespace

bool memory_allows_parking(const MemoryFigures& m) {
  if (m.total_mib < kParkMinTotalMib) return false;
  const std::uint64_t spare = m.available_mib > 1536 ? m.available_mib - 1536 : 0;
  return spare >= std::max<std::uint64_t>(m.total_mib * 15 / 100, 2048);
}

void run_instant_play_cycle(BackendState& state, InstantPlayMemory& memory, const InstantPlayEnvironment& env) {
  Clock& clock = *env.clock;
  auto settings = read_config_document(state.home, kSettingsDocument, std::nullopt);
  if (!settings) return;
  const bool on = settings->is_object() && settings->value("instantPlay", Json()) == true;

  // Fingerprint of a game parked 90 s ago; also while instant play is off.
  auto parked = find_parked_game(*state.running_games);
  if (parked && !parked->second.options_fingerprint &&
      at_least(clock.monotonic_now(), parked->second.started_at, kFingerprintAfter))
    record_fingerprint(state, parked->first);

  if (state.parked_exit->exchange(false)) memory.last_parked_exit = clock.monotonic_now();
  const bool busy = table_busy(*state.running_games);
  const auto candidate = choose_candidate(state);
  auto account = read_active_account_locked(state);
  std::optional<std::string> snapshot;
  if (candidate) {
    auto taken = launch_settings_snapshot(state.home, candidate->id);
    if (taken) snapshot = std::move(taken).value();
  }
  const auto figures = env.memory ? env.memory() : std::nullopt;
  const auto now = clock.monotonic_now();

  if (!on) {
    if (parked) (void)stop_any_parked_game(*state.running_games);
    memory.stale_count = 0;
    return;
  }
  if (busy) {
    memory.not_before = now + kParkBackOff;
    return;
  }
  if (memory.not_before && now < *memory.not_before) return;

  if (parked) {
    const ParkedLaunch& park = parked->second;
    const bool young = now < park.started_at || now - park.started_at < kParkedLifetime;
    const bool fresh = young && candidate && candidate->id == parked->first &&
                       check_park_support(candidate->version, candidate->dir) && account &&
                       account->key == park.account_key && snapshot && *snapshot == park.settings_snapshot;
    if (fresh) {
      memory.stale_count = 0;
    } else if (memory.stale_count == 1) {
      (void)stop_any_parked_game(*state.running_games);
      memory.stale_count = 0;
    } else {
      memory.stale_count = 1;
    }
    return;
  }

  memory.stale_count = 0;
  const bool exit_recent =
      memory.last_parked_exit && (now < *memory.last_parked_exit || now - *memory.last_parked_exit < kParkedExitPause);
  if (!candidate || !account || !check_park_support(candidate->version, candidate->dir) || exit_recent || !figures ||
      !memory_allows_parking(*figures))
    return;
  if (!park_candidate(state, *candidate, clock)) memory.not_before = clock.monotonic_now() + kParkBackOff;
}

void instant_play_entry(std::shared_ptr<BackendState> state) {
  InstantPlayMemory memory;
  InstantPlayEnvironment env;
  for (;;) {
    env.clock->sleep_for(kInstantPlayCycle);
    run_instant_play_cycle(*state, memory, env);
  }
}

void start_instant_play(std::shared_ptr<BackendState> state) {
  static std::once_flag once;
  std::call_once(once, [&] {
    (void)start_named_thread("tarvik-instant-play", [state] { instant_play_entry(state); });
  });
}

}  // namespace tarvik
