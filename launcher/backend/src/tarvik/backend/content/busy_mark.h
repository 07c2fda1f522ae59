#pragma once
// A profile's busy mark in the running-games table: while a content job (install, switch,
// updates, repair) works on a stopped profile, the table holds a mark under its identifier, so
// a launch or another marking job of that profile waits or is refused.
#include <memory>
#include <string>
#include <thread>

#include "tarvik/backend/backend_state.h"
#include "tarvik/result.h"

namespace tarvik::content {

inline constexpr const char* kGameStateUnavailable = "Game process state is unavailable.";
inline constexpr const char* kGameRunning = "Minecraft is already running or starting for this profile.";

class ProfileBusyMark {
 public:
  // Puts a mark under `profile_id`. A game entry, or a mark of this same thread: 409. Another
  // thread's mark is waited for, looking every 40 ms, for up to 300 s (then 409). A poisoned
  // table lock: 500.
  static Result<ProfileBusyMark> acquire(BackendState& state, const std::string& profile_id);

  ProfileBusyMark(ProfileBusyMark&&) noexcept = default;
  ProfileBusyMark& operator=(ProfileBusyMark&&) = delete;
  ProfileBusyMark(const ProfileBusyMark&) = delete;
  ~ProfileBusyMark() { release(); }
  // Removes the table's entry only when it is still this very mark.
  void release();

 private:
  ProfileBusyMark(BackendState& state, std::string id, std::shared_ptr<GameEntry> entry)
      : state_(&state), id_(std::move(id)), entry_(std::move(entry)) {}
  BackendState* state_ = nullptr;
  std::string id_;
  std::shared_ptr<GameEntry> entry_;
};

// The thread that put the mark standing in the table under `profile_id`, when the entry there
// is a busy mark.
std::optional<std::thread::id> busy_mark_thread(BackendState& state, const std::string& profile_id);

}  // namespace tarvik::content
