#include "tarvik/backend/launch/game_session.h"

#include <cstdio>
#include <thread>

#include "tarvik/backend/auth/account_routes.h"
#include "tarvik/backend/auth/launch_account.h"
#include "tarvik/backend/auth/offline_uuid.h"
#include "tarvik/backend/backend_state.h"
#include "tarvik/backend/bundle/bundle_placement.h"
#include "tarvik/backend/game/launch_progress.h"
#include "tarvik/backend/launch/after_close.h"
#include "tarvik/backend/launch/game_output.h"
#include "tarvik/backend/launch/live_log.h"
#include "tarvik/backend/launch/repair_recovery.h"
#include "tarvik/backend/launch/shared_carry_back.h"
#include "tarvik/backend/launch/shared_carry_in.h"
#include "tarvik/backend/playtime/play_sessions.h"

namespace tarvik {

namespace fs = std::filesystem;

namespace {

constexpr const char* kSavedDocumentUnreadable = "The saved document could not be read.";

Failure<BackendError> state_unavailable() { return fail(500, kGameStateUnavailableText); }

std::atomic<std::uint64_t> g_next_start{1};

SyncSettings sync_settings_of(const OptionsSync& o) {
  SyncSettings s;
  s.options = o.options;
  s.controls = o.controls;
  s.video = o.video;
  s.sound = o.sound;
  s.chat = o.chat;
  s.other_options = o.other_options;
  s.servers = o.servers;
  s.packs = o.packs;
  s.commands = o.commands;
  s.hotbars = o.hotbars;
  return s;
}

// Steps that belong to the Doctor and to fair play, which this build does not have: nothing
// holds a launch, no tamper record exists, no scan finds anything.
Status doctor_gate(const GameStartRequest&) { return {}; }
bool tamper_record_present(const GameStartRequest&) { return false; }
bool fair_play_refuses_launch(const GameStartRequest&) { return false; }
void record_game_exit_in_doctor_history(const GameStartRequest&, int, std::uint64_t, bool) {}
// A crash diagnosis comes from the Doctor; without one there is no "doctor" event.
std::optional<Json> check_profile_after_crash(const GameStartRequest&) { return std::nullopt; }
// The game host's graphics preference is a setting of Windows; nothing to register here.
void register_gpu_preference(const fs::path&) {}

class LaunchRun {
 public:
  LaunchRun(GameStartRequest& request, const LaunchRunEnvironment& env)
      : request_(request),
        state_(*request.state),
        env_(env),
        clock_(*env.clock),
        reporter_(*state_.event_queue, request.profile_id, clock_),
        cancel_(request.slot, &request.slot->stop_requested) {}

  Status run();

 private:
  void report(LaunchPhase phase) { report_launch_phase(reporter_, phase, 0, 1); }
  void publish(Json event) {
    event["instanceId"] = request_.profile_id;
    publish_backend_event(*state_.event_queue, std::move(event));
  }
  Status start_game(PreparedLaunch prepared, LaunchAccount& account);
  Status watch(std::optional<CarrySnapshot> carry);
  Result<int> wait_for_exit(bool& ended_by_launcher);

  GameStartRequest& request_;
  BackendState& state_;
  const LaunchRunEnvironment& env_;
  Clock& clock_;
  PhaseReporter reporter_;
  std::shared_ptr<const std::atomic<bool>> cancel_;
  std::optional<GameRun> game_;
  std::string player_name_;
  bool offline_ = false;
};

Status LaunchRun::run() {
  const fs::path& home = state_.home;
  const std::string& id = request_.profile_id;
  report(LaunchPhase::Recover);
  if (auto recovered = recover_doctor_repairs(home, id); !recovered) return recovered.failure();

  report(LaunchPhase::Client);
  {
    bundle::LaunchDownloadProgress progress(request_.game_version, *state_.event_queue, id, cancel_, clock_);
    auto callback = [&progress](std::uint64_t done, std::uint64_t total) {
      return bundle::report_launch_download_progress(progress, done, total);
    };
    TARVIK_TRY(bundle::prepare_client_bundle(home, request_.profile_dir, request_.game_version, callback, clock_));
  }

  const bool legacy = uses_legacy_shared_options(request_.game_version);
  std::optional<CarrySnapshot> carry =
      carry_in_shared_settings(sync_settings_of(request_.options_sync), legacy, home, request_.profile_dir);

  ProgressReporter progress = [this](LaunchPhase phase, std::uint64_t done, std::uint64_t total) {
    report_launch_phase(reporter_, phase, done, total);
  };
  auto prepared = run_preparation_phases(request_.options, cancel_, std::move(progress), env_.preparation);
  if (!prepared) return prepared.failure();
  if (request_.gpu_preference) register_gpu_preference(prepared->java_executable);

  report(LaunchPhase::Doctor);
  TARVIK_TRY(doctor_gate(request_));
  if (tamper_record_present(request_))
    return fail(409, "Files in this profile changed while you were playing. Open Doctor and restore the last verified "
                     "version.");

  report(LaunchPhase::FairPlay);
  if (fair_play_refuses_launch(request_))
    return fail(403, "Tarvik found a cheat tool or hacked client on this PC, so this event can't be joined. Remove it "
                     "and try again.");

  report(LaunchPhase::Account);
  SignInClient* client = env_.sign_in ? env_.sign_in : (state_.network ? state_.network->sign_in_client.get() : nullptr);
  if (!client) return state_unavailable();
  auto account = prepare_launch_account(state_, request_.account, *client);
  if (!account) return account.failure();
  if (request_.slot->stop_requested) return fail(409, bundle::kLaunchCancelled);
  auto name = read_launch_username(*account);
  if (!name) return name.failure();
  player_name_ = account->session ? account->session->username : std::string(*name);
  offline_ = read_launch_account_type(*account);

  TARVIK_TRY(start_game(std::move(prepared).value(), *account));
  account->release();

  request_.slot->session = next_game_start_number();
  request_.slot->started = true;
  publish(Json{{"type", "started"}, {"account", player_name_}, {"accountType", offline_ ? "offline" : "microsoft"}});
  return watch(std::move(carry));
}

Status LaunchRun::start_game(PreparedLaunch prepared, LaunchAccount& account) {
  auto process = request_.slot->process.lock();
  if (process.poisoned()) return state_unavailable();
  std::string player_id;
  SecretBuffer token;
  if (account.session) {
    player_id = account.session->uuid;
    token = SecretBuffer(std::string(account.session->minecraft_access_token.view()));
  } else {
    const Json& entry = account.account.entry;
    auto uuid = entry.is_object() && entry.contains("uuid") && entry["uuid"].is_string()
                    ? simple_uuid(entry["uuid"].get<std::string>())
                    : std::nullopt;
    player_id = uuid.value_or(offline_player_uuid(player_name_));
    token = SecretBuffer(std::string("0"));
  }
  auto shared_prepared = std::make_shared<std::optional<PreparedLaunch>>(std::move(prepared));
  LaunchFinalCheck check;
  // The account as the account step left it: refreshing or confirming a signed-in account
  // writes its entry anew, which is no change of the selection.
  check.account = account.account;
  check.cancelled = std::shared_ptr<std::atomic<bool>>(request_.slot, &request_.slot->stop_requested);
  check.accepted_fingerprint = request_.accepted_fingerprint;
  check.drop_prepared_launch = [shared_prepared] { shared_prepared->reset(); };
  check.write_launch_command = [&]() -> Status {
    if (!*shared_prepared) return fail(500, kSavedDocumentUnreadable);
    LaunchServices services = env_.services ? env_.services() : LaunchServices::from_this_process();
    services.begin_live_log_run = [](const fs::path& folder) { start_live_log(folder); };
    services.capture_game_output = [](const fs::path& folder, bool is_stderr, const std::string& line) {
      feed_live_log(folder, is_stderr, line);
    };
    // The watch stays on this thread until the game has ended.
    services.end_game_with_launch_thread = true;
    auto run = write_launch_command(std::move(**shared_prepared), player_name_, player_id, std::move(token), offline_,
                                    services);
    shared_prepared->reset();
    if (!run) return run.failure();
    game_ = std::move(run).value();
    return {};
  };
  TARVIK_TRY(check_launch_account_unchanged(state_, request_.profile_id, request_.profile_document, check));
  *process = GameProcessRecord{game_->process, game_->process_id};
  return {};
}

// Polls the game until it ends; a stop or a passed close deadline ends it.
Result<int> LaunchRun::wait_for_exit(bool& ended_by_launcher) {
  GameSlot& slot = *request_.slot;
  for (;;) {
    {
      auto process = slot.process.lock();
      if (process.poisoned() || !process->has_value()) return state_unavailable();
      {
        auto deadline = slot.close_deadline.lock();
        if (deadline.poisoned()) return state_unavailable();
        if (deadline->has_value() && clock_.monotonic_now() >= **deadline) slot.stop_requested = true;
      }
      if (slot.stop_requested && !ended_by_launcher) {
        ended_by_launcher = true;
        end_process_group(*game_->process);
      }
      auto code = try_wait_native_process(*game_->process);
      if (!code) return fail(500, kSavedDocumentUnreadable);
      if (code->has_value()) {
        (void)finish_game_output(*game_);
        // A game the launcher killed reports 1; one that ended on its own keeps its code.
        const bool killed = (ended_by_launcher || slot.stop_requested) && **code > 128;
        return killed ? 1 : **code;
      }
    }
    std::this_thread::sleep_for(env_.watch_pause);
  }
}

Status LaunchRun::watch(std::optional<CarrySnapshot> carry) {
  GameSlot& slot = *request_.slot;
  const auto session_start = clock_.monotonic_now();
  bool ended_by_launcher = false;
  auto exit_code = wait_for_exit(ended_by_launcher);
  if (!exit_code) return exit_code.failure();
  const int code = *exit_code;

  {
    auto park = slot.park.lock();
    if (park.poisoned()) return state_unavailable();
    if (park->has_value()) {
      park.release();
      if (!slot.stop_requested) *state_.parked_exit = true;
      auto process = slot.process.lock();
      if (!process.poisoned()) process->reset();
      game_.reset();
      return {};
    }
  }
  Clock::Instant counted_from = session_start;
  {
    auto shown = slot.shown_at.lock();
    if (shown.poisoned()) return state_unavailable();
    if (shown->has_value()) counted_from = **shown;
  }
  std::optional<std::string> output;
  if (auto text = recent_game_output(*game_)) output = std::move(text).value();
  std::optional<std::string> report;
  if (auto read = read_crash_report(*game_)) report = std::move(read).value();
  bool stopped = slot.stop_requested;
  if (!stopped) {
    auto deadline = slot.close_deadline.lock();
    if (deadline.poisoned()) return state_unavailable();
    stopped = deadline->has_value();
  }
  const auto played = clock_.monotonic_now() - counted_from;
  const std::uint64_t played_ms =
      played.count() <= 0 ? 0 : static_cast<std::uint64_t>(std::chrono::duration_cast<std::chrono::milliseconds>(played).count());
  {
    auto process = slot.process.lock();
    if (!process.poisoned()) process->reset();
    game_.reset();  // the process group ends, the run folder goes
  }

  if (carry && !sync_shared_options(state_.home, request_.profile_dir, *carry))
    std::fprintf(stderr, "%s\n", kSharedOptionsNotSaved);
  GameRunRecord record;
  record.profile_id = request_.profile_id;
  const std::int64_t now_ms = clock_.unix_millis();
  record.ended_at_ms = now_ms > 0 ? static_cast<std::uint64_t>(now_ms) : 0;
  record.length_ms = played_ms;
  record.game_version = request_.game_version;
  record.server = request_.join_target;
  if (auto owner = state_.self.lock()) {
    auto writes = record_game_run(owner, std::move(record));
    writes.profile.wait();
    writes.log.wait();
  }
  record_game_exit_in_doctor_history(request_, code, played_ms, stopped);

  const bool crashed = code != 0 && !stopped;
  if (crashed) {
    (void)record_recent_crash(*state_.recent_crashes, request_.profile_id,
                              CrashFacts{report, output, static_cast<std::uint32_t>(code)}, clock_);
    (void)check_profile_after_crash(request_);
  }
  publish(Json{{"type", "exit"}, {"code", code}, {"crashed", crashed}});
  return {};
}

}  // namespace

std::uint64_t next_game_start_number() { return g_next_start.fetch_add(1); }

void run_launch_thread(GameStartRequest request, const LaunchRunEnvironment& env) {
  if (!request.state || !request.slot) return;
  BackendState& state = *request.state;
  {
    LaunchRun run(request, env);
    auto result = run.run();
    if (!result)
      publish_backend_event(*state.event_queue, Json{{"type", "error"},
                                                    {"instanceId", request.profile_id},
                                                    {"message", result.error().message}});
  }
  apply_changes_after_close(state, request.profile_id);
  {
    auto map = state.running_games->lock();
    if (!map.poisoned()) {
      auto it = map->find(request.profile_id);
      if (it != map->end() && it->second == request.slot) map->erase(it);
    }
  }
  stop_withholding_events(*state.event_queue, request.profile_id);
}

void run_game_session(GameStartRequest request) { run_launch_thread(std::move(request), LaunchRunEnvironment{}); }

}  // namespace tarvik
