#pragma once
// A game start: the quick checks on the request thread (version, world or server, account,
// settings, Java arguments), the profile's game slot, and the hand-off to the "tarvik-game"
// thread that runs the launch itself.
#include <array>
#include <atomic>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "tarvik/backend/auth/account_store.h"
#include "tarvik/backend/launch/game_table.h"
#include "tarvik/backend/launch/launch_plan.h"
#include "tarvik/json_io.h"
#include "tarvik/result.h"

namespace tarvik {

struct BackendState;

inline constexpr const char* kTooManyJavaArguments = "Too many Java arguments.";
inline constexpr const char* kHeldLaunchChanged = "The profile, account or join target changed. Start Minecraft again.";

// Which parts of the shared game options the launch carries into the profile.
struct OptionsSync {
  bool options = false, controls = true, video = true, sound = true, chat = true, other_options = true,
       servers = false, packs = false, commands = false, hotbars = false;

  static OptionsSync all_off() { return OptionsSync{false, false, false, false, false, false, false, false, false, false}; }
  friend bool operator==(const OptionsSync&, const OptionsSync&) = default;
};
OptionsSync read_options_sync(const Json& launcher_settings);

// The profile's own Java arguments, checked as the profile settings route checks them.
Result<std::vector<std::string>> launch_jvm_flags(std::string_view text);

// The 32-character ticket of an event server's address ("t<ticket>.<label>.<domain>:<port>").
std::optional<std::string> event_server_ticket(const std::optional<std::string>& join_target,
                                               std::string_view domain);
// TARVIK_DISCORD_APPLICATION_ID when it is 17 to 20 ASCII digits.
std::optional<std::string> read_discord_application_id();

// What the start hands its launch thread.
struct GameStartRequest {
  std::string profile_id;
  std::shared_ptr<BackendState> state;
  std::filesystem::path profile_dir;
  LaunchPlan options;  // the game start options
  bool driver_shader_cache = true;
  ActiveAccount account;
  std::string game_version;
  std::optional<std::string> accepted_fingerprint;
  std::optional<std::string> join_target;
  std::optional<std::string> event_ticket;
  Json profile_document;
  std::shared_ptr<GameSlot> slot;
  OptionsSync options_sync;
  bool gpu_preference = true;
};

// The launch thread's work, and how it is started; tests replace either.
struct LaunchThreadHooks {
  std::function<void(GameStartRequest)> body;
  // Runs `work` on a new thread named `name`; false when no thread could be started.
  std::function<bool(const char* name, std::function<void()> work)> start_thread;
};

// Starts `work` on a detached thread of that name; false when the system refuses a thread.
bool start_named_thread(const char* name, std::function<void()> work);

// Registers the profile's slot: under the profiles lock, the document must still be the one
// the start read (409 otherwise); a claim or a game already there is 409.
Status register_game_slot(BackendState& state, std::string_view profile_id, const Json& document,
                          const std::shared_ptr<GameSlot>& slot);

// The start of a game: {"starting": id} once the launch thread runs, or the first refusal.
Result<Json> start_game(BackendState& state, std::string_view profile_id, std::optional<std::string> join_target,
                        std::optional<std::string> world, std::optional<ActiveAccount> account,
                        std::optional<ParkedLaunch> park);

}  // namespace tarvik
