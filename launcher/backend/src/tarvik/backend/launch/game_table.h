#pragma once
// The running-games table: for every profile, what holds it. A game slot is a game that is
// starting, running or parked (started hidden ahead of time by instant play); a claim is a
// route changing the profile's files. A claim and a game slot exclude each other, so a
// profile's files never change under its game and two changes never run on one profile.
#include <atomic>
#include <chrono>
#include <cstdint>
#include <filesystem>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <thread>

#include "tarvik/clock.h"
#include "tarvik/json_io.h"
#include "tarvik/locked.h"
#include "tarvik/result.h"

namespace tarvik {

class NativeProcess;
struct BackendState;

inline constexpr const char* kGameStateUnavailableText = "Game process state is unavailable.";
inline constexpr const char* kGameAlreadyRunning = "Minecraft is already running or starting for this profile.";
inline constexpr const char* kProfileBeingChanged = "This profile is being changed. Press Play again in a moment.";
inline constexpr const char* kGameNotRunning = "Minecraft is not running for this profile.";

inline constexpr std::chrono::seconds kClaimWait{300};
inline constexpr std::chrono::milliseconds kClaimPoll{40};
inline constexpr std::chrono::seconds kParkedStopWait{5};
inline constexpr std::chrono::milliseconds kParkedStopPoll{50};
inline constexpr std::chrono::seconds kPoliteCloseGrace{20};
inline constexpr std::chrono::seconds kRecentCrashAge{3600};
inline constexpr std::size_t kMaxRecentCrashes = 16;

// What a parked game was started with; Play hands the game over only while all of it still holds.
struct ParkedLaunch {
  std::filesystem::path control_file;  // logs/show-<id>.signal of the data folder
  std::string settings_snapshot;
  std::string account_key;
  std::string user_name;
  std::optional<std::string> options_fingerprint;  // recorded 90 s after the park
  Clock::Instant started_at{};
  bool offline = false;
};

// The game's process as the launch recorded it.
struct GameProcessRecord {
  std::shared_ptr<NativeProcess> process;
  std::uint32_t pid = 0;
};

struct GameSlot {
  Locked<std::optional<ParkedLaunch>> park;
  Locked<std::optional<Clock::Instant>> shown_at;
  Locked<std::optional<GameProcessRecord>> process;
  std::atomic<std::uint64_t> session{0};
  Locked<std::optional<Clock::Instant>> close_deadline;
  std::optional<std::thread::id> owner;  // claims only
  std::atomic<bool> stop_requested{false};
  std::atomic<bool> started{false};
  bool is_claim = false;  // fixed when the slot is made

  // A game slot, parked when `park` is given.
  static std::shared_ptr<GameSlot> game(std::optional<ParkedLaunch> park = std::nullopt);
  // A claim owned by the calling thread.
  static std::shared_ptr<GameSlot> claim();
};

// Profile id to slot; ordered, so "the first parked game" is the same for every caller.
using GameSlotMap = std::map<std::string, std::shared_ptr<GameSlot>, std::less<>>;
using GameProcessTable = Locked<GameSlotMap>;

// Removes the profile's entry (the caller holds the table lock) and hands the slot back.
std::shared_ptr<GameSlot> remove_game_slot(GameSlotMap& map, std::string_view profile_id);
// The profile's slot, looked up under the table lock; a broken lock is 500.
Result<std::shared_ptr<GameSlot>> find_game_slot(GameProcessTable& table, std::string_view profile_id);

// The guard of a claim: letting go of it removes the claim, if the table still holds this very slot.
class ProfileClaim {
 public:
  ProfileClaim(std::shared_ptr<GameProcessTable> table, std::string profile_id, std::shared_ptr<GameSlot> slot)
      : table_(std::move(table)), id_(std::move(profile_id)), slot_(std::move(slot)) {}
  ProfileClaim(ProfileClaim&&) noexcept = default;
  ProfileClaim& operator=(ProfileClaim&&) = delete;
  ProfileClaim(const ProfileClaim&) = delete;
  ~ProfileClaim() { release(); }
  void release();

 private:
  std::shared_ptr<GameProcessTable> table_;
  std::string id_;
  std::shared_ptr<GameSlot> slot_;
};

// Claims the profile for a change of its files. A game slot, or a claim of this same thread:
// 409 at once. Another thread's claim is waited for in 40 ms steps, up to 300 s (then 409).
Result<ProfileClaim> claim_profile(const std::shared_ptr<GameProcessTable>& table, std::string_view profile_id,
                                   Clock& clock = default_clock());

// Ends a parked game of the profile and waits, up to 5 s, for its slot to leave the table (409
// then). A claim, a starting or a running game is left alone.
Status stop_parked_game(GameProcessTable& table, std::string_view profile_id, Clock& clock = default_clock());

// The first profile (in table order) whose slot holds a parked launch, with a copy of it.
std::optional<std::pair<std::string, ParkedLaunch>> find_parked_game(GameProcessTable& table);

// GET /running: {"parked", "processes", "running", "starting"}.
Result<Json> serve_running_games(GameProcessTable& table);

// POST /instances/{id}/kill: a started game with a window is asked to close (20 s to obey);
// otherwise the game's process group is ended.
Result<Json> kill_game(GameProcessTable& table, std::string_view profile_id, Clock& clock = default_clock());

// The guard of every route that changes a profile's files: ends a parked game of the profile,
// claims the profile, runs `change` and lets the claim go on every path.
template <class F>
Result<Json> guard_profile_change(const std::shared_ptr<GameProcessTable>& table, std::string_view profile_id,
                                  F&& change) {
  if (auto stopped = stop_parked_game(*table, profile_id); !stopped) return stopped.failure();
  auto claim = claim_profile(table, profile_id);
  if (!claim) return claim.failure();
  return change();
}

// ----- last crash of each profile --------------------------------------------------------------

struct CrashFacts {
  std::optional<std::string> report;
  std::optional<std::string> output;
  std::uint32_t exit_code = 0;
};
struct RecentCrash {
  Clock::Instant recorded_at{};
  std::int64_t occurred_at = 0;  // milliseconds since 1970
  std::shared_ptr<const CrashFacts> facts;
};
using RecentCrashTable = Locked<std::map<std::string, RecentCrash, std::less<>>>;

// Stores the profile's crash, replacing an earlier one; crashes an hour old go, and of 16 the
// oldest.
Status record_recent_crash(RecentCrashTable& table, std::string profile_id, CrashFacts facts,
                           Clock& clock = default_clock());
// The facts of a crash recorded less than an hour ago; a broken lock is 500.
Result<std::shared_ptr<const CrashFacts>> recent_crash_facts(RecentCrashTable& table, std::string_view profile_id,
                                                             Clock& clock = default_clock());

}  // namespace tarvik
