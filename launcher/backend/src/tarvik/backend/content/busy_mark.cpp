#include "tarvik/backend/content/busy_mark.h"

#include <map>
#include <mutex>
#include <utility>

#include "tarvik/clock.h"

namespace tarvik::content {

namespace {

// The table holds a mark as an entry that owns the mark's Info but points at no game. Which
// entries are marks, and whose, is kept here beside the table (always locked after it).
struct MarkRegistry {
  std::mutex mu;
  std::map<std::pair<const void*, std::string>, std::weak_ptr<ProfileBusyMark::Info>> marks;
};

MarkRegistry& registry() {
  static MarkRegistry r;
  return r;
}

template <class A, class B>
bool same_owner(const A& a, const B& b) {
  return !a.owner_before(b) && !b.owner_before(a);
}

// The mark's Info when `entry` is a registered mark of that profile.
std::shared_ptr<ProfileBusyMark::Info> mark_of(const void* table, const std::string& id,
                                               const std::shared_ptr<GameEntry>& entry) {
  auto& r = registry();
  std::lock_guard l(r.mu);
  auto it = r.marks.find({table, id});
  if (it == r.marks.end()) return nullptr;
  auto info = it->second.lock();
  if (!info || !same_owner(entry, info)) return nullptr;
  return info;
}

}  // namespace

Result<ProfileBusyMark> ProfileBusyMark::acquire(BackendState& state, const std::string& profile_id) {
  auto info = std::make_shared<Info>(Info{std::this_thread::get_id()});
  Clock& clock = default_clock();
  const auto deadline = clock.monotonic_now() + std::chrono::seconds(300);
  const void* table_key = state.running_games.get();
  for (;;) {
    {
      auto table = state.running_games->lock();
      if (table.poisoned()) return fail(500, kGameStateUnavailable);
      auto it = table->find(profile_id);
      if (it == table->end()) {
        (*table)[profile_id] = std::shared_ptr<GameEntry>(info, nullptr);
        auto& r = registry();
        std::lock_guard l(r.mu);
        r.marks[{table_key, profile_id}] = info;
        return ProfileBusyMark(state, profile_id, std::move(info));
      }
      auto other = mark_of(table_key, profile_id, it->second);
      if (!other || other->thread == std::this_thread::get_id()) return fail(409, kGameRunning);
    }
    if (clock.monotonic_now() >= deadline) return fail(409, kGameRunning);
    clock.sleep_for(std::chrono::milliseconds(40));
  }
}

void ProfileBusyMark::release() {
  if (!state_ || !info_) return;
  const void* table_key = state_->running_games.get();
  {
    auto table = state_->running_games->lock();
    if (!table.poisoned()) {
      auto it = table->find(id_);
      if (it != table->end() && same_owner(it->second, info_)) table->erase(it);
    }
    auto& r = registry();
    std::lock_guard l(r.mu);
    auto it = r.marks.find({table_key, id_});
    if (it != r.marks.end() && same_owner(it->second, info_)) r.marks.erase(it);
  }
  info_.reset();
  state_ = nullptr;
}

std::optional<std::thread::id> busy_mark_thread(BackendState& state, const std::string& profile_id) {
  auto table = state.running_games->lock();
  if (table.poisoned()) return std::nullopt;
  auto it = table->find(profile_id);
  if (it == table->end()) return std::nullopt;
  auto info = mark_of(state.running_games.get(), profile_id, it->second);
  if (!info) return std::nullopt;
  return info->thread;
}

}  // namespace tarvik::content
