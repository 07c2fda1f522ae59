#pragma once
// Readers of hub, news and party replies, the bounded list readers, the built-in pets and
// the colour a player types. The element readers of the hub's records are given by the
// caller; an element it refuses is skipped.
#include <algorithm>
#include <array>
#include <cstddef>
#include <cstdint>
#include <optional>
#include <set>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "replies/lenient.h"
#include "tarvik/clock.h"
#include "tarvik/json_io.h"

namespace tarvik::app {

// Every text of a list, duplicates collapsed; anything else gives an empty set.
std::set<std::string> read_string_set(const Json& value);

// `events` of an object, each read with `read_event`.
template <class Reader>
auto read_events_list(const Json& value, Reader&& read_event) {
  return read_entries(json_list(value, "events"), read_event);
}

// The findings of a list, each read with `read_finding`.
template <class Reader>
auto read_fairplay_findings(const Json& value, Reader&& read_finding) {
  return read_entries(&value, read_finding);
}

// `data.message`, else a `data.error` that is a sentence (holds a space), else the fallback.
std::string read_hub_error(const Json& reply, std::string_view fallback);

// `posts` (pinned ones first, reply order kept otherwise) and `polls` of a hub reply.
template <class PostReader, class PollReader, class IsPinned>
auto read_hub_posts(const Json& value, PostReader&& read_post, PollReader&& read_poll, IsPinned&& is_pinned) {
  auto posts = read_entries(json_list(value, "posts"), read_post);
  std::stable_partition(posts.begin(), posts.end(), [&](const auto& post) { return is_pinned(post); });
  auto polls = read_entries(json_list(value, "polls"), read_poll);
  return std::make_pair(std::move(posts), std::move(polls));
}

struct PetInfo {
  std::string_view id;
  std::string_view name;   // English source text
  std::string_view blurb;  // English source text
  std::array<std::uint8_t, 3> colour;
};
// The six built-in pets; the first is the fallback for an unknown stored id.
const std::array<PetInfo, 6>& pet_info_table();
// Exact, case-sensitive.
const PetInfo* pet_by_id(std::string_view id);

struct RgbColour {
  std::uint8_t red = 0, green = 0, blue = 0;
  friend bool operator==(const RgbColour&, const RgbColour&) = default;
};
// "#rrggbb" with white space around and any number of leading "#".
std::optional<RgbColour> parse_hex_colour(std::string_view text);

// Bounded list readers.
inline constexpr std::size_t kGalleryItemLimit = 12;
inline constexpr std::size_t kServerModLimit = 200;
inline constexpr std::size_t kPartyListLimit = 8;

template <class Reader>
auto read_gallery_items(const Json& project, Reader&& read_gallery_item) {
  return read_entries_bounded(json_list(project, "gallery"), kGalleryItemLimit, read_gallery_item);
}
std::vector<std::string> read_server_mods(const Json& server);
template <class Reader>
auto read_party_invites(const Json& party, Reader&& read_friend_request) {
  return read_entries_bounded(json_list(party, "invited"), kPartyListLimit, read_friend_request);
}

// A one-shot timer: the first `next` waits on the clock until the instant (at once when it
// is past) and yields; every later call yields nothing.
class DeadlineTimer {
 public:
  explicit DeadlineTimer(Clock::Instant at) : at_(at) {}
  bool next(Clock& clock);

 private:
  Clock::Instant at_;
  bool done_ = false;
};
DeadlineTimer deadline_timer(Clock::Instant at);

}  // namespace tarvik::app
