#pragma once
// The small rules of the Microsoft sign-in: random verifier and state texts, the PKCE challenge,
// reading the redirect address's query, and the rule for codes and tokens that come from outside.
#include <map>
#include <optional>
#include <string>
#include <string_view>

#include "tarvik/result.h"
#include "tarvik/secret.h"
#include "tarvik/url.h"

namespace tarvik {

inline constexpr const char* kSignInUnavailable = "Sign-in state is unavailable.";
inline constexpr std::size_t kMaxOutsideText = 65536;

// 32 random bytes as URL-safe Base64 without padding (43 characters); 500 "Sign-in state is
// unavailable." when the system source fails.
Result<SecretBuffer> random_urlsafe_token();
// The "S256" challenge: SHA-256 of the verifier, URL-safe Base64 without padding.
std::string pkce_challenge(std::string_view verifier);
// URL-safe Base64 (RFC 4648 section 5) without padding.
std::string base64url_encode(std::string_view bytes);

// Decoded query key to decoded value; the values may hold a code, so they are wiped on release.
using RedirectQuery = std::map<std::string, SecretBuffer, std::less<>>;
// The query as form fields; nothing when a decoded key repeats.
std::optional<RedirectQuery> read_redirect_query(const Url& address);
std::optional<std::string_view> read_callback_state(const RedirectQuery& query);
bool read_callback_error(const RedirectQuery& query);
// Takes "code" out of the map.
std::optional<SecretBuffer> read_callback_code(RedirectQuery& query);
// The text when it is an accepted outside text, otherwise nothing (the refused text is wiped).
std::optional<SecretBuffer> check_callback_value(std::optional<SecretBuffer> value);
// 1 to 65536 bytes, no code point below 32 nor from 127 to 159 (a space is allowed).
bool token_text_ok(std::string_view text);
// {"minecraftAccessToken":"…","microsoftRefreshToken":"…" or null}, compact.
SecretBuffer write_account_token_payload(std::string_view access_token, const std::optional<std::string_view>& refresh);

}  // namespace tarvik
