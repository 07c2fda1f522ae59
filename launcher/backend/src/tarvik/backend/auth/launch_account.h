#pragma once
// The account a launch (or any other operation acting as the player) uses: an offline name as
// it is stored, or a Microsoft account whose session was renewed or confirmed against the live
// profile and saved back, together with the launch account lock held until the launch lets go.
#include <memory>
#include <optional>
#include <string>
#include <string_view>

#include "tarvik/backend/auth/account_routes.h"
#include "tarvik/backend/auth/token_chain.h"

namespace tarvik {

inline constexpr std::int64_t kRefreshMarginMillis = 30'000;

struct LaunchAccount {
  ActiveAccount account;
  // Declared before the session so that the session's tokens are wiped before the unlock.
  std::shared_ptr<PoisonMutex> lock_owner;
  std::optional<PoisonMutex::Guard> lock;
  std::optional<MinecraftSession> session;  // none for an offline name

  // Wipes the session's tokens, then lets go of the launch account lock.
  void release() {
    session.reset();
    lock.reset();
  }
};

// Offline names: re-read and confirmed, nothing else. Microsoft accounts: under the launch
// account lock, unseal, renew an expiring session or confirm the stored one, save it back.
Result<LaunchAccount> prepare_launch_account(BackendState& state, const ActiveAccount& chosen, SignInClient& client);

// The entry's "username"; 500 when it is not a text.
Result<std::string_view> read_launch_username(const LaunchAccount& launch);
// True for an offline name.
bool read_launch_account_type(const LaunchAccount& launch);

// Right before the game starts: the profile's instance.json must be as the launch read it and the
// account still the chosen one; then the final launch checks run under the account lock.
// The prepared launch is dropped (through `launch.drop_prepared_launch`) on failure.
Status check_launch_account_unchanged(BackendState& state, std::string_view profile_id, const Json& profile_at_start,
                                      LaunchFinalCheck& launch);

}  // namespace tarvik
