#include "tarvik/backend/auth/launch_account.h"

#include "tarvik/backend/auth/offline_uuid.h"
#include "tarvik/backend/auth/sign_in_secrets.h"
#include "tarvik/backend/documents.h"
#include "tarvik/backend/profiles/profiles_lock.h"
#include "tarvik/base64.h"

namespace tarvik {

namespace {

constexpr std::size_t kMaxSealedText = 262'144;

BackendError unusable() { return BackendError{kProtectFailed, 500}; }

bool valid_username(const Json& v) { return v.is_string() && is_valid_offline_name(v.get_ref<const std::string&>()); }

bool is_offline(const Json& entry) {
  auto it = entry.find("accountType");
  return it != entry.end() && it->is_string() && *it == "OFFLINE";
}

// The stored session of a Microsoft entry; every unusable part is the one credentials error.
Result<SavedSession> read_saved_session(const AccountStoreShared& shared, const ActiveAccount& account) {
  const Json& entry = account.entry;
  if (!entry.is_object()) return fail(unusable());
  if (auto type = entry.find("accountType");
      type != entry.end() && !type->is_null() && !(type->is_string() && *type == "MICROSOFT"))
    return fail(unusable());
  auto uuid_member = entry.find("uuid");
  if (uuid_member == entry.end() || !uuid_member->is_string()) return fail(unusable());
  auto uuid = simple_uuid(uuid_member->get_ref<const std::string&>());
  if (!uuid) return fail(unusable());
  if (!valid_username(entry.value("username", Json()))) return fail(unusable());

  SavedSession saved;
  saved.uuid = *uuid;
  if (auto expiry = entry.find("accessTokenExpiresAtEpochMillis"); expiry != entry.end()) {
    if (expiry->is_number_unsigned()) {
      auto v = expiry->get<std::uint64_t>();
      saved.expires_at = v <= static_cast<std::uint64_t>(INT64_MAX) ? static_cast<std::int64_t>(v) : 0;
    } else if (expiry->is_number_integer()) {
      saved.expires_at = expiry->get<std::int64_t>();
    }
  }

  std::optional<Payload> payload;
  if (auto sealed = entry.find("protectedCredentials"); sealed != entry.end() && !sealed->is_null()) {
    if (!sealed->is_string()) return fail(unusable());
    const auto& text = sealed->get_ref<const std::string&>();
    if (text.empty() || text.size() > kMaxSealedText || !account.credential_store) return fail(unusable());
    auto bytes = base64_decode(text);
    if (!bytes) return fail(unusable());
    auto plain = unseal_account_tokens(shared, account.credential_store, saved.uuid, *bytes);
    wipe_string(*bytes);
    if (!plain) return fail(unusable());
    payload = read_payload(plain->view());
  } else {
    // An entry written before tokens were sealed: its plain members, read through the same form.
    auto access = entry.find("minecraftAccessToken");
    if (access == entry.end() || !access->is_string()) return fail(unusable());
    std::optional<std::string_view> refresh;
    if (auto r = entry.find("microsoftRefreshToken"); r != entry.end() && !r->is_null()) {
      if (!r->is_string()) return fail(unusable());
      refresh = r->get_ref<const std::string&>();
    }
    SecretBuffer text = write_account_token_payload(access->get_ref<const std::string&>(), refresh);
    payload = read_payload(text.view());
  }
  if (!payload || !token_text_ok(payload->minecraft_access_token.view())) return fail(unusable());
  if (payload->microsoft_refresh_token && !payload->microsoft_refresh_token->empty() &&
      !token_text_ok(payload->microsoft_refresh_token->view()))
    return fail(unusable());
  saved.minecraft_access_token = std::move(payload->minecraft_access_token);
  if (payload->microsoft_refresh_token) saved.microsoft_refresh_token = std::move(*payload->microsoft_refresh_token);
  saved.microsoft_app = select_microsoft_app(shared.settings, entry);
  return saved;
}

SecretBuffer copy_secret(const SecretBuffer& s) { return SecretBuffer(std::string(s.view())); }

}  // namespace

Result<LaunchAccount> prepare_launch_account(BackendState& state, const ActiveAccount& chosen, SignInClient& client) {
  if (is_offline(chosen.entry)) {
    auto again = active_account_route(state, chosen);
    if (!again) return again.failure();
    return LaunchAccount{std::move(again).value(), nullptr, std::nullopt, std::nullopt};
  }
  LaunchAccount launch;
  launch.lock_owner = state.launch_account_mutex;
  launch.lock.emplace(launch.lock_owner->lock());
  if (launch.lock->poisoned()) return fail(document_unreadable());

  auto again = active_account_route(state, chosen);
  if (!again) return again.failure();
  auto saved = read_saved_session(account_store(state), *again);
  if (!saved) return saved.failure();

  std::optional<MinecraftSession> session;
  const SignInServices& services = sign_in_services(state);
  bool confirm = true;
  if (saved->expires_at > 0 || !saved->microsoft_refresh_token.empty()) {
    auto now = current_epoch_millis();
    if (!now) return now.failure();
    if (saved->expires_at <= *now + kRefreshMarginMillis) {
      auto refreshed = refresh_account_tokens(client, services, *saved);
      if (!refreshed) return refreshed.failure();
      session = std::move(refreshed).value();
      confirm = false;
    } else {
      auto later = current_epoch_millis();
      if (!later) return later.failure();
      if (saved->expires_at <= *later + kRefreshMarginMillis) return fail(401, "The saved Minecraft session has expired.");
    }
  }
  if (confirm) {
    auto confirmed = fetch_minecraft_profile(client, services, copy_secret(saved->minecraft_access_token),
                                             copy_secret(saved->microsoft_refresh_token), saved->expires_at, nullptr);
    if (!confirmed) return confirmed.failure();
    session = std::move(confirmed).value();
    session->microsoft_app = saved->microsoft_app;
  }
  if (session->uuid != saved->uuid) return fail(403, "Sign in again to verify the saved Minecraft profile.");

  auto stored = store_refreshed_account(state, *again, *session);
  if (!stored) return stored.failure();
  launch.account = std::move(stored).value();
  launch.session = std::move(session);
  return launch;
}

Result<std::string_view> read_launch_username(const LaunchAccount& launch) {
  const Json& entry = launch.account.entry;
  auto it = entry.is_object() ? entry.find("username") : entry.end();
  if (!entry.is_object() || it == entry.end() || !it->is_string()) return fail(document_unreadable());
  return std::string_view(it->get_ref<const std::string&>());
}

bool read_launch_account_type(const LaunchAccount& launch) {
  return launch.account.entry.is_object() && is_offline(launch.account.entry);
}

Status check_launch_account_unchanged(BackendState& state, std::string_view profile_id, const Json& profile_at_start,
                                      LaunchFinalCheck& launch) {
  auto drop = [&] {
    if (launch.drop_prepared_launch) launch.drop_prepared_launch();
  };
  auto profiles = lock_profiles(state);
  if (!profiles) {
    drop();
    return profiles.failure();
  }
  auto now = read_profile_document(state.home, profile_id);
  if (!now) {
    drop();
    return now.failure();
  }
  if (*now != profile_at_start) {
    drop();
    return fail(409, "The profile settings changed. Start Minecraft again.");
  }
  return switch_active_account_locked(state, launch);
}

}  // namespace tarvik
