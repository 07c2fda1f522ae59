#include "tarvik/backend/launch/game_start.h"

#include <pthread.h>
#include <unistd.h>

#include <algorithm>
#include <cstdlib>
#include <system_error>
#include <thread>

#include "tarvik/backend/auth/account_routes.h"
#include "tarvik/backend/backend_state.h"
#include "tarvik/backend/game/argument_rules.h"
#include "tarvik/backend/game/launch_progress.h"
#include "tarvik/backend/hardware/graphics_detection.h"
#include "tarvik/backend/launch/game_session.h"
#include "tarvik/backend/launch/warm.h"
#include "tarvik/backend/profiles/profile_dir.h"
#include "tarvik/backend/profiles/profile_files.h"
#include "tarvik/backend/profiles/profile_settings.h"
#include "tarvik/backend/profiles/profiles_lock.h"
#include "tarvik/backend/services_url.h"
#include "tarvik/backend/settings.h"
#include "tarvik/text.h"
#include "tarvik/words.h"

namespace tarvik {

namespace fs = std::filesystem;

namespace {

constexpr std::size_t kMaxWorldNameBytes = 200;
constexpr std::size_t kTicketLength = 32;

Failure<BackendError> state_unavailable() { return fail(500, kGameStateUnavailableText); }

bool setting_flag(const Json& settings, const char* key, bool absent) {
  if (!settings.is_object()) return absent;
  auto it = settings.find(key);
  return it != settings.end() && it->is_boolean() ? it->get<bool>() : absent;
}

std::uint32_t setting_size(const Json& settings, const char* key) {
  if (!settings.is_object()) return 0;
  auto it = settings.find(key);
  if (it == settings.end() || !json_is_unsigned_integer(*it)) return 0;
  return static_cast<std::uint32_t>(it->get<std::uint64_t>());
}

std::ptrdiff_t version_position(std::string_view version) {
  const auto& all = supported_game_versions();
  auto it = std::find(all.begin(), all.end(), version);
  return it == all.end() ? -1 : it - all.begin();
}

// A port part: decimal digits after an optional "+", 1 to 65535.
bool valid_port(std::string_view port) {
  if (!port.empty() && port[0] == '+') port.remove_prefix(1);
  if (port.empty() || port.size() > 5) return false;
  unsigned value = 0;
  for (char c : port) {
    if (c < '0' || c > '9') return false;
    value = value * 10 + static_cast<unsigned>(c - '0');
  }
  return value >= 1 && value <= 65535;
}

Status check_world(const fs::path& profile_dir, const std::string& world, const std::string& version,
                   bool has_join_target) {
  if (has_join_target) return fail(422, "Choose a world or a server, not both.");
  if (world.empty() || world.size() > kMaxWorldNameBytes || world == "." || world == ".." ||
      world.find_first_of("/:\\") != std::string::npos)
    return fail(422, "That world name isn't valid.");
  if (!is_version_at_least_1_20(version)) return fail(422, "Opening a world straight away needs Minecraft 1.20 or newer.");
  std::error_code ec;
  if (!fs::is_regular_file(profile_dir / "saves" / world / "level.dat", ec))
    return fail(422, "That world isn't in this profile any more.");
  return {};
}

// Removes the slot this start registered, when the table still holds it.
void unregister_slot(GameProcessTable& table, std::string_view profile_id, const std::shared_ptr<GameSlot>& slot) {
  auto map = table.lock();
  if (map.poisoned()) return;
  auto it = map->find(profile_id);
  if (it != map->end() && it->second == slot) map->erase(it);
}

}  // namespace

OptionsSync read_options_sync(const Json& s) {
  OptionsSync o;
  o.options = setting_flag(s, "syncOptions", o.options);
  o.controls = setting_flag(s, "syncControls", o.controls);
  o.video = setting_flag(s, "syncVideo", o.video);
  o.sound = setting_flag(s, "syncSound", o.sound);
  o.chat = setting_flag(s, "syncChat", o.chat);
  o.other_options = setting_flag(s, "syncOtherOptions", o.other_options);
  o.servers = setting_flag(s, "syncServers", o.servers);
  o.packs = setting_flag(s, "syncPacks", o.packs);
  o.commands = setting_flag(s, "syncCommands", o.commands);
  o.hotbars = setting_flag(s, "syncHotbars", o.hotbars);
  return o;
}

Result<std::vector<std::string>> launch_jvm_flags(std::string_view text) { return check_user_jvm_args(text); }

std::optional<std::string> event_server_ticket(const std::optional<std::string>& join_target, std::string_view domain) {
  if (!join_target) return std::nullopt;
  const auto colon = join_target->find(':');
  if (colon == std::string::npos) return std::nullopt;
  if (!valid_port(std::string_view(*join_target).substr(colon + 1))) return std::nullopt;
  const std::string host = to_lower_ascii(std::string_view(*join_target).substr(0, colon));
  if (host.size() < 2 + kTicketLength || host[0] != 't' || host[1 + kTicketLength] != '.') return std::nullopt;
  for (std::size_t i = 1; i <= kTicketLength; ++i) {
    const char c = host[i];
    if (!((c >= 'a' && c <= 'z') || (c >= '0' && c <= '9'))) return std::nullopt;
  }
  if (!ends_with(host, "." + to_lower_ascii(domain))) return std::nullopt;
  if (std::count(host.begin(), host.end(), '.') < 3) return std::nullopt;
  return host.substr(1, kTicketLength);
}

std::optional<std::string> read_discord_application_id() {
  const char* value = std::getenv("TARVIK_DISCORD_APPLICATION_ID");
  if (!value) return std::nullopt;
  const std::string_view id = value;
  if (id.size() < 17 || id.size() > 20) return std::nullopt;
  for (char c : id)
    if (c < '0' || c > '9') return std::nullopt;
  return std::string(id);
}

bool start_named_thread(const char* name, std::function<void()> work) {
  try {
    std::thread thread(std::move(work));
    // The system keeps 15 bytes of a thread's name.
    const std::string shown = std::string(name).substr(0, 15);
    ::pthread_setname_np(thread.native_handle(), shown.c_str());
    thread.detach();
    return true;
  } catch (const std::system_error&) {
    return false;
  }
}

Status register_game_slot(BackendState& state, std::string_view profile_id, const Json& document,
                          const std::shared_ptr<GameSlot>& slot) {
  auto lock = lock_profiles(state);
  if (!lock) return lock.failure();
  auto current = read_profile_document(state.home, profile_id);
  if (!current) return current.failure();
  if (!json_values_equal(*current, document)) return fail(409, "The profile settings changed. Start Minecraft again.");
  auto map = state.running_games->lock();
  if (map.poisoned()) return state_unavailable();
  if (auto it = map->find(profile_id); it != map->end())
    return fail(409, it->second && it->second->is_claim ? kProfileBeingChanged : kGameAlreadyRunning);
  map->emplace(std::string(profile_id), slot);
  return {};
}

Result<Json> start_game(BackendState& state, std::string_view profile_id, std::optional<std::string> join_target,
                        std::optional<std::string> world, std::optional<ActiveAccount> given_account,
                        std::optional<ParkedLaunch> park) {
  auto owner = state.self.lock();
  if (!owner) return state_unavailable();
  auto dir = resolve_profile_dir(state.home, profile_id);
  if (!dir) return dir.failure();
  auto document = read_profile_document(state.home, profile_id);
  if (!document) return document.failure();

  // 2-5: the version against the server or world asked for.
  auto version_it = document->is_object() ? document->find("mcVersion") : document->end();
  if (version_it == document->end() || !version_it->is_string()) return state_unavailable();
  const std::string version = version_it->get<std::string>();
  if (version_position(version) < 0) return fail(422, "This saved Minecraft version is not supported by Tarvik yet.");
  if (join_target && !is_version_at_least_1_20(version) && !is_legacy_game_version(version))
    return fail(422, "On this Minecraft version, start the game and join the server from Multiplayer.");
  cancel_warm_of_version(version);
  if (world) TARVIK_TRY(check_world(*dir, *world, version, join_target.has_value()));

  // 6-9: account, settings, Java arguments, memory.
  auto account = given_account ? active_account_route(state, *given_account) : read_active_account_locked(state);
  if (!account) return account.failure();
  auto settings = read_config_document(state.home, kSettingsDocument, std::nullopt);
  if (!settings) return settings.failure();
  std::vector<std::string> jvm_args;
  if (auto extra = json_text(*document, "extraJvmArgs")) {
    if (extra->size() > kMaxJvmArgsBytes) return fail(400, kTooManyJavaArguments);
    auto flags = launch_jvm_flags(*extra);
    if (!flags) return flags.failure();
    jvm_args = std::move(flags).value();
  }
  const MemoryPlan memory = assess_profile_memory(*settings, *document, *dir);

  // 10: the start options.
  LaunchPlan options;
  options.data_folder = state.home;
  options.profile_folder = *dir;
  options.game_version = version;
  options.loader_version = json_text(*document, "loaderVersion");
  options.collector = memory.collector;
  options.extra_jvm_arguments = std::move(jvm_args);
  options.quick_play_server = join_target;
  options.quick_play_world = world;
  if (park) {
    options.park_folder = park->control_file;
    options.park_parent = static_cast<std::uint32_t>(::getpid());
  }
  const Json ui = settings->contains("ui") ? (*settings)["ui"] : Json();
  const bool discord_off = ui.is_object() && ui.contains("discord") && ui["discord"] == "false";
  if (!discord_off) options.discord_application_id = read_discord_application_id();
  options.java = read_java_choice(*document);
  options.ram_max_mb = memory.max_heap_mb;
  options.ram_min_mb = memory.min_heap_mb;
  options.window_width = setting_size(*settings, "gameWidth");
  options.window_height = setting_size(*settings, "gameHeight");
  options.fullscreen = setting_flag(*settings, "gameFullscreen", false);
  options.live_mods = setting_flag(*settings, "liveMods", false);
  const MachineFacts facts = read_memory_status();
  options.graphics = choose_graphics_preset(*settings, facts.memory_mb, facts.threads, integrated_graphics_only());

  // 11-12: the slot.
  const bool parked = park.has_value();
  auto slot = GameSlot::game(std::move(park));
  TARVIK_TRY(register_game_slot(state, profile_id, *document, slot));

  // 13: a launch the Doctor held back goes on only with everything it was checked with.
  std::optional<std::string> accepted;
  {
    std::optional<HeldLaunch> held;
    {
      auto map = state.held_launches->lock();
      if (map.poisoned()) {
        map.release();
        unregister_slot(*state.running_games, profile_id, slot);
        return state_unavailable();
      }
      held = take_held_launch(*map, profile_id);
    }
    if (held && held->accepted_fingerprint) {
      const auto age =
          std::chrono::duration_cast<std::chrono::seconds>(default_clock().monotonic_now() - held->recorded_at);
      const bool fits = age < kHeldLaunchLifetime && json_values_equal(held->profile_document, *document) &&
                        held->join_target == join_target && held->account_key == account->key &&
                        held->account_generation && held->account_generation == account->token;
      if (!fits) {
        auto map = state.running_games->lock();
        if (map.poisoned()) return state_unavailable();
        remove_game_slot(*map, profile_id);
        return fail(409, kHeldLaunchChanged);
      }
      accepted = held->accepted_fingerprint;
    }
  }

  // 14-16.
  GameStartRequest request;
  request.profile_id = std::string(profile_id);
  request.state = owner;
  request.profile_dir = *dir;
  request.driver_shader_cache = setting_flag(*settings, "driverShaderCache", true);
  request.gpu_preference = setting_flag(*settings, "gpuPreference", true);
  request.account = std::move(account).value();
  request.game_version = version;
  request.accepted_fingerprint = std::move(accepted);
  request.join_target = join_target;
  request.event_ticket = event_server_ticket(join_target, event_server_domain());
  request.options_sync = request.event_ticket ? OptionsSync::all_off() : read_options_sync(*settings);
  request.profile_document = std::move(document).value();
  request.slot = slot;
  request.options = std::move(options);
  if (memory.low_free_memory) {
    const char* code = "phase.low-memory";
    publish_backend_event(*state.event_queue, Json{{"instanceId", std::string(profile_id)},
                                                   {"phase", std::string(message_template(code).value_or(code))},
                                                   {"type", "phase"},
                                                   {"words", Json{{"code", code}, {"args", Json::object()}}}});
  }
  if (parked) withhold_profile_events(*state.event_queue, profile_id);

  // 17-18: the launch thread.
  const auto hooks = state.launch_hooks;
  auto body = hooks && hooks->body ? hooks->body : std::function<void(GameStartRequest)>(run_game_session);
  auto starter = hooks && hooks->start_thread ? hooks->start_thread : start_named_thread;
  auto shared_request = std::make_shared<GameStartRequest>(std::move(request));
  const bool started = starter("tarvik-game", [body, shared_request] { body(std::move(*shared_request)); });
  if (!started) {
    unregister_slot(*state.running_games, profile_id, slot);
    // A parked start that never ran lets its profile's events through again.
    if (parked) stop_withholding_events(*state.event_queue, profile_id);
    return state_unavailable();
  }
  return Json{{"starting", std::string(profile_id)}};
}

}  // namespace tarvik
