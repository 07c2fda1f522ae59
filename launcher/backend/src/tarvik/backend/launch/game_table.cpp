#include "tarvik/backend/launch/game_table.h"

#include <algorithm>
#include <vector>

#include "tarvik/backend/documents.h"
#include "tarvik/backend/launch/native_process.h"
#include "tarvik/platform/window_close.h"

namespace tarvik {

namespace {

Failure<BackendError> state_unavailable() { return fail(500, kGameStateUnavailableText); }

// Ends the game's process group unless the process has already ended (the job's end, exit code 1).
Status end_game_process(const GameProcessRecord& record) {
  if (!record.process) return {};
  auto ended = try_wait_native_process(*record.process);
  if (!ended) return fail(document_unreadable());
  if (!ended->has_value()) end_process_group(*record.process);
  return {};
}

}  // namespace

std::shared_ptr<GameSlot> GameSlot::game(std::optional<ParkedLaunch> park) {
  auto slot = std::make_shared<GameSlot>();
  *slot->park.lock() = std::move(park);
  return slot;
}

std::shared_ptr<GameSlot> GameSlot::claim() {
  auto slot = std::make_shared<GameSlot>();
  slot->owner = std::this_thread::get_id();
  slot->is_claim = true;
  return slot;
}

std::shared_ptr<GameSlot> remove_game_slot(GameSlotMap& map, std::string_view profile_id) {
  auto it = map.find(profile_id);
  if (it == map.end()) return nullptr;
  auto slot = std::move(it->second);
  map.erase(it);
  return slot;
}

Result<std::shared_ptr<GameSlot>> find_game_slot(GameProcessTable& table, std::string_view profile_id) {
  auto map = table.lock();
  if (map.poisoned()) return state_unavailable();
  auto it = map->find(profile_id);
  return it == map->end() ? nullptr : it->second;
}

void ProfileClaim::release() {
  if (!table_ || !slot_) return;
  {
    auto map = table_->lock();
    if (!map.poisoned()) {
      auto it = map->find(id_);
      if (it != map->end() && it->second == slot_) map->erase(it);
    }
  }
  slot_.reset();
  table_.reset();
}

Result<ProfileClaim> claim_profile(const std::shared_ptr<GameProcessTable>& table, std::string_view profile_id,
                                   Clock& clock) {
  auto slot = GameSlot::claim();
  const auto deadline = clock.monotonic_now() + kClaimWait;
  for (;;) {
    {
      auto map = table->lock();
      if (map.poisoned()) return state_unavailable();
      auto it = map->find(profile_id);
      if (it == map->end()) {
        map->emplace(std::string(profile_id), slot);
        return ProfileClaim(table, std::string(profile_id), std::move(slot));
      }
      const auto& held = it->second;
      if (!held || !held->is_claim || held->owner == slot->owner) return fail(409, kGameAlreadyRunning);
    }
    if (clock.monotonic_now() >= deadline) return fail(409, kGameAlreadyRunning);
    clock.sleep_for(kClaimPoll);
  }
}

Status stop_parked_game(GameProcessTable& table, std::string_view profile_id, Clock& clock) {
  auto found = find_game_slot(table, profile_id);
  if (!found) return found.failure();
  auto slot = std::move(found).value();
  if (!slot) return {};
  {
    auto park = slot->park.lock();
    if (park.poisoned() || !park->has_value()) return {};
  }
  slot->stop_requested = true;
  {
    auto process = slot->process.lock();
    if (!process.poisoned() && process->has_value()) (void)end_game_process(**process);
  }
  const auto deadline = clock.monotonic_now() + kParkedStopWait;
  for (;;) {
    if (clock.monotonic_now() >= deadline) return fail(409, kGameAlreadyRunning);
    {
      auto map = table.lock();
      if (map.poisoned()) return state_unavailable();
      auto it = map->find(profile_id);
      if (it == map->end() || it->second != slot) return {};
    }
    clock.sleep_for(kParkedStopPoll);
  }
}

std::optional<std::pair<std::string, ParkedLaunch>> find_parked_game(GameProcessTable& table) {
  auto map = table.lock();
  if (map.poisoned()) return std::nullopt;
  for (const auto& [id, slot] : *map) {
    if (!slot) continue;
    auto park = slot->park.lock();
    if (park.poisoned() || !park->has_value()) continue;
    return std::make_pair(id, **park);
  }
  return std::nullopt;
}

Result<Json> serve_running_games(GameProcessTable& table) {
  std::vector<std::pair<std::string, std::shared_ptr<GameSlot>>> slots;
  {
    auto map = table.lock();
    if (map.poisoned()) return state_unavailable();
    slots.assign(map->begin(), map->end());
  }
  Json parked = Json::array(), processes = Json::array(), running = Json::array(), starting = Json::array();
  for (const auto& [id, slot] : slots) {
    if (!slot || slot->is_claim) continue;
    bool is_parked = false;
    {
      auto park = slot->park.lock();
      if (park.poisoned()) return state_unavailable();
      is_parked = park->has_value();
    }
    const bool started = slot->started;
    if (is_parked) {
      if (started) parked.push_back(id);
    } else if (started) {
      auto process = slot->process.lock();
      if (process.poisoned()) return state_unavailable();
      if (process->has_value()) processes.push_back(Json{{"instance", id}, {"pid", (*process)->pid}});
      running.push_back(id);
    } else {
      starting.push_back(id);
    }
  }
  return Json{{"parked", parked}, {"processes", processes}, {"running", running}, {"starting", starting}};
}

Result<Json> kill_game(GameProcessTable& table, std::string_view profile_id, Clock& clock) {
  auto found = find_game_slot(table, profile_id);
  if (!found) return found.failure();
  auto slot = std::move(found).value();
  if (!slot) return fail(404, kGameNotRunning);
  const std::string id(profile_id);

  if (slot->started) {
    auto process = slot->process.lock();
    if (process.poisoned()) return state_unavailable();
    if (process->has_value() && request_process_windows_close((*process)->pid)) {
      auto deadline = slot->close_deadline.lock();
      if (deadline.poisoned()) return state_unavailable();
      if (!deadline->has_value()) *deadline = clock.monotonic_now() + kPoliteCloseGrace;
      return Json{{"closing", true}, {"stopping", id}};
    }
  }

  slot->stop_requested = true;
  {
    auto process = slot->process.lock();
    if (process.poisoned()) return state_unavailable();
    if (process->has_value()) TARVIK_TRY(end_game_process(**process));
  }
  return Json{{"stopping", id}};
}

Status record_recent_crash(RecentCrashTable& table, std::string profile_id, CrashFacts facts, Clock& clock) {
  auto map = table.lock();
  if (map.poisoned()) return state_unavailable();
  const auto now = clock.monotonic_now();
  std::erase_if(*map, [&](const auto& e) { return now - e.second.recorded_at > kRecentCrashAge - std::chrono::seconds(1); });
  map->erase(profile_id);
  if (map->size() >= kMaxRecentCrashes) {
    map->erase(std::min_element(map->begin(), map->end(), [](const auto& a, const auto& b) {
      return a.second.recorded_at < b.second.recorded_at;
    }));
  }
  (*map)[std::move(profile_id)] =
      RecentCrash{clock.monotonic_now(), clock.unix_millis(), std::make_shared<const CrashFacts>(std::move(facts))};
  return {};
}

Result<std::shared_ptr<const CrashFacts>> recent_crash_facts(RecentCrashTable& table, std::string_view profile_id,
                                                             Clock& clock) {
  auto map = table.lock();
  if (map.poisoned()) return state_unavailable();
  auto it = map->find(profile_id);
  if (it == map->end()) return std::shared_ptr<const CrashFacts>();
  const auto age = std::chrono::duration_cast<std::chrono::seconds>(clock.monotonic_now() - it->second.recorded_at);
  if (age >= kRecentCrashAge) return std::shared_ptr<const CrashFacts>();
  return it->second.facts;
}

}  // namespace tarvik
