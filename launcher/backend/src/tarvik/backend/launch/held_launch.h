#pragma once
// The prepared-launch table: what a launch leaves for its profile when it stops before the
// game starts (the Doctor held it back, or the game crashed at once), so that the Doctor's
// routes can show it and the next start of the profile can go on with the player's "Play
// anyway". The next start takes the profile's record out, whether it still fits or not.
#include <chrono>
#include <map>
#include <memory>
#include <optional>
#include <string>

#include "tarvik/clock.h"
#include "tarvik/json_io.h"
#include "tarvik/locked.h"

namespace tarvik {

struct SelectionToken;

struct HeldLaunch {
  Clock::WallTime stamp{};  // when it was stored, for the table's own sweep
  Json profile_document;    // the profile document the launch started from
  Clock::Instant recorded_at{};
  std::optional<Json> diagnosis;  // the Doctor's diagnosis that stopped the launch
  std::string account_key;
  std::shared_ptr<const SelectionToken> account_generation;
  std::optional<std::string> join_target;
  std::optional<Json> exit_details;  // exit code and captured texts of a run that ended at once
  std::optional<std::string> accepted_fingerprint;  // set by "Play anyway"
};

using PendingLaunch = HeldLaunch;
using HeldLaunchMap = std::map<std::string, HeldLaunch, std::less<>>;
using HeldLaunchTable = Locked<HeldLaunchMap>;
using PendingLaunchTable = HeldLaunchTable;

// A held launch without an accepted fingerprint, or one older than this, no longer lets a start go on.
inline constexpr std::chrono::seconds kHeldLaunchLifetime{1800};

// Removes and returns the profile's record (the caller holds the table lock).
std::optional<HeldLaunch> take_held_launch(HeldLaunchMap& map, std::string_view profile_id);

}  // namespace tarvik
