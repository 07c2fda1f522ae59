#include "tarvik/backend/event_queue.h"

namespace tarvik {

BackendEventQueue::BackendEventQueue()
    : log_(std::make_shared<Locked<Log>>()),
      signal_(std::make_shared<Signal>()),
      withheld_(std::make_shared<Locked<std::set<std::string>>>()) {}

Status BackendEventQueue::publish(Json event) {
  if (event.is_object()) {
    auto it = event.find("instanceId");
    if (it != event.end() && it->is_string()) {
      auto set = withheld_->lock();
      if (!set.poisoned() && set->count(it->get_ref<const std::string&>())) return {};
    }
  }
  {
    auto log = log_->lock();
    if (log.poisoned()) return fail(500, kEventStateUnavailable);
    log->last_sequence += 1;
    log->events.push_back(BackendEvent{log->last_sequence, std::move(event)});
    if (log->events.size() > kMaxQueuedEvents) log->events.pop_front();
  }
  {
    std::lock_guard l(signal_->mu);
    signal_->generation += 1;
  }
  signal_->cv.notify_all();
  return {};
}

Result<std::uint64_t> BackendEventQueue::current_cursor() {
  auto log = log_->lock();
  if (log.poisoned()) return fail(500, kEventStateUnavailable);
  return log->last_sequence;
}

Result<std::vector<BackendEvent>> BackendEventQueue::read_after(std::uint64_t cursor) {
  auto log = log_->lock();
  if (log.poisoned()) return fail(500, kEventStateUnavailable);
  if (cursor > log->last_sequence) return fail(409, kEventCursorGone);
  if (!log->events.empty()) {
    std::uint64_t next = cursor == UINT64_MAX ? cursor : cursor + 1;
    if (next < log->events.front().sequence) return fail(409, kEventCursorGone);
  }
  std::vector<BackendEvent> out;
  for (const auto& e : log->events)
    if (e.sequence > cursor) out.push_back(e);
  return out;
}

bool BackendEventQueue::wait_for_publish(std::chrono::milliseconds timeout) {
  std::unique_lock l(signal_->mu);
  auto start = signal_->generation;
  return signal_->cv.wait_for(l, timeout, [&] { return signal_->generation != start; });
}

std::uint64_t BackendEventQueue::wake_ticket() {
  std::lock_guard l(signal_->mu);
  return signal_->generation;
}

bool BackendEventQueue::wait_for_publish_since(std::uint64_t ticket, std::chrono::milliseconds timeout) {
  std::unique_lock l(signal_->mu);
  return signal_->cv.wait_for(l, timeout, [&] { return signal_->generation != ticket; });
}

void BackendEventQueue::withhold_profile(const std::string& profile_id) {
  auto set = withheld_->lock();
  if (!set.poisoned()) set->insert(profile_id);
}

void BackendEventQueue::stop_withholding(const std::string& profile_id) {
  auto set = withheld_->lock();
  if (!set.poisoned()) set->erase(profile_id);
}

void BackendEventQueue::poison_log_for_tests() { log_->mark_poisoned(); }
void BackendEventQueue::poison_withheld_for_tests() { withheld_->mark_poisoned(); }

}  // namespace tarvik
