#pragma once
// The per-profile marks that game starts leave in shared tables: the running-games table
// entry, the withheld-events mark of a game started ahead of time, and the pending-launch
// record.
#include <chrono>
#include <cstddef>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <unordered_map>

#include "tarvik/backend/backend_state.h"
#include "tarvik/backend/event_queue.h"
#include "tarvik/backend/launch/held_launch.h"
#include "tarvik/clock.h"
#include "tarvik/json_io.h"
#include "tarvik/locked.h"
#include "tarvik/result.h"

namespace tarvik {

using GameTableMap = GameSlotMap;

// Removes the profile's entry and hands its handle back; nothing when there is none. The
// caller holds the table's lock.
std::optional<std::shared_ptr<GameSlot>> take_game_entry(GameTableMap& table, std::string_view profile_id);

// stop_withholding_events (event_queue.h) lets a profile's events through again.

inline constexpr std::size_t kMaxPendingLaunches = 32;
inline constexpr std::chrono::seconds kPendingLaunchLifetime{1800};

// PendingLaunch and its table: launch/held_launch.h.

// Stores the record under the profile, first dropping records 30 minutes old or older (a
// stamp in the future is kept) and, when 32 other profiles still have one, the oldest of them.
// A broken table lock gives 500 "Game process state is unavailable.".
Status store_pending_launch(PendingLaunchTable& table, std::string profile_id, PendingLaunch launch,
                             Clock& clock = default_clock());

}  // namespace tarvik
