#pragma once
// The transport of the Microsoft sign-in chain: one operation that sends one request to an
// outside service and hands back its status and JSON answer, and the settings that say where
// those services are. Tests give the back end another transport or point the settings at
// loopback fixtures.
#include <chrono>
#include <cstdint>
#include <string>
#include <utility>
#include <variant>
#include <vector>

#include "tarvik/backend/backend_state.h"
#include "tarvik/json_io.h"
#include "tarvik/result.h"
#include "tarvik/secret.h"
#include "tarvik/sign_in_settings.h"

namespace tarvik {

inline constexpr const char* kSignInUnreachable = "Could not reach the sign-in service. Try again.";
inline constexpr const char* kSignInInvalidResponse = "The sign-in service returned an invalid response.";
inline constexpr const char* kMinecraftBusy = "Minecraft is busy with this account. Try again in a minute.";
inline constexpr const char* kAccountServiceRefused = "The account service refused the sign-in request.";
inline constexpr std::size_t kMaxSignInReplyBytes = 1024 * 1024;

// Where the outside services of the sign-in are: base addresses ("https://" and a host) and the
// identifiers the requests carry. Tokens only ever go to https bases (plain http is taken for a
// loopback host alone, which only tests configure).
struct SignInServices {
  std::string identity_platform = "https://" + std::string(kSignInHost);
  std::string xbox_user_auth = "https://user.auth.xboxlive.com";
  std::string xsts = "https://xsts.auth.xboxlive.com";
  std::string minecraft_services = "https://api.minecraftservices.com";
  std::string session_service = "https://sessionserver.mojang.com";
  // "SiteName" of the user authentication: the host of that service.
  std::string xbox_site_name = "user.auth.xboxlive.com";
  std::string xbox_relying_party = "http://auth.xboxlive.com";
  std::string minecraft_relying_party = "rp://api.minecraftservices.com/";
  // Named in two of the Xbox Live messages.
  std::string xbox_website = "xbox.com";
  std::chrono::milliseconds connect_timeout{8'000};
  std::chrono::milliseconds total_timeout{18'000};
  std::chrono::milliseconds join_total_timeout{15'000};
};

// The built-in addresses, each replaced by its setting when that is set:
// TARVIK_IDENTITY_PLATFORM_URL, TARVIK_XBOX_USER_AUTH_URL, TARVIK_XSTS_URL,
// TARVIK_MINECRAFT_SERVICES_URL and TARVIK_SESSION_SERVICE_URL. The back end takes them once, as
// it starts.
SignInServices sign_in_services_from_settings();

// The base address joined with `path`; nothing when the base is not a plain https origin (or
// http on a loopback host).
std::optional<std::string> service_address(const std::string& base, std::string_view path);

// What one request carries: a JSON body, form pairs in order, or a bearer token for a GET.
struct SignInJson {
  Json value;
};
struct SignInForm {
  std::vector<std::pair<std::string, SecretBuffer>> pairs;
};
struct SignInBearer {
  SecretBuffer token;
};
using SignInRequestBody = std::variant<SignInJson, SignInForm, SignInBearer>;

struct SignInAnswer {
  int status = 0;
  Json value;  // null when a non-200 answer was not JSON
};
using SignInReply = Result<SignInAnswer>;

class SignInClient {
 public:
  virtual ~SignInClient() = default;
  virtual SignInReply request(const std::string& address, const SignInRequestBody& body) = 0;
};

// The shipped transport: a fresh HTTP client per request, no redirects followed, the time limits
// of the settings, answers of at most 1 MiB, the answer's buffer wiped.
class HttpSignInClient final : public SignInClient {
 public:
  explicit HttpSignInClient(std::chrono::milliseconds connect_timeout = std::chrono::milliseconds(8'000),
                            std::chrono::milliseconds total_timeout = std::chrono::milliseconds(18'000))
      : connect_timeout_(connect_timeout), total_timeout_(total_timeout) {}
  SignInReply request(const std::string& address, const SignInRequestBody& body) override;

 private:
  std::chrono::milliseconds connect_timeout_;
  std::chrono::milliseconds total_timeout_;
};

// "a=b&c=d" with the pairs form-encoded (a space as "+", everything but letters, digits and
// "*-._" percent-escaped).
std::string form_encode(std::string_view text);

// The sign-in parts of the network context.
SignInClient& sign_in_client(BackendState& state);
std::shared_ptr<SignInClient> shared_sign_in_client(BackendState& state);
SignInServices& sign_in_services(BackendState& state);

}  // namespace tarvik
