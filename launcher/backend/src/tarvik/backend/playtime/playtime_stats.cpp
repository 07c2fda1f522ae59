#include "tarvik/backend/playtime/playtime_stats.h"

#include <algorithm>
#include <array>
#include <cstdio>
#include <ctime>
#include <limits>
#include <set>
#include <vector>

#include "tarvik/backend/documents.h"
#include "tarvik/backend/profiles/listing.h"
#include "tarvik/backend/route_handlers.h"
#include "tarvik/clock.h"

namespace tarvik {

namespace {

using Wide = __int128;
constexpr std::int64_t kDay = 86'400'000;
constexpr std::int64_t kHour = 3'600'000;

Wide floor_div(Wide a, Wide b) {
  Wide q = a / b;
  if ((a % b != 0) && ((a < 0) != (b < 0))) --q;
  return q;
}
Wide floor_mod(Wide a, Wide b) { return a - floor_div(a, b) * b; }

std::optional<int> parse_decimal_offset(const std::string& text) {
  std::size_t i = 0;
  bool negative = false;
  if (i < text.size() && (text[i] == '+' || text[i] == '-')) negative = text[i++] == '-';
  if (i == text.size()) return std::nullopt;
  std::int64_t value = 0;
  for (; i < text.size(); ++i) {
    if (text[i] < '0' || text[i] > '9') return std::nullopt;
    value = value * 10 + (text[i] - '0');
    if (value > 2147483648LL) return std::nullopt;
  }
  if (negative) value = -value;
  if (value < std::numeric_limits<std::int32_t>::min() || value > std::numeric_limits<std::int32_t>::max())
    return std::nullopt;
  return static_cast<int>(value);
}

// Year, month and day of a day number counted from 1970-01-01 (proleptic Gregorian).
std::string civil_date(std::int64_t days) {
  days += 719468;
  const std::int64_t era = (days >= 0 ? days : days - 146096) / 146097;
  const std::int64_t doe = days - era * 146097;
  const std::int64_t yoe = (doe - doe / 1460 + doe / 36524 - doe / 146096) / 365;
  std::int64_t y = yoe + era * 400;
  const std::int64_t doy = doe - (365 * yoe + yoe / 4 - yoe / 100);
  const std::int64_t mp = (5 * doy + 2) / 153;
  const std::int64_t d = doy - (153 * mp + 2) / 5 + 1;
  const std::int64_t m = mp < 10 ? mp + 3 : mp - 9;
  if (m <= 2) ++y;
  char buf[32];
  std::snprintf(buf, sizeof buf, "%04lld-%02lld-%02lld", static_cast<long long>(y), static_cast<long long>(m),
                static_cast<long long>(d));
  return buf;
}

struct Session {
  const std::string* profile;
  std::int64_t start;
  std::uint64_t length;
  const std::string* version;
  const std::string* server;
};

std::optional<std::int64_t> signed_integer(const Json& v) {
  if (v.is_number_integer() && !v.is_number_unsigned()) return v.get<std::int64_t>();
  if (v.is_number_unsigned() && v.get<std::uint64_t>() <= std::uint64_t(std::numeric_limits<std::int64_t>::max()))
    return static_cast<std::int64_t>(v.get<std::uint64_t>());
  return std::nullopt;
}

std::optional<Session> usable_session(const Json& entry) {
  if (!entry.is_object()) return std::nullopt;
  auto p = entry.find("p"), s = entry.find("s"), ms = entry.find("ms");
  if (p == entry.end() || !p->is_string() || s == entry.end() || ms == entry.end()) return std::nullopt;
  auto start = signed_integer(*s);
  if (!start) return std::nullopt;
  std::uint64_t length = 0;
  if (ms->is_number_unsigned()) length = ms->get<std::uint64_t>();
  else if (ms->is_number_integer() && ms->get<std::int64_t>() >= 0) length = static_cast<std::uint64_t>(ms->get<std::int64_t>());
  else return std::nullopt;
  Session out{&p->get_ref<const std::string&>(), *start, length, nullptr, nullptr};
  if (auto v = entry.find("v"); v != entry.end() && v->is_string()) out.version = &v->get_ref<const std::string&>();
  if (auto srv = entry.find("srv"); srv != entry.end() && srv->is_string()) out.server = &srv->get_ref<const std::string&>();
  return out;
}

struct Tally {
  std::uint64_t ms = 0;
  std::uint64_t sessions = 0;
};

Json sorted_list(const std::map<std::string, Tally>& tallies, const char* key_name, const ProfileTable* names) {
  std::vector<std::pair<const std::string*, Tally>> rows;
  rows.reserve(tallies.size());
  for (const auto& [key, tally] : tallies) rows.emplace_back(&key, tally);
  std::stable_sort(rows.begin(), rows.end(), [](const auto& a, const auto& b) { return a.second.ms > b.second.ms; });
  Json out = Json::array();
  for (const auto& [key, tally] : rows) {
    Json row = Json::object();
    row[key_name] = *key;
    row["ms"] = tally.ms;
    row["sessions"] = tally.sessions;
    if (names) {
      auto it = names->find(*key);
      row["name"] = it != names->end() && it->second.name ? Json(*it->second.name) : Json(nullptr);
    }
    out.push_back(std::move(row));
  }
  return out;
}

template <std::size_t N>
Json peak_index(const std::array<std::uint64_t, N>& totals) {
  std::optional<std::size_t> best;
  for (std::size_t i = 0; i < N; ++i)
    if (totals[i] > 0 && (!best || totals[i] >= totals[*best])) best = i;
  return best ? Json(*best) : Json(nullptr);
}

}  // namespace

Result<PlaytimeQuery> read_playtime_query(const Json& query, int local_offset) {
  PlaytimeQuery out;
  auto days = query.is_object() && query.contains("days") ? std::optional<Json>(query["days"]) : std::nullopt;
  if (days) {
    static const std::map<std::string, int> kRanges = {{"1", 1},   {"7", 7}, {"30", 30},   {"90", 90},
                                                       {"365", 365}, {"0", 0}, {"all", 0}};
    auto it = days->is_string() ? kRanges.find(days->get<std::string>()) : kRanges.end();
    if (it == kRanges.end()) return fail(400, kInvalidPlaytimeRange);
    out.days = it->second;
  }
  out.tz_minutes = local_offset;
  if (query.is_object() && query.contains("tz")) {
    const Json& tz = query["tz"];
    auto value = tz.is_string() ? parse_decimal_offset(tz.get<std::string>()) : std::nullopt;
    if (!value || *value < -840 || *value > 840) return fail(400, kInvalidTimeZone);
    out.tz_minutes = *value;
  }
  return out;
}

int local_utc_offset_minutes() {
  std::time_t now = std::time(nullptr);
  std::tm local{};
  if (!::localtime_r(&now, &local)) return 0;
  long minutes = local.tm_gmtoff / 60;
  return minutes < -840 || minutes > 840 ? 0 : static_cast<int>(minutes);
}

ProfileTable profile_table_from_listing(const Json& listing) {
  ProfileTable table;
  auto it = listing.is_object() ? listing.find("instances") : listing.end();
  if (!listing.is_object() || it == listing.end() || !it->is_array()) return table;
  for (const Json& entry : *it) {
    auto id = entry.is_object() ? json_text(entry, "id") : std::nullopt;
    if (!id) continue;
    table[*id] = ProfileFacts{json_text(entry, "name"), json_text(entry, "mcVersion")};
  }
  return table;
}

Json compute_playtime_stats(const Json& log, const ProfileTable& profiles, std::int64_t now_ms,
                            const PlaytimeQuery& query) {
  const Wide offset = Wide(query.tz_minutes) * 60'000;
  auto day_of = [&](Wide t) { return static_cast<std::int64_t>(floor_div(t + offset, kDay)); };
  const std::int64_t today = day_of(std::max<std::int64_t>(now_ms, 0));

  std::vector<Session> sessions;
  std::optional<std::int64_t> since;
  if (log.is_array()) {
    sessions.reserve(log.size());
    for (const Json& entry : log) {
      if (entry.is_object())
        if (auto s = entry.find("s"); s != entry.end())
          if (auto start = signed_integer(*s)) since = since ? std::min(*since, *start) : *start;
      if (auto usable = usable_session(entry)) sessions.push_back(*usable);
    }
  }

  std::int64_t span = query.days;
  if (query.days == 0) {
    std::optional<std::int64_t> first;
    for (const Session& s : sessions) first = first ? std::min(*first, day_of(s.start)) : day_of(s.start);
    span = first ? std::clamp<std::int64_t>(today - *first + 1, 7, kMaxAllTimeDays) : 7;
  }
  const std::int64_t first_day = today - span + 1;
  const Wide r0 = Wide(first_day) * kDay - offset;
  const Wide r1 = Wide(today + 1) * kDay - offset;
  const Wide p0 = r0 - Wide(span) * kDay;

  std::vector<std::uint64_t> per_day(static_cast<std::size_t>(span), 0);
  std::array<std::uint64_t, 24> per_hour{};
  std::array<std::uint64_t, 7> per_weekday{};
  std::array<std::uint64_t, 6> lengths{};
  std::map<std::string, Tally> per_profile, per_version, per_server;
  std::set<std::int64_t> played, prev_active;
  std::uint64_t counted = 0, longest = 0, prev_ms = 0, prev_sessions = 0;

  for (const Session& s : sessions) {
    const Wide start = s.start;
    const Wide end = start + Wide(s.length);
    // The range before.
    if (Wide a = std::max(start, p0), b = std::min(end, r0); b > a) {
      prev_ms += static_cast<std::uint64_t>(b - a);
      ++prev_sessions;
      for (std::int64_t d = day_of(a), last = day_of(b - 1); d <= last; ++d) prev_active.insert(d);
    }
    // Every day the whole session touches, for the streaks.
    if (s.length > 0) {
      const std::int64_t last = day_of(end - 1);
      for (std::int64_t d = std::max(day_of(start), last - kMaxPlayedDaysPerSession + 1); d <= last; ++d) played.insert(d);
    }
    const Wide a = std::max(start, r0), b = std::min(end, r1);
    if (b <= a) continue;
    ++counted;
    longest = std::max(longest, s.length);
    const std::uint64_t bounds[] = {900'000, 1'800'000, 3'600'000, 7'200'000, 14'400'000};
    lengths[static_cast<std::size_t>(std::upper_bound(std::begin(bounds), std::end(bounds), s.length) - std::begin(bounds))]++;
    for (Wide t = a; t < b;) {
      const Wide next = std::min(b, t - floor_mod(t + offset, kHour) + kHour);
      const auto piece = static_cast<std::uint64_t>(next - t);
      const std::int64_t day = day_of(t);
      per_day[static_cast<std::size_t>(day - first_day)] += piece;
      per_hour[static_cast<std::size_t>(floor_mod(t + offset, kDay) / kHour)] += piece;
      per_weekday[static_cast<std::size_t>(floor_mod(day + 3, 7))] += piece;
      t = next;
    }
    const auto inside = static_cast<std::uint64_t>(b - a);
    auto add = [inside](std::map<std::string, Tally>& tallies, const std::string& key) {
      Tally& tally = tallies[key];
      tally.ms += inside;
      ++tally.sessions;
    };
    add(per_profile, *s.profile);
    const std::string* version = s.version;
    if (!version)
      if (auto it = profiles.find(*s.profile); it != profiles.end() && it->second.version) version = &*it->second.version;
    if (version && !version->empty()) add(per_version, *version);
    if (s.server) add(per_server, *s.server);
  }

  std::uint64_t total = 0, active = 0;
  Json days = Json::array();
  for (std::size_t j = 0; j < per_day.size(); ++j) {
    total += per_day[j];
    if (per_day[j] > 0) ++active;
    days.push_back(Json{{"date", civil_date(first_day + static_cast<std::int64_t>(j))}, {"ms", per_day[j]}});
  }
  std::uint64_t best_streak = 0, run = 0;
  std::optional<std::int64_t> previous;
  for (std::int64_t d : played) {
    run = previous && d == *previous + 1 ? run + 1 : 1;
    best_streak = std::max(best_streak, run);
    previous = d;
  }
  std::uint64_t streak = 0;
  std::int64_t from = played.count(today) ? today : today - 1;
  while (played.count(from - static_cast<std::int64_t>(streak))) ++streak;

  const bool all_time = query.days == 0;
  Json out = Json::object();
  out["days"] = query.days;
  out["span"] = span;
  out["tzOffset"] = query.tz_minutes;
  out["totalMs"] = total;
  out["sessions"] = counted;
  out["prevMs"] = all_time ? Json(nullptr) : Json(prev_ms);
  out["prevSessions"] = all_time ? Json(nullptr) : Json(prev_sessions);
  out["prevActiveDays"] = all_time ? Json(nullptr) : Json(prev_active.size());
  out["avgMs"] = counted ? total / counted : 0;
  out["longestMs"] = longest;
  out["activeDays"] = active;
  out["streak"] = streak;
  out["bestStreak"] = best_streak;
  out["peakHour"] = peak_index(per_hour);
  out["peakWeekday"] = peak_index(per_weekday);
  out["perDay"] = std::move(days);
  out["perHour"] = per_hour;
  out["perWeekday"] = per_weekday;
  out["lengths"] = lengths;
  out["perProfile"] = sorted_list(per_profile, "id", &profiles);
  out["perVersion"] = sorted_list(per_version, "version", nullptr);
  out["perServer"] = sorted_list(per_server, "server", nullptr);
  out["since"] = since ? Json(*since) : Json(nullptr);
  return out;
}

Result<Json> serve_playtime_stats(BackendState& state, const Json& query) {
  auto checked = read_playtime_query(query, local_utc_offset_minutes());
  if (!checked) return checked.failure();
  Json log = Json::array();
  TARVIK_TRY(read_saved_document(state.home, "playtime.json", [&log](DocumentView& view) -> Status {
    if (auto it = view.doc.find("sessions"); it != view.doc.end()) log = std::move(*it);
    return {};
  }));
  auto listing = list_profiles(state);
  if (!listing) return listing.failure();
  const ProfileTable profiles = profile_table_from_listing(*listing);
  auto since = default_clock().wall_now().time_since_epoch();
  const std::int64_t now = std::max<std::int64_t>(0, std::chrono::duration_cast<std::chrono::milliseconds>(since).count());
  return compute_playtime_stats(log, profiles, now, *checked);
}

void register_playtime_handlers() {
  register_route_handler("serve_playtime_stats", [](RouteCall& c) { return serve_playtime_stats(c.state, c.query); });
}

}  // namespace tarvik
