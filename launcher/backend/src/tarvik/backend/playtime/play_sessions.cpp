#include "tarvik/backend/playtime/play_sessions.h"

#include <limits>
#include <thread>

#include "tarvik/backend/documents.h"
#include "tarvik/backend/profiles/instance_file.h"
#include "tarvik/backend/profiles/profile_dir.h"
#include "tarvik/backend/profiles/profile_ids.h"
#include "tarvik/backend/profiles/profiles_lock.h"
#include "tarvik/clock.h"
#include "tarvik/text.h"

namespace tarvik {

namespace fs = std::filesystem;

namespace {

constexpr std::uint64_t kMax64 = std::numeric_limits<std::uint64_t>::max();

std::uint64_t saturating_add(std::uint64_t a, std::uint64_t b) { return a > kMax64 - b ? kMax64 : a + b; }

std::optional<std::uint64_t> stored_count(const Json& doc, const char* key) {
  auto it = doc.find(key);
  if (it == doc.end() || !it->is_number_unsigned()) return std::nullopt;
  return it->get<std::uint64_t>();
}

std::uint64_t wall_millis() {
  auto since = default_clock().wall_now().time_since_epoch();
  auto ms = std::chrono::duration_cast<std::chrono::milliseconds>(since).count();
  return ms < 0 ? 0 : static_cast<std::uint64_t>(ms);
}

void add_session(Json& doc, std::string_view profile_id, std::uint64_t ended_at_ms, std::uint64_t length_ms,
                 std::string_view game_version, std::optional<std::string_view> server) {
  Json sessions = Json::array();
  if (auto it = doc.find("sessions"); it != doc.end() && it->is_array()) sessions = std::move(*it);
  Json entry = Json::object();
  entry["p"] = std::string(profile_id);
  entry["s"] = static_cast<std::int64_t>(ended_at_ms - length_ms);  // two's complement: before 1970 is negative
  entry["ms"] = length_ms;
  if (!game_version.empty() && game_version.size() <= kMaxSessionVersionBytes) entry["v"] = std::string(game_version);
  if (server) {
    std::string normalized = normalize_session_server(*server);
    if (!normalized.empty()) entry["srv"] = std::move(normalized);
  }
  sessions.push_back(std::move(entry));
  if (sessions.size() > kMaxPlaySessions)
    sessions.erase(sessions.begin(), sessions.begin() + static_cast<std::ptrdiff_t>(sessions.size() - kMaxPlaySessions));
  doc["sessions"] = std::move(sessions);
}

}  // namespace

Status record_play_session(BackendState& state, std::string_view profile_id, std::uint64_t length_ms) {
  auto lock = lock_profiles(state);
  if (!lock) return lock.failure();
  auto dir = resolve_profile_dir(state.home, profile_id);
  if (!dir) return dir.failure();
  const fs::path path = *dir / "instance.json";
  auto document = read_small_text_file(path);
  if (!document) return document.failure();
  Json doc = std::move(document).value();
  if (doc.is_null()) doc = Json::object();
  if (!doc.is_object()) return fail(500, kProfileFilesUnsafe);
  auto sessions = stored_count(doc, "sessions");
  doc["sessions"] = sessions ? saturating_add(*sessions, 1) : std::uint64_t{1};
  doc["lastPlayedAt"] = wall_millis();
  auto played = stored_count(doc, "playMillis");
  doc["playMillis"] = played ? saturating_add(*played, length_ms) : length_ms;
  return write_instance_file(path, doc);
}

Status append_playtime_session(const fs::path& home, std::string_view profile_id, std::uint64_t ended_at_ms,
                               std::uint64_t length_ms, std::string_view game_version,
                               std::optional<std::string_view> server) {
  return update_saved_document(home, "playtime.json", [&](DocumentView& view) -> Status {
    add_session(view.doc, profile_id, ended_at_ms, length_ms, game_version, server);
    return {};
  });
}

std::string normalize_session_server(std::string_view text) {
  std::string out = trim_unicode(text);
  for (char& c : out)
    if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
  if (out.size() >= 6 && ends_with(out, ":25565")) out.resize(out.size() - 6);
  std::u32string chars = utf8_decode_lossy(out);
  if (chars.size() > kMaxSessionServerChars) out = utf8_encode(std::u32string_view(chars).substr(0, kMaxSessionServerChars));
  return out;
}

std::shared_future<Status> retry_while_busy(std::function<Status()> write, RetryPause pause) {
  auto promise = std::make_shared<std::promise<Status>>();
  std::shared_future<Status> outcome = promise->get_future().share();
  Status first = write();
  if (first || first.error().status != 503) {
    promise->set_value(std::move(first));
    return outcome;
  }
  if (!pause) pause = [](std::chrono::milliseconds d) { default_clock().sleep_for(d); };
  std::thread([write = std::move(write), pause = std::move(pause), promise, last = std::move(first)]() mutable {
    for (auto wait : kBusyRetryPauses) {
      pause(wait);
      last = write();
      if (last || last.error().status != 503) break;
    }
    promise->set_value(std::move(last));
  }).detach();
  return outcome;
}

GameRunWrites record_game_run(std::shared_ptr<BackendState> state, GameRunRecord run, RetryPause pause) {
  GameRunWrites writes;
  writes.profile = retry_while_busy(
      [state, id = run.profile_id, length = run.length_ms] { return record_play_session(*state, id, length); }, pause);
  writes.log = retry_while_busy(
      [home = state->home, run = std::move(run)] {
        std::optional<std::string_view> server;
        if (run.server) server = *run.server;
        return append_playtime_session(home, run.profile_id, run.ended_at_ms, run.length_ms, run.game_version, server);
      },
      std::move(pause));
  return writes;
}

}  // namespace tarvik
