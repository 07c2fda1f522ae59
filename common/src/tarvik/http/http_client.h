#pragma once
// The one HTTP layer (libcurl). Each user builds an HttpClient with its own policy: time
// limits, redirect rules, https-only, body caps and user agent. Failures come back as values;
// nothing here throws across a thread and nothing here logs (header values may be secrets).
#include <chrono>
#include <cstddef>
#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "tarvik/result.h"
#include "tarvik/url.h"

namespace tarvik::http {

enum class HttpErrorKind {
  InvalidUrl,        // the address does not parse or uses a scheme we do not speak
  InsecureScheme,    // plain http where the policy asks for https
  Connect,           // name resolution or TCP connection failed
  Tls,               // handshake or certificate check failed
  Timeout,           // connect, total or low-speed limit reached
  TooLarge,          // the body went over the policy's cap
  RedirectRefused,   // a redirect target failed the policy's checks
  TooManyRedirects,  // more hops than the policy allows
  HttpStatus,        // an answer outside 200..299 where the caller asked for success only
  Aborted,           // the caller's sink or cancel check stopped the transfer
  Network,           // sending or receiving failed for another reason
};

std::string_view to_string(HttpErrorKind kind);

struct HttpError {
  HttpErrorKind kind = HttpErrorKind::Network;
  long status = 0;     // the answer's status when one was received (redirects, HttpStatus)
  std::string detail;  // a short technical text; never holds header values or bodies
};

// Where configured host names really connect, and which certificate authorities to trust.
// Used to point service hosts at a loopback fixture without touching any address rule.
struct ConnectionRoute {
  std::vector<std::string> connect_to;  // "host:port:connect-host:connect-port" (port may be empty)
  std::string ca_file;                  // PEM bundle; empty keeps the system store
};

// A process-wide route for tests. A policy's own route takes precedence.
void set_test_connection_route(std::optional<ConnectionRoute> route);
std::optional<ConnectionRoute> test_connection_route();

struct HttpPolicy {
  std::chrono::milliseconds connect_timeout{10'000};
  std::chrono::milliseconds total_timeout{120'000};  // whole request including redirects; 0: none
  // Abort when fewer than `low_speed_bytes` per second arrive for `low_speed_window`.
  std::uint32_t low_speed_bytes = 0;
  std::chrono::seconds low_speed_window{0};

  bool follow_redirects = false;
  int max_redirects = 5;              // hops followed; one more is TooManyRedirects
  bool https_only = false;            // the first address and every hop
  bool https_only_redirects = false;  // only the hops
  // Asked for every hop's target before it is followed; false refuses the redirect.
  std::function<bool(const Url&)> redirect_allowed;

  std::optional<std::uint64_t> max_body_bytes;
  std::string user_agent;
  std::optional<ConnectionRoute> route;
};

enum class Method { Get, Post, Put, Delete };

struct HttpRequest {
  Method method = Method::Get;
  std::string url;
  std::vector<std::pair<std::string, std::string>> headers;
  std::string body;
  // Overrides the policy's total time limit for this request alone.
  std::optional<std::chrono::milliseconds> total_timeout;
  // Polled while the transfer runs; true aborts it (HttpErrorKind::Aborted).
  std::function<bool()> cancelled;
};

struct HttpResponse {
  long status = 0;
  std::vector<std::pair<std::string, std::string>> headers;  // of the final answer
  std::string body;       // empty for a streamed success
  std::string final_url;  // the address that gave the final answer
  std::uint64_t body_bytes = 0;

  // First header of that name (ASCII case ignored).
  std::optional<std::string> header(std::string_view name) const;
  bool success() const { return status >= 200 && status <= 299; }
};

// Receives the body of a 2xx answer in order; false stops the transfer (Aborted).
using BodySink = std::function<bool(std::string_view chunk)>;

class HttpClient {
 public:
  explicit HttpClient(HttpPolicy policy = {});

  // The whole answer, body collected in memory (within the policy's cap). Any status is
  // returned as a response; redirects are followed per the policy.
  Result<HttpResponse, HttpError> send(const HttpRequest& request) const;
  // A 2xx body goes to the sink chunk by chunk; any other answer's body is collected in the
  // response as with send().
  Result<HttpResponse, HttpError> stream(const HttpRequest& request, const BodySink& sink) const;
  // As send(), but an answer outside 200..299 is an HttpStatus error.
  Result<HttpResponse, HttpError> send_expect_success(const HttpRequest& request) const;

  const HttpPolicy& policy() const { return policy_; }

 private:
  HttpPolicy policy_;
};

// A GET request for an address.
inline HttpRequest get_request(std::string url) {
  HttpRequest r;
  r.url = std::move(url);
  return r;
}

}  // namespace tarvik::http
