#include "tarvik/backend/auth/sign_in_client.h"

#include "tarvik/backend/auth/microsoft_sign_in.h"
#include "tarvik/backend/game/service_hosts.h"
#include "tarvik/http/http_client.h"
#include "tarvik/url.h"

namespace tarvik {

namespace {

bool loopback_host(const std::string& host) { return host == "127.0.0.1" || host == "localhost" || host == "[::1]"; }

// Builds the HTTP request of one sign-in request; its body and headers may hold secrets and are
// wiped by the caller.
http::HttpRequest build_request(const std::string& address, const SignInRequestBody& body) {
  http::HttpRequest r;
  r.url = address;
  r.headers.emplace_back("Accept", "application/json");
  if (const auto* json = std::get_if<SignInJson>(&body)) {
    r.method = http::Method::Post;
    r.headers.emplace_back("Content-Type", "application/json");
    r.body = json->value.dump();
  } else if (const auto* form = std::get_if<SignInForm>(&body)) {
    r.method = http::Method::Post;
    r.headers.emplace_back("Content-Type", "application/x-www-form-urlencoded");
    for (const auto& [key, value] : form->pairs) {
      if (!r.body.empty()) r.body += '&';
      r.body += form_encode(key);
      r.body += '=';
      std::string encoded = form_encode(value.view());
      r.body += encoded;
      wipe_string(encoded);
    }
  } else {
    const auto& bearer = std::get<SignInBearer>(body);
    r.method = http::Method::Get;
    std::string header = "Bearer ";
    header += bearer.token.view();
    r.headers.emplace_back("Authorization", std::move(header));
  }
  return r;
}

void wipe_request(http::HttpRequest& r) {
  wipe_string(r.body);
  for (auto& [name, value] : r.headers) wipe_string(value);
}

}  // namespace

std::optional<std::string> service_address(const std::string& base, std::string_view path) {
  auto url = parse_url(base);
  if (!url || url->has_credentials() || url->query || url->fragment || url->host.empty()) return std::nullopt;
  if (url->path != "/" && !url->path.empty()) return std::nullopt;
  if (url->scheme != "https" && !(url->scheme == "http" && loopback_host(url->host))) return std::nullopt;
  std::string out = url->origin();
  out += path;
  return out;
}

std::string form_encode(std::string_view text) {
  static constexpr char kHex[] = "0123456789ABCDEF";
  std::string out;
  out.reserve(text.size() * 3);
  for (unsigned char c : text) {
    if ((c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') || c == '*' || c == '-' ||
        c == '.' || c == '_') {
      out += static_cast<char>(c);
    } else if (c == ' ') {
      out += '+';
    } else {
      out += '%';
      out += kHex[c >> 4];
      out += kHex[c & 15];
    }
  }
  return out;
}

SignInReply HttpSignInClient::request(const std::string& address, const SignInRequestBody& body) {
  http::HttpPolicy policy;
  policy.connect_timeout = connect_timeout_;
  policy.total_timeout = total_timeout_;
  policy.follow_redirects = false;
  policy.max_body_bytes = kMaxSignInReplyBytes;
  http::HttpRequest request = build_request(address, body);
  auto sent = http::HttpClient(policy).send(request);
  wipe_request(request);
  if (!sent) {
    if (sent.error().kind == http::HttpErrorKind::TooLarge) return fail(502, kSignInInvalidResponse);
    return fail(502, kSignInUnreachable);
  }
  http::HttpResponse& response = sent.value();
  if (response.body.size() > kMaxSignInReplyBytes) {
    wipe_string(response.body);
    return fail(502, kSignInInvalidResponse);
  }
  SignInAnswer answer;
  answer.status = static_cast<int>(response.status);
  answer.value = Json::parse(response.body, nullptr, false);
  wipe_string(response.body);
  if (answer.value.is_discarded()) {
    if (answer.status == 200) return fail(502, kSignInInvalidResponse);
    answer.value = nullptr;
  }
  return answer;
}

SignInServices sign_in_services_from_settings() {
  SignInServices s;
  const std::pair<const char*, std::string*> settings[] = {
      {"TARVIK_IDENTITY_PLATFORM_URL", &s.identity_platform},
      {"TARVIK_XBOX_USER_AUTH_URL", &s.xbox_user_auth},
      {"TARVIK_XSTS_URL", &s.xsts},
      {"TARVIK_MINECRAFT_SERVICES_URL", &s.minecraft_services},
      {"TARVIK_SESSION_SERVICE_URL", &s.session_service},
  };
  for (const auto& [name, field] : settings)
    if (auto base = base_address_setting(name)) *field = std::move(*base);
  return s;
}

NetworkContext::NetworkContext()
    : microsoft_sign_in(std::make_shared<MicrosoftSignIn>()),
      sign_in_client(std::make_shared<HttpSignInClient>()),
      sign_in_services(std::make_shared<SignInServices>(sign_in_services_from_settings())) {}

NetworkContext::~NetworkContext() = default;

SignInClient& sign_in_client(BackendState& state) { return *state.network->sign_in_client; }
std::shared_ptr<SignInClient> shared_sign_in_client(BackendState& state) { return state.network->sign_in_client; }
SignInServices& sign_in_services(BackendState& state) { return *state.network->sign_in_services; }

}  // namespace tarvik
