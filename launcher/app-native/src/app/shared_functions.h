#pragma once
// Small functions that several handlers share: fixed words, finding a profile, paths and
// the readers of a window size and an account's picture target.
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "app/app.h"
#include "tarvik/ui/task.h"

namespace tarvik::app {

std::string group_closed_value();
std::string tour_player_name();
std::string fallback_game_name();

struct ProfileTarget {
  std::string id;
  std::string name;
};
// The first profile, or an empty id and the game's name when there is none.
ProfileTarget crash_dialog_target(const std::vector<ProfileEntry>& profiles);
std::optional<std::size_t> find_profile_index(const std::vector<ProfileEntry>& profiles, std::string_view id);
// The folder that holds `path`, joined with `name`; none when the path has no parent.
std::optional<std::string> sibling_path(std::string_view path, std::string_view name);
// "1280x720": two numbers around the first "x".
std::optional<std::pair<std::uint32_t, std::uint32_t>> parse_size_text(std::string_view text);

struct AvatarAccount {
  std::string uuid;
  bool microsoft = false;
};
AvatarAccount avatar_account(const AccountEntry& account);
// A copy of the record's "recipe" member; null when it has none.
Json clone_recipe(const Json& cloud_profile);

// <data folder>/instances/<id> for an id of 1 to 64 letters, digits and "-"; none otherwise.
std::optional<std::string> profile_folder_for_id(std::string_view data_folder, std::string_view id);

// One entry of the command finder and the message choosing it sends.
struct FinderEntry {
  std::string title;
  std::string subtitle;
  Message message;
};
Message finder_entry_message(FinderEntry entry);

// A picture of the window kept for the page cross-fade: a number no other picture of this
// run has, and when it was taken.
struct FadePicture {
  std::uint64_t id = 0;
  Clock::Instant taken;
  ui::Screenshot pixels;
};
FadePicture new_fade_picture(ui::Screenshot pixels, Clock::Instant now);

}  // namespace tarvik::app
