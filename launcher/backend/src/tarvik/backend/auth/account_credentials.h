#pragma once
// The sealed tokens of a Microsoft game account: sealing through the user's secret store with
// the sealing label and the account UUID bound in, the plain payload inside the seal, and the
// two writes that store tokens (a fresh sign-in, and the launch's refreshed session).
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <utility>

#include "tarvik/backend/auth/account_store.h"
#include "tarvik/secret.h"

namespace tarvik {

// A signed-in (or freshly refreshed) Microsoft game account.
struct SignedInAccount {
  std::string uuid;  // 32 lower-case hexadecimal digits
  std::string username;
  SecretBuffer minecraft_access_token;
  SecretBuffer microsoft_refresh_token;  // may be empty
  std::optional<std::string> skin_url;
  std::string microsoft_app;
  std::int64_t expires_at_millis = 0;
};

enum class SealDirection { Seal, Unseal };
// Seals or unseals `data` with the entropy text `label` + "|" + `account_uuid` as the seal's
// associated data; every failure is 500 "Could not protect the account credentials ...".
Result<SecretBuffer> protect_credentials(SecretStore& store, std::string_view data, std::string_view label,
                                         std::string_view account_uuid, SealDirection direction);

// The plain text sealed into `protectedCredentials`:
// {"minecraftAccessToken": ..., "microsoftRefreshToken": ...}, the second only when non-empty.
SecretBuffer write_credentials_payload(std::string_view access_token, std::string_view refresh_token);

struct Payload {
  SecretBuffer minecraft_access_token;
  std::optional<SecretBuffer> microsoft_refresh_token;  // none for null or absent
};
// Reads the payload: an object (other members ignored, none repeated) or an array of exactly the
// two values; nothing but white space after it. Nothing for any other text.
std::optional<Payload> read_payload(std::string_view bytes);

// The plain payload of a sealed blob; the scheme must be "dpapi-v1". The current label is tried
// first, then the legacy label when one is set.
Result<SecretBuffer> unseal_account_tokens(const AccountStoreShared& shared,
                                           const std::optional<std::string>& credential_store,
                                           std::string_view account_uuid, std::string_view sealed_bytes);

// The client registration to refresh a stored account with.
const std::string& select_microsoft_app(const AccountStoreSettings& settings, const Json& entry);

// The scheme name to record and the new stored entry, with the tokens sealed.
Result<std::pair<std::string, Json>> build_microsoft_account_entry(AccountStoreShared& shared,
                                                                   const SignedInAccount& account,
                                                                   const Json* credential_store);

// Adds or updates the signed-in account in `account.json` and makes it active.
Status store_signed_in_account(BackendState& state, const SignedInAccount& account);

// The launch's write-back of a refreshed session for the account it read before (`expected`):
// refused with 409 when the active account changed meanwhile; keeps the selection token so the
// launch's records stay valid. Answers the fresh active account.
Result<ActiveAccount> store_refreshed_account(BackendState& state, const ActiveAccount& expected,
                                              const SignedInAccount& refreshed);

}  // namespace tarvik
