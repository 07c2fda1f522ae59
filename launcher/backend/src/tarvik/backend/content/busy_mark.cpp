#include "tarvik/backend/content/busy_mark.h"

#include <utility>

#include "tarvik/clock.h"

namespace tarvik::content {

Result<ProfileBusyMark> ProfileBusyMark::acquire(BackendState& state, const std::string& profile_id) {
  auto entry = std::make_shared<GameEntry>();
  entry->busy_thread = std::this_thread::get_id();
  Clock& clock = default_clock();
  const auto deadline = clock.monotonic_now() + std::chrono::seconds(300);
  for (;;) {
    {
      auto table = state.running_games->lock();
      if (table.poisoned()) return fail(500, kGameStateUnavailable);
      auto it = table->find(profile_id);
      if (it == table->end()) {
        (*table)[profile_id] = entry;
        return ProfileBusyMark(state, profile_id, std::move(entry));
      }
      const auto& other = it->second;
      if (!other || !other->is_busy_mark() || other->busy_thread == std::this_thread::get_id())
        return fail(409, kGameRunning);
    }
    if (clock.monotonic_now() >= deadline) return fail(409, kGameRunning);
    clock.sleep_for(std::chrono::milliseconds(40));
  }
}

void ProfileBusyMark::release() {
  if (!state_ || !entry_) return;
  {
    auto table = state_->running_games->lock();
    if (!table.poisoned()) {
      auto it = table->find(id_);
      if (it != table->end() && it->second == entry_) table->erase(it);
    }
  }
  entry_.reset();
  state_ = nullptr;
}

std::optional<std::thread::id> busy_mark_thread(BackendState& state, const std::string& profile_id) {
  auto table = state.running_games->lock();
  if (table.poisoned()) return std::nullopt;
  auto it = table->find(profile_id);
  if (it == table->end() || !it->second) return std::nullopt;
  return it->second->busy_thread;
}

}  // namespace tarvik::content
