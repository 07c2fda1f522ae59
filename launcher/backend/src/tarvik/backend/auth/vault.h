#pragma once
// The saved sign-in of the maker's service: one credential of the user's secret store, read,
// written and deleted through /vault/tarvik. The stored text is opaque here.
#include <optional>
#include <string>
#include <string_view>

#include "tarvik/backend/backend_state.h"
#include "tarvik/platform/known_folders.h"
#include "tarvik/platform/secret_store.h"
#include "tarvik/result.h"
#include "tarvik/secret.h"

namespace tarvik {

inline constexpr const char* kVaultUserName = "Tarvik account";
inline constexpr const char* kVaultUnavailable = "Could not reach the system credential store.";
inline constexpr const char* kInvalidSavedSignIn = "Invalid saved sign-in.";
inline constexpr std::size_t kMaxVaultTextBytes = 2048;

// "<prefix>/com.wendrake.tarvik.account/tarvik"; the prefix is TARVIK_VAULT_PREFIX when it is
// 1 to 64 ASCII letters, digits, "-", "." or "_", else "TarvikCanary" for the canary flavour,
// else "Tarvik".
std::string vault_credential_name(const Environment& env);

// The credential's secret, nothing when there is none, or 503.
Result<std::optional<SecretBuffer>> read_vault_entry(SecretStore& store, std::string_view name);
Result<void> write_vault_entry(SecretStore& store, std::string_view name, std::string_view bytes);

// The route handlers. A read answers {"value": text or null}: a stored text of another shape
// reads as none, bytes that are not UTF-8 are 400.
Result<Json> serve_read_vault(BackendState& state, const Environment& env);
Result<Json> serve_write_vault(BackendState& state, const Environment& env, std::string_view text);
Result<Json> serve_delete_vault(BackendState& state, const Environment& env);

void register_vault_handlers();

}  // namespace tarvik
