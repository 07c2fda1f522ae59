#pragma once
// The Microsoft token chain: the code exchange or the refresh at the identity platform, the Xbox
// Live user token, the XSTS authorization, the game-service login and the profile read, ending in
// a game session ready to be stored.
#include <atomic>
#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <string_view>

#include "tarvik/backend/auth/account_credentials.h"
#include "tarvik/backend/auth/sign_in_client.h"
#include "tarvik/clock.h"

namespace tarvik {

// The game session a sign-in, a refresh or a launch-time check ends with; its tokens are wiped
// when it goes.
using MinecraftSession = SignedInAccount;

inline constexpr const char* kSignInCancelled = "Sign-in was cancelled.";
inline constexpr const char* kSignInCodeExpired = "The sign-in code expired. Start sign-in again.";
inline constexpr const char* kSignInAgain = "Sign in with Microsoft again.";

// The cancel flag and the deadline of a running sign-in, tested between the steps.
struct SignInOpenCheck {
  std::shared_ptr<std::atomic<bool>> cancelled;
  Clock::Instant deadline;
};
// 409 when cancelled, then 410 when the deadline is reached; nothing to check without one.
Status check_sign_in_open(const SignInOpenCheck* open);

// The member as accepted outside text; 502 invalid response otherwise (also for a non-object).
Result<std::string_view> read_token_text(const Json& value, const char* member);
// Milliseconds since 1970 from the wall clock; 500 for a clock before 1970.
Result<std::int64_t> current_epoch_millis();

// The profile step: reads the profile with the game token and builds the session around it
// (`microsoft_app` left to the caller). Takes both tokens; they are wiped on failure.
Result<MinecraftSession> fetch_minecraft_profile(SignInClient& client, const SignInServices& services,
                                                 SecretBuffer minecraft_token, SecretBuffer refresh_token,
                                                 std::int64_t expires_at, const SignInOpenCheck* open);

// The Xbox Live, XSTS and game login steps after the identity platform's token was obtained.
struct MinecraftLogin {
  SecretBuffer access_token;
  std::int64_t expires_at = 0;
};
Result<MinecraftLogin> log_in_to_minecraft(SignInClient& client, const SignInServices& services,
                                           std::string_view microsoft_token, const SignInOpenCheck* open);

// The sign-in after the redirect: code exchange through to the profile (no storing).
Result<MinecraftSession> run_sign_in_chain(SignInClient& client, const SignInServices& services,
                                           std::string_view client_id, std::string_view code,
                                           std::string_view verifier, const SignInOpenCheck& open);

// A Microsoft session as read from a stored account.
struct SavedSession {
  std::string uuid;
  SecretBuffer minecraft_access_token;
  SecretBuffer microsoft_refresh_token;  // may be empty
  std::string microsoft_app;
  std::int64_t expires_at = 0;
};

// A fresh session from the stored refresh token, for the same player and client registration.
Result<MinecraftSession> refresh_account_tokens(SignInClient& client, const SignInServices& services,
                                                const SavedSession& saved);

}  // namespace tarvik
