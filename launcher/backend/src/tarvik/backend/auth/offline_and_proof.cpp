#include "tarvik/backend/auth/offline_and_proof.h"

#include "tarvik/backend/auth/offline_uuid.h"
#include "tarvik/backend/route_handlers.h"
#include "tarvik/http/http_client.h"

namespace tarvik {

namespace {

constexpr const char* kInvalidCheck = "Invalid account check.";
constexpr const char* kSignInToCheck = "Sign in with Microsoft again to check this account.";
constexpr const char* kServiceUnreachable = "Couldn't reach Minecraft's account service. Try again in a moment.";

bool valid_server_id(const Json* id) {
  if (!id || !id->is_string()) return false;
  const auto& s = id->get_ref<const std::string&>();
  if (s.size() != 40) return false;
  for (char c : s)
    if (!((c >= '0' && c <= '9') || (c >= 'a' && c <= 'f'))) return false;
  return true;
}

// The join at the session service: its status, or nothing when it could not be made or sent.
std::optional<long> join_session(const SignInServices& services, const MinecraftSession& session,
                                 const std::string& server_id) {
  auto address = service_address(services.session_service, "/session/minecraft/join");
  if (!address) return std::nullopt;
  http::HttpPolicy policy;
  policy.connect_timeout = services.connect_timeout;
  policy.total_timeout = services.join_total_timeout;
  policy.follow_redirects = false;
  policy.max_body_bytes = 64 * 1024;
  http::HttpRequest request;
  request.method = http::Method::Post;
  request.url = *address;
  request.headers.emplace_back("Content-Type", "application/json");
  request.body = Json{{"accessToken", std::string(session.minecraft_access_token.view())},
                      {"selectedProfile", session.uuid},
                      {"serverId", server_id}}
                     .dump();
  auto sent = http::HttpClient(policy).send(request);
  wipe_string(request.body);
  if (!sent) return std::nullopt;
  return sent->status;
}

}  // namespace

Result<Json> serve_add_offline_account(BackendState& state, std::string_view name) {
  if (!is_valid_offline_name(name)) return fail(400, kOfflineRule);
  std::string uuid = offline_player_uuid(name);
  return store_offline_account(state, "OFFLINE:" + uuid, std::string(name), uuid);
}

Result<Json> serve_account_proof(BackendState& state, const Json* server_id) {
  if (!valid_server_id(server_id)) return fail(400, kInvalidCheck);
  auto active = read_active_account_locked(state);
  if (!active) return active.failure();
  if (auto type = active->entry.find("accountType");
      type != active->entry.end() && type->is_string() && *type == "OFFLINE")
    return fail(409, "Choose your Microsoft account in the launcher first.");
  auto launch = prepare_launch_account(state, *active, sign_in_client(state));
  if (!launch) return launch.failure();
  if (!launch->session || launch->session->minecraft_access_token.empty()) return fail(401, kSignInToCheck);
  auto status = join_session(sign_in_services(state), *launch->session, server_id->get<std::string>());
  if (!status) return fail(503, kServiceUnreachable);
  if (*status == 401 || *status == 403) return fail(401, kSignInToCheck);
  if (*status < 200 || *status > 299) return fail(503, kServiceUnreachable);
  return Json{{"ok", true}, {"name", launch->session->username}, {"uuid", launch->session->uuid}};
}

void register_offline_and_proof_handlers() {
  register_route_handler("serve_add_offline_account", [](RouteCall& c) {
    return serve_add_offline_account(c.state, c.fields["name"].get_ref<const std::string&>());
  });
  register_route_handler("serve_account_proof", [](RouteCall& c) {
    const Json* id = nullptr;
    if (c.body.is_object())
      if (auto it = c.body.find("serverId"); it != c.body.end()) id = &*it;
    return serve_account_proof(c.state, id);
  });
}

}  // namespace tarvik
