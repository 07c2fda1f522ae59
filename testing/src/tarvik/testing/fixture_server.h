#pragma once
// Loopback fixture servers for tests: plain HTTP or HTTPS on 127.0.0.1 with an ephemeral
// port, routes registered by the test, scripted answers, request counting per path, and a
// certificate authority made at run time so the HTTP layer's usual certificate checks apply.
#include <atomic>
#include <chrono>
#include <condition_variable>
#include <filesystem>
#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <string_view>
#include <thread>
#include <utility>
#include <vector>

#include "tarvik/http/http_client.h"

namespace tarvik::testing {

// The host names the fixtures answer for by default.
std::vector<std::string> default_fixture_hosts();

// A certificate authority (EC P-256) and one server certificate for the given names, written
// as PEM files into `folder`. Host names that parse as IPv4 addresses become IP entries.
class TestCertificateAuthority {
 public:
  explicit TestCertificateAuthority(const std::filesystem::path& folder,
                                    const std::vector<std::string>& names = default_fixture_hosts());
  const std::filesystem::path& ca_cert() const { return ca_cert_; }
  const std::filesystem::path& server_cert() const { return server_cert_; }
  const std::filesystem::path& server_key() const { return server_key_; }

 private:
  std::filesystem::path ca_cert_, server_cert_, server_key_;
};

struct FixtureRequest {
  std::string method;
  std::string path;
  std::string query;  // raw text after "?" (empty when none)
  std::multimap<std::string, std::string> headers;
  std::string body;
  std::string host;  // the Host header
};

struct FixtureResponse {
  int status = 200;
  std::vector<std::pair<std::string, std::string>> headers;
  std::string body;
  // Holds the answer back until the fixture stops or release_stalled() is called (for time-limit
  // tests: the client's own limit ends the wait, nothing sleeps here).
  bool stall = false;
  // Sends the head and this many body bytes, then holds the rest back like `stall`.
  std::optional<std::size_t> stall_after_bytes;
  // Sends the body with chunked transfer coding (no length up front).
  bool chunked = false;

  static FixtureResponse ok(std::string body, std::string content_type = "application/octet-stream");
  static FixtureResponse with_status(int status, std::string body = {});
  static FixtureResponse redirect(int status, std::string location);
};

using FixtureHandler = std::function<FixtureResponse(const FixtureRequest&)>;

class FixtureServer {
 public:
  static constexpr int kListenBacklog = 128;

  struct Options {
    bool https = true;
    std::vector<std::string> host_names = default_fixture_hosts();
    int threads = 16;               // worker threads; keep-alive connections hold one each
    // Requests per connection. 1 closes each connection after its answer, so a stopping
    // fixture never waits for idle keep-alive connections; benchmarks raise it.
    std::size_t keep_alive_max = 1;
  };

  FixtureServer();  // HTTPS with the default host names
  explicit FixtureServer(Options options);
  ~FixtureServer();
  FixtureServer(const FixtureServer&) = delete;
  FixtureServer& operator=(const FixtureServer&) = delete;

  int port() const { return port_; }
  bool https() const { return options_.https; }
  // "https://host/path" on the fixture's scheme, no port (the route supplies it).
  std::string url(std::string_view host, std::string_view path) const;
  // "scheme://127.0.0.1:port/path", for reaching the fixture without a route.
  std::string direct_url(std::string_view path) const;

  // Any method on the exact path. A later registration for the same path replaces it.
  void on(const std::string& path, FixtureHandler handler);
  // Fixed bytes at a path.
  void serve(const std::string& path, std::string body);
  // Answers in turn; the last one repeats.
  void script(const std::string& path, std::vector<FixtureResponse> answers);

  // Requests seen for the path (query ignored), or in total.
  int count(const std::string& path) const;
  int total_count() const;
  std::vector<FixtureRequest> requests(const std::string& path) const;
  void release_stalled();

  // Points the host names at this fixture and trusts its certificate authority.
  http::ConnectionRoute route() const;
  const std::filesystem::path& ca_file() const { return ca_path_; }

 private:
  struct Impl;
  Options options_;
  std::unique_ptr<Impl> impl_;
  std::filesystem::path folder_;
  std::filesystem::path ca_path_;
  int port_ = 0;
};

// Sets the process-wide test route for its lifetime, then clears it.
class ScopedConnectionRoute {
 public:
  explicit ScopedConnectionRoute(http::ConnectionRoute route);
  ~ScopedConnectionRoute();
  ScopedConnectionRoute(const ScopedConnectionRoute&) = delete;
  ScopedConnectionRoute& operator=(const ScopedConnectionRoute&) = delete;
};

}  // namespace tarvik::testing
