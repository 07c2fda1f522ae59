#include "tarvik/backend/auth/vault.h"

#include "tarvik/backend/auth/account_store.h"
#include "tarvik/backend/route_handlers.h"
#include "tarvik/backend/router.h"
#include "tarvik/text.h"

namespace tarvik {

namespace {

BackendError unavailable() { return BackendError{kVaultUnavailable, 503}; }

bool valid_prefix(std::string_view p) {
  if (p.empty() || p.size() > 64) return false;
  for (char c : p) {
    bool ok = (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') || c == '-' || c == '.' ||
              c == '_';
    if (!ok) return false;
  }
  return true;
}

bool valid_vault_text(std::string_view text) {
  if (text.empty() || text.size() > kMaxVaultTextBytes) return false;
  for (unsigned char c : text)
    if (c < 0x20 || c > 0x7E) return false;
  return true;
}

SecretStore& secrets(BackendState& state) { return *account_store(state).secrets; }

}  // namespace

std::string vault_credential_name(const Environment& env) {
  std::string prefix = "Tarvik";
  auto custom = env.get("TARVIK_VAULT_PREFIX");
  if (custom && valid_prefix(*custom)) {
    prefix = *custom;
  } else if (auto flavor = env.get("TARVIK_FLAVOR"); flavor && *flavor == "canary") {
    prefix = "TarvikCanary";
  }
  return prefix + "/com.wendrake.tarvik.account/tarvik";
}

Result<std::optional<SecretBuffer>> read_vault_entry(SecretStore& store, std::string_view name) {
  auto read = store.read_credential(name);
  if (!read) return fail(unavailable());
  if (!*read) return std::optional<SecretBuffer>{};
  return std::optional<SecretBuffer>{std::move((*read)->secret)};
}

Result<void> write_vault_entry(SecretStore& store, std::string_view name, std::string_view bytes) {
  if (bytes.size() > 0xFFFFFFFFu) return fail(unavailable());
  if (!store.write_credential(name, kVaultUserName, bytes)) return fail(unavailable());
  return {};
}

Result<Json> serve_read_vault(BackendState& state, const Environment& env) {
  auto read = read_vault_entry(secrets(state), vault_credential_name(env));
  if (!read) return read.failure();
  if (!*read) return Json{{"value", nullptr}};
  SecretBuffer secret = std::move(**read);
  if (!is_valid_utf8(secret.view())) return fail(400, kInvalidSavedSignIn);
  if (!valid_vault_text(secret.view())) return Json{{"value", nullptr}};
  // The reply's copy is the only one that leaves; the router wipes it once it is answered.
  return Json{{"value", std::string(secret.view())}};
}

Result<Json> serve_write_vault(BackendState& state, const Environment& env, std::string_view text) {
  if (!valid_vault_text(text)) return fail(400, kInvalidSavedSignIn);
  TARVIK_TRY(write_vault_entry(secrets(state), vault_credential_name(env), text));
  return Json{{"ok", true}};
}

Result<Json> serve_delete_vault(BackendState& state, const Environment& env) {
  if (!secrets(state).delete_credential(vault_credential_name(env))) return fail(unavailable());
  return Json{{"ok", true}};
}

void register_vault_handlers() {
  register_route_handler("serve_read_vault", [](RouteCall& c) { return serve_read_vault(c.state, SystemEnvironment()); });
  register_route_handler("serve_write_vault", [](RouteCall& c) -> Result<Json> {
    const Json& value = c.fields["value"];
    if (!value.is_string()) return fail(400, kMissingField);
    return serve_write_vault(c.state, SystemEnvironment(), value.get_ref<const std::string&>());
  });
  register_route_handler("serve_delete_vault",
                         [](RouteCall& c) { return serve_delete_vault(c.state, SystemEnvironment()); });
}

}  // namespace tarvik
