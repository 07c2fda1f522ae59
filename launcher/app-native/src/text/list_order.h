#pragma once
// The orderings lists are sorted by (recently used first, names without regard to case,
// entries that are on first), the tasks that move the keyboard focus or scroll a view,
// and the small list steps of the message handler that carry their own rule. Each
// ordering answers whether a comes before b; with a stable sort equal entries keep their
// order.
#include <chrono>
#include <cstdint>
#include <string>
#include <string_view>
#include <unordered_map>

#include "tarvik/clock.h"
#include "tarvik/json_io.h"
#include "tarvik/ui/task.h"
#include "tarvik/ui/widgets/text.h"

namespace tarvik::app {

// Key (a friend's or an entry's id) to the instant of its last use.
using RecentUse = std::unordered_map<std::string, Clock::Instant>;

// Time since the key's last use: 0 for an instant after `now`, the largest value for a
// key never used.
std::chrono::nanoseconds elapsed_since_use(const RecentUse& recent, std::string_view key, Clock::Instant now);

// Smaller elapsed time first; with no recent-use data nothing comes before anything.
bool is_recent_first(const RecentUse& recent, Clock::Instant now, std::string_view a, std::string_view b);
// As above; on equal time (or no data) a friend in a game comes before one who is not.
bool is_recent_then_ranked(const RecentUse& recent, Clock::Instant now, std::string_view a, bool a_in_game,
                           std::string_view b, bool b_in_game);

// The name lower-cased by Unicode rules with every "/" made 0x01, so a "/" sorts before
// every printable character.
std::string name_sort_key(std::string_view name);
// Lower-cased names byte by byte, a prefix first.
bool is_name_before(std::string_view a, std::string_view b);
// Entries whose flag is set first, then by name.
bool is_flag_then_name_before(bool a_flag, std::string_view a, bool b_flag, std::string_view b);
inline bool is_title_before(std::string_view a, std::string_view b) { return is_name_before(a, b); }
// By `name_sort_key`.
bool str_less_ignore_case(std::string_view a, std::string_view b);

// Keyboard focus to the finder's search field and to the chat window's message field.
ui::Task focus_task_finder();
ui::Task focus_task_chat_input();
// Snaps the scrollable `id` to x = 0 and the relative offset y (0 top, 1 bottom).
ui::Task scroll_to_task(std::string id, float y);

// The caption under a clip tile.
ui::Text clip_tile_caption(std::string text);

// Removes every object whose "name" is a text equal to `name`; other values stay in order.
Json remove_by_name(const Json& list, std::string_view name);

}  // namespace tarvik::app
