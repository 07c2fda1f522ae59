#include "tarvik/backend/auth/token_chain.h"

#include <limits>

#include "tarvik/backend/auth/offline_uuid.h"
#include "tarvik/backend/auth/sign_in_secrets.h"
#include "tarvik/backend/content/content_download.h"

namespace tarvik {

namespace {

constexpr const char* kScope = "XboxLive.signin offline_access";
constexpr const char* kLoginRefused =
    "Minecraft Services refused Tarvik sign-in (HTTP 403). Check Minecraft Services access for Tarvik's registered "
    "application and account.";
constexpr const char* kXboxRefused = "Xbox Live refused the sign-in request.";

BackendError invalid() { return BackendError{kSignInInvalidResponse, 502}; }

Result<std::string> address(const std::string& base, std::string_view path) {
  auto a = service_address(base, path);
  if (!a) return fail(502, kSignInUnreachable);
  return std::move(*a);
}

// Copies a token into a wiped buffer.
SecretBuffer secret_copy(std::string_view text) { return SecretBuffer(std::string(text)); }

std::string xerr_message(const Json& reply, const SignInServices& services) {
  const Json* xerr = nullptr;
  if (reply.is_object())
    if (auto it = reply.find("XErr"); it != reply.end()) xerr = &*it;
  const bool non_negative =
      xerr && xerr->is_number_integer() && (xerr->is_number_unsigned() || xerr->get<std::int64_t>() >= 0);
  if (!non_negative) return kXboxRefused;
  switch (xerr->get<std::uint64_t>()) {
    case 2148916233u:
      return "Create an Xbox profile at " + services.xbox_website + " and try again.";
    case 2148916235u:
      return "Xbox Live is unavailable in this account's region.";
    case 2148916236u:
    case 2148916237u:
      return "Complete adult verification at " + services.xbox_website + " and try again.";
    case 2148916238u:
      return "This child account needs an adult Microsoft Family group.";
    default:
      return kXboxRefused;
  }
}

// 429 busy, anything but 200 refused.
Status expect_ok(int status) {
  if (status == 429) return fail(429, kMinecraftBusy);
  if (status != 200) return fail(502, kAccountServiceRefused);
  return {};
}

}  // namespace

Status check_sign_in_open(const SignInOpenCheck* open) {
  if (!open) return {};
  if (open->cancelled && open->cancelled->load()) return fail(409, kSignInCancelled);
  if (default_clock().monotonic_now() >= open->deadline) return fail(410, kSignInCodeExpired);
  return {};
}

Result<std::string_view> read_token_text(const Json& value, const char* member) {
  if (!value.is_object()) return fail(invalid());
  auto it = value.find(member);
  if (it == value.end() || !it->is_string()) return fail(invalid());
  std::string_view text = it->get_ref<const std::string&>();
  if (!token_text_ok(text)) return fail(invalid());
  return text;
}

Result<std::int64_t> current_epoch_millis() {
  auto since = default_clock().wall_now().time_since_epoch();
  if (since.count() < 0) return fail(500, kSignInUnavailable);
  return std::chrono::duration_cast<std::chrono::milliseconds>(since).count();
}

Result<MinecraftSession> fetch_minecraft_profile(SignInClient& client, const SignInServices& services,
                                                 SecretBuffer minecraft_token, SecretBuffer refresh_token,
                                                 std::int64_t expires_at, const SignInOpenCheck* open) {
  // Both tokens are wiped by their buffers on every early return.
  TARVIK_TRY(check_sign_in_open(open));
  auto where = address(services.minecraft_services, "/minecraft/profile");
  if (!where) return where.failure();
  auto reply = client.request(*where, SignInBearer{secret_copy(minecraft_token.view())});
  if (!reply) return reply.failure();
  TARVIK_TRY(expect_ok(reply->status));
  auto id = read_token_text(reply->value, "id");
  if (!id) return id.failure();
  auto uuid = simple_uuid(*id);
  if (!uuid) return fail(invalid());
  auto name = read_token_text(reply->value, "name");
  if (!name) return name.failure();
  if (!is_valid_offline_name(*name)) return fail(invalid());
  std::optional<std::string> skin;
  if (auto skins = reply->value.find("skins"); skins != reply->value.end() && skins->is_array()) {
    for (const auto& s : *skins) {
      if (!s.is_object()) continue;
      auto state = s.find("state");
      if (state == s.end() || !state->is_string() || *state != "ACTIVE") continue;
      auto url = s.find("url");
      if (url != s.end() && url->is_string()) skin = content::normalize_texture_url(url->get_ref<const std::string&>());
      break;
    }
  }
  TARVIK_TRY(check_sign_in_open(open));
  MinecraftSession session;
  session.uuid = std::move(*uuid);
  session.username = std::string(*name);
  session.minecraft_access_token = std::move(minecraft_token);
  session.microsoft_refresh_token = std::move(refresh_token);
  session.skin_url = std::move(skin);
  session.expires_at_millis = expires_at;
  return session;
}

Result<MinecraftLogin> log_in_to_minecraft(SignInClient& client, const SignInServices& services,
                                           std::string_view microsoft_token, const SignInOpenCheck* open) {
  // Xbox Live user token.
  auto user_auth = address(services.xbox_user_auth, "/user/authenticate");
  if (!user_auth) return user_auth.failure();
  Json user_body = {{"Properties",
                     {{"AuthMethod", "RPS"},
                      {"RpsTicket", "d=" + std::string(microsoft_token)},
                      {"SiteName", services.xbox_site_name}}},
                    {"RelyingParty", services.xbox_relying_party},
                    {"TokenType", "JWT"}};
  auto user = client.request(*user_auth, SignInJson{std::move(user_body)});
  if (!user) return user.failure();
  TARVIK_TRY(expect_ok(user->status));
  TARVIK_TRY(check_sign_in_open(open));
  auto user_token = read_token_text(user->value, "Token");
  if (!user_token) return user_token.failure();

  // XSTS authorization for the game services.
  auto xsts_address = address(services.xsts, "/xsts/authorize");
  if (!xsts_address) return xsts_address.failure();
  Json xsts_body = {{"Properties", {{"SandboxId", "RETAIL"}, {"UserTokens", Json::array({*user_token})}}},
                    {"RelyingParty", services.minecraft_relying_party},
                    {"TokenType", "JWT"}};
  auto xsts = client.request(*xsts_address, SignInJson{std::move(xsts_body)});
  if (!xsts) return xsts.failure();
  if (xsts->status != 200) return fail(403, xerr_message(xsts->value, services));
  const Json& claims = xsts->value.is_object() ? xsts->value.value("DisplayClaims", Json()) : Json();
  if (!claims.is_object()) return fail(invalid());
  auto xui = claims.find("xui");
  if (xui == claims.end() || !xui->is_array() || xui->empty() || !xui->front().is_object()) return fail(invalid());
  auto hash = read_token_text(xui->front(), "uhs");
  if (!hash) return hash.failure();
  auto xsts_token = read_token_text(xsts->value, "Token");
  if (!xsts_token) return xsts_token.failure();
  TARVIK_TRY(check_sign_in_open(open));

  // Game-service login with the Xbox identity.
  auto login_address = address(services.minecraft_services, "/authentication/login_with_xbox");
  if (!login_address) return login_address.failure();
  std::string identity = "XBL3.0 x=";
  identity.append(*hash).append(";").append(*xsts_token);
  auto login = client.request(*login_address, SignInJson{Json{{"identityToken", identity}}});
  wipe_string(identity);
  if (!login) return login.failure();
  if (login->status == 403) return fail(403, kLoginRefused);
  TARVIK_TRY(expect_ok(login->status));
  auto access = read_token_text(login->value, "access_token");
  if (!access) return access.failure();
  MinecraftLogin out;
  out.access_token = secret_copy(*access);
  auto expires = login->value.find("expires_in");
  if (expires == login->value.end() || !expires->is_number_integer()) return fail(invalid());
  std::int64_t seconds = expires->is_number_unsigned()
                             ? static_cast<std::int64_t>(std::min<std::uint64_t>(expires->get<std::uint64_t>(), 1u << 30))
                             : expires->get<std::int64_t>();
  if (seconds < 1 || seconds > 604'800) return fail(invalid());
  auto now = current_epoch_millis();
  if (!now) return now.failure();
  out.expires_at = *now + seconds * 1000;
  return out;
}

Result<MinecraftSession> run_sign_in_chain(SignInClient& client, const SignInServices& services,
                                           std::string_view client_id, std::string_view code,
                                           std::string_view verifier, const SignInOpenCheck& open) {
  TARVIK_TRY(check_sign_in_open(&open));
  auto token_address = address(services.identity_platform, "/consumers/oauth2/v2.0/token");
  if (!token_address) return token_address.failure();
  std::string redirect = "https://" + std::string(kSignInHost) + std::string(kNativeClientPath);
  SignInForm form;
  form.pairs.emplace_back("grant_type", secret_copy("authorization_code"));
  form.pairs.emplace_back("client_id", secret_copy(client_id));
  form.pairs.emplace_back("redirect_uri", secret_copy(redirect));
  form.pairs.emplace_back("code", secret_copy(code));
  form.pairs.emplace_back("code_verifier", secret_copy(verifier));
  form.pairs.emplace_back("scope", secret_copy(kScope));
  auto tokens = client.request(*token_address, std::move(form));
  if (!tokens) return tokens.failure();
  if (tokens->status != 200) return fail(401, "Microsoft could not complete sign-in. Start sign-in again.");
  auto access = read_token_text(tokens->value, "access_token");
  if (!access) return access.failure();
  auto refresh_text = read_token_text(tokens->value, "refresh_token");
  if (!refresh_text) return refresh_text.failure();
  SecretBuffer refresh = secret_copy(*refresh_text);
  TARVIK_TRY(check_sign_in_open(&open));
  auto login = log_in_to_minecraft(client, services, *access, &open);
  if (!login) return login.failure();
  auto session = fetch_minecraft_profile(client, services, std::move(login->access_token), std::move(refresh),
                                         login->expires_at, &open);
  if (!session) return session.failure();
  session->microsoft_app = std::string(client_id);
  return session;
}

Result<MinecraftSession> refresh_account_tokens(SignInClient& client, const SignInServices& services,
                                                const SavedSession& saved) {
  if (saved.microsoft_refresh_token.empty()) return fail(401, kSignInAgain);
  auto token_address = address(services.identity_platform, "/consumers/oauth2/v2.0/token");
  if (!token_address) return token_address.failure();
  SignInForm form;
  form.pairs.emplace_back("grant_type", secret_copy("refresh_token"));
  form.pairs.emplace_back("client_id", secret_copy(saved.microsoft_app));
  form.pairs.emplace_back("refresh_token", secret_copy(saved.microsoft_refresh_token.view()));
  form.pairs.emplace_back("scope", secret_copy(kScope));
  auto tokens = client.request(*token_address, std::move(form));
  if (!tokens) return tokens.failure();
  if (tokens->status != 200) return fail(401, "Microsoft could not renew this session. Sign in again.");
  if (!tokens->value.is_object()) return fail(invalid());
  // A reply without a new refresh token keeps the stored one in use.
  if (!tokens->value.contains("refresh_token"))
    tokens->value["refresh_token"] = std::string(saved.microsoft_refresh_token.view());
  auto access = read_token_text(tokens->value, "access_token");
  if (!access) return access.failure();
  auto refresh_text = read_token_text(tokens->value, "refresh_token");
  if (!refresh_text) return refresh_text.failure();
  SecretBuffer refresh = secret_copy(*refresh_text);
  auto login = log_in_to_minecraft(client, services, *access, nullptr);
  if (!login) return login.failure();
  auto session = fetch_minecraft_profile(client, services, std::move(login->access_token), std::move(refresh),
                                         login->expires_at, nullptr);
  if (!session) return session.failure();
  session->microsoft_app = saved.microsoft_app;
  if (session->uuid != saved.uuid) return fail(403, "Sign in again to verify the saved Minecraft profile.");
  return session;
}

}  // namespace tarvik
