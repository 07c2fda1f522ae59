#pragma once
// The Microsoft sign-in as the user interface drives it: start (the authorization address with a
// PKCE challenge), poll, cancel, and the redirect that starts the completion on its own thread.
#include <atomic>
#include <memory>
#include <optional>

#include "tarvik/backend/auth/token_chain.h"
#include "tarvik/clock.h"
#include "tarvik/locked.h"

namespace tarvik {

struct PendingMicrosoftSignIn {
  SecretBuffer verifier;
  SecretBuffer state;
  Clock::Instant deadline;
};

struct MicrosoftSignInRecord {
  std::optional<PendingMicrosoftSignIn> pending;
  Json status = Json{{"state", "idle"}};
  // The cancel flag of the newest sign-in; every start puts a fresh one here.
  std::shared_ptr<std::atomic<bool>> cancel_token = std::make_shared<std::atomic<bool>>(false);
};

struct MicrosoftSignIn {
  Locked<MicrosoftSignInRecord> record;
  // Completion threads still running (they end by themselves; tests wait for them).
  std::atomic<int> completions_running{0};
};

inline constexpr int kSignInDeadlineSeconds = 600;

// The authorization address for a verifier's challenge and a state.
std::string build_authorization_address(std::string_view client_id, std::string_view state,
                                        std::string_view verifier);

// POST /accounts/microsoft, GET, DELETE and POST /accounts/microsoft/callback.
Result<Json> begin_microsoft_sign_in(BackendState& state);
Result<Json> poll_microsoft_sign_in(BackendState& state);
Result<Json> cancel_microsoft_sign_in(BackendState& state);
Result<Json> accept_microsoft_sign_in_callback(BackendState& state, std::string_view callback);

// What the completion thread is given.
struct SignInCompletion {
  SecretBuffer code;
  PendingMicrosoftSignIn pending;
  std::shared_ptr<std::atomic<bool>> cancelled;
  std::shared_ptr<BackendState> context;  // the data folder and the shared account store
  std::shared_ptr<SignInClient> client;
  SignInServices services;
  std::string client_id;
  std::shared_ptr<MicrosoftSignIn> sign_in;
};
// Runs the chain, stores the account, and writes the outcome unless the sign-in was cancelled
// or replaced meanwhile.
void complete_microsoft_sign_in(SignInCompletion input);

void register_microsoft_sign_in_handlers();

}  // namespace tarvik
