#pragma once
// Profile, account and running-game records of the back end's replies, and the small
// readers of the profile pages: server addresses, cloud links, the bad-mod search, the
// Java choice and the companion window record.
#include <cstdint>
#include <map>
#include <optional>
#include <set>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "app/app.h"
#include "app/app_task.h"
#include "tarvik/json_io.h"
#include "tarvik/ui/event.h"
#include "tarvik/ui/renderer.h"
#include "tarvik/ui/widgets/layout_widgets.h"

namespace tarvik::app {

// One entry of `instances`: skipped without a text `id`.
std::optional<ProfileEntry> read_profile_entry(const Json& entry);
// One entry of `accounts`: skipped without a text `uuid`.
std::optional<AccountEntry> read_account_entry(const Json& entry);

// Profile identifier to the process id of its running game.
using RunningProcesses = std::map<std::string, std::uint32_t>;
// The entries of `processes` (`instanceId`, `pid`): a pid that is no unsigned whole number
// below 2^32 skips the entry; a later entry of the same profile replaces an earlier one.
RunningProcesses read_running_processes(const Json* processes);
// The (profile, pid) pairs whose profile is in the running set, in the map's order.
std::vector<std::pair<std::string, std::uint32_t>> running_game_pids(const RunningProcesses& processes,
                                                                     const std::set<std::string>& running);

// The versions of a version-list reply's `data.versions`: texts, and the text `id` of objects.
std::vector<std::string> read_version_ids(const Json& data);
// Every text entry of an optional list.
std::vector<std::string> read_json_strings(const Json* list);
// The text `address` of each object of a remote configuration's `servers` list.
std::vector<std::string> read_server_entries(const Json* servers);
// For each selected identifier, in order, the first profile with it as (id, name).
std::vector<std::pair<std::string, std::string>> read_group_move_list(const std::vector<std::string>& selected,
                                                                      const std::vector<ProfileEntry>& profiles);

// A server card's address: the host, with ":port" unless the port is 25565 or no integer.
std::optional<std::string> read_server_address(const Json& server);
// `data.image` of a reply as a picture, when it is standard Base64.
std::optional<ui::Image> read_frame_picture(const Json& reply);
// `ui.cloudLinks` of the settings document: a text holding a JSON object.
std::map<std::string, Json> ui_cloud_links_setting(const Json& settings);
std::optional<std::string> cloud_link_of_profile(const Json& settings, std::string_view profile_id);
// Whether a game version is new enough for the worlds tab: 1.20 and later, or 26 and later.
bool is_recent_game_version(std::string_view version);
std::string config_relative_path(std::string_view folder, std::string_view file);
// The process-wide record of the companion window.
void set_companion_window(bool open, ui::WindowId window);
bool is_companion_window(ui::WindowId window);
// The task that focuses a widget shortly after its page opened.
AppTask start_delayed_focus(std::string widget_id);

// The bad-mod search of a profile.
struct BisectStatus {
  std::vector<std::string> culprits;
  std::uint64_t step = 1;
  std::uint64_t rounds_left = 0;
  std::uint64_t candidates = 0;
  std::uint64_t off_count = 0;
  bool active = false;
  bool done = false;
  bool baseline = false;
  bool not_mods = false;
  bool can_undo = false;
  bool can_skip = false;
};
BisectStatus read_bisect_reply(const Json& data);

// A profile's Java choice and the sentence that explains it.
struct JavaChoice {
  std::string mode = "auto";
  std::string path;
  std::string note;
  std::uint64_t required = 21;
  bool warning = false;
};
JavaChoice read_java_choice_reply(const Json& data);

// The server join dialog's frame: a raised card (padding 24, at most 520 wide) centred on
// a dimming backdrop that fills the window.
ui::Element join_dialog_frame(ui::Element content);
// The backdrop: rgb(4, 5, 5) at 0.78 of the draw opacity (0.88 with high contrast); none
// while backgrounds are not drawn.
ui::ContainerStyle join_backdrop_style();

}  // namespace tarvik::app
