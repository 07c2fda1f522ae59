#pragma once
// GET /stats/playtime: totals, streaks, busiest hour and weekday and breakdowns per day, hour,
// weekday, session length, profile, game version and server, over a range of local days,
// computed afresh from the session log and the profile list.
#include <cstdint>
#include <map>
#include <optional>
#include <string>

#include "tarvik/backend/backend_state.h"
#include "tarvik/json_io.h"
#include "tarvik/result.h"

namespace tarvik {

inline constexpr const char* kInvalidPlaytimeRange = "Choose today, 7, 30, 90 or 365 days, or all time.";
inline constexpr const char* kInvalidTimeZone = "Invalid time zone offset.";
inline constexpr std::int64_t kMaxAllTimeDays = 1100;
// How many days one stored session may add to the played days: a log entry of implausible
// length (years) would otherwise make the streak walk as long as it claims.
inline constexpr std::int64_t kMaxPlayedDaysPerSession = 1100;

struct PlaytimeQuery {
  int days = 30;  // 0 for all time
  int tz_minutes = 0;
};

// `days` is checked before `tz`; an absent `tz` takes `local_offset` (the machine's offset).
Result<PlaytimeQuery> read_playtime_query(const Json& query, int local_offset);

// The machine's offset of local time from UTC in whole minutes, 0 when outside +-840.
int local_utc_offset_minutes();

struct ProfileFacts {
  std::optional<std::string> name;
  std::optional<std::string> version;
};
using ProfileTable = std::map<std::string, ProfileFacts, std::less<>>;

// The table from a profile listing's `instances`.
ProfileTable profile_table_from_listing(const Json& listing);

// The statistics of the `sessions` value of the log (anything but an array counts as empty).
Json compute_playtime_stats(const Json& sessions, const ProfileTable& profiles, std::int64_t now_ms,
                            const PlaytimeQuery& query);

Result<Json> serve_playtime_stats(BackendState& state, const Json& query);

// The handler of GET /stats/playtime, under its name in the route table.
void register_playtime_handlers();

}  // namespace tarvik
