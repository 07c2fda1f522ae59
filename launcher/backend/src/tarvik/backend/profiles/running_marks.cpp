#include "tarvik/backend/profiles/running_marks.h"

#include "tarvik/backend/profiles/profile_delete.h"

namespace tarvik {

std::optional<std::shared_ptr<GameSlot>> take_game_entry(GameTableMap& table, std::string_view profile_id) {
  auto it = table.find(profile_id);
  if (it == table.end()) return std::nullopt;
  auto handle = std::move(it->second);
  table.erase(it);
  return handle;
}

Status store_pending_launch(PendingLaunchTable& table, std::string profile_id, PendingLaunch launch, Clock& clock) {
  auto map = table.lock();
  if (map.poisoned()) return fail(500, kGameStateUnavailable);
  const auto now = clock.wall_now();
  for (auto it = map->begin(); it != map->end();) {
    auto age = now - it->second.stamp;
    if (age.count() >= 0 && std::chrono::duration_cast<std::chrono::seconds>(age) > std::chrono::seconds(1799))
      it = map->erase(it);
    else
      ++it;
  }
  if (map->size() >= kMaxPendingLaunches && !map->count(profile_id)) {
    auto oldest = map->begin();
    for (auto it = map->begin(); it != map->end(); ++it)
      if (it->second.stamp < oldest->second.stamp) oldest = it;
    map->erase(oldest);
  }
  (*map)[std::move(profile_id)] = std::move(launch);
  return {};
}

}  // namespace tarvik
