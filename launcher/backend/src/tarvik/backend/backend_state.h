#pragma once
// The back end's shared context, built once at start and shared by every request, the
// instant-play worker and the game threads. Everything that changes sits behind its own lock.
#include <array>
#include <atomic>
#include <chrono>
#include <filesystem>
#include <map>
#include <memory>
#include <optional>
#include <set>
#include <string>
#include <thread>
#include <unordered_map>
#include <vector>

#include "tarvik/backend/event_queue.h"
#include "tarvik/backend/launch/game_table.h"
#include "tarvik/backend/launch/held_launch.h"
#include "tarvik/json_io.h"
#include "tarvik/locked.h"
#include "tarvik/result.h"
#include "tarvik/secret.h"

namespace tarvik {

struct MicrosoftSignIn;
class SignInClient;
struct SignInServices;
struct LaunchThreadHooks;

// The client that token refreshes and service calls use, and the pending Microsoft sign-in.
struct NetworkContext {
  NetworkContext();  // the shipped transport, the default service addresses, an idle sign-in
  ~NetworkContext();
  std::shared_ptr<MicrosoftSignIn> microsoft_sign_in;
  std::shared_ptr<SignInClient> sign_in_client;
  std::shared_ptr<SignInServices> sign_in_services;
};

// The session proof kept for the social service; its secret bytes are wiped on release.
struct SessionProof {
  SecretBuffer proof;
  std::string account;
};

// The game account store's shared part (account store lock, selection memo, secret store).
struct AccountStoreShared;
std::shared_ptr<AccountStoreShared> make_account_store_shared();

struct BackendState {
  // 1. network context: usable, or the error that creating it gave.
  std::shared_ptr<NetworkContext> network;
  std::optional<BackendError> network_error;
  // 2. route context: the data folder and three shared cells kept by the launch and sign-in routes.
  std::filesystem::path home;
  std::shared_ptr<Locked<Json>> launch_cell = std::make_shared<Locked<Json>>();
  std::shared_ptr<Locked<Json>> download_cell = std::make_shared<Locked<Json>>();
  std::shared_ptr<Locked<Json>> sign_in_cell = std::make_shared<Locked<Json>>();
  // 3. event handles.
  std::shared_ptr<BackendEventQueue> event_queue = std::make_shared<BackendEventQueue>();
  // The profiles whose events are held back (instant play) live inside the queue, so that
  // publishing and withholding consult one set.
  // 4. running-games table: what holds each profile (a starting, running or parked game, or
  // the claim of a route changing the profile).
  std::shared_ptr<GameProcessTable> running_games = std::make_shared<GameProcessTable>();
  // 5. start time and two values kept by the launch.
  struct LaunchShared {
    std::chrono::steady_clock::time_point started = std::chrono::steady_clock::now();
    std::optional<Json> first;
    std::optional<Json> second;
  };
  std::shared_ptr<Locked<LaunchShared>> launch_shared = std::make_shared<Locked<LaunchShared>>();
  // 6. prepared-launch table and 7. each profile's last crashed run.
  std::shared_ptr<HeldLaunchTable> held_launches = std::make_shared<HeldLaunchTable>();
  std::shared_ptr<RecentCrashTable> recent_crashes = std::make_shared<RecentCrashTable>();
  // 8. raised when a parked game ended on its own; instant play takes it.
  std::shared_ptr<std::atomic<bool>> parked_exit = std::make_shared<std::atomic<bool>>(false);
  // The launch thread's body and starter; none means the built-in ones (tests replace them).
  std::shared_ptr<LaunchThreadHooks> launch_hooks;
  // The shared owner of this state, for work that outlives a request (the launch threads).
  std::weak_ptr<BackendState> self;
  // 9. session proof cache; its generation advances on every clear, without waiting for the lock.
  Locked<std::optional<SessionProof>> session_proof;
  std::atomic<std::uint64_t> session_proof_generation{0};
  // 10. server ping state.
  Locked<std::unordered_map<std::string, Json>> server_ping;
  // 11. SHA-256 digest of this run's back-end token.
  std::array<unsigned char, 32> token_digest{};
  // 12. two flags.
  std::atomic<bool> flag_a{false};
  std::atomic<bool> flag_b{false};

  // The lock of profile files inside this process (the file lock covers other processes).
  PoisonMutex profiles_mutex;
  // Held while a Microsoft account is prepared for a launch and until that launch lets go of it.
  std::shared_ptr<PoisonMutex> launch_account_mutex = std::make_shared<PoisonMutex>();

  // The game accounts of `account.json`.
  std::shared_ptr<AccountStoreShared> accounts = make_account_store_shared();
};

void clear_session_proof_cache(BackendState& state);

}  // namespace tarvik
