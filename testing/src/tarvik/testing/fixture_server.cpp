#include "tarvik/testing/fixture_server.h"

#include <arpa/inet.h>
#include <httplib.h>
#include <netinet/in.h>
#include <netinet/tcp.h>
#include <sys/socket.h>
#include <openssl/evp.h>
#include <openssl/pem.h>
#include <openssl/x509.h>
#include <openssl/x509v3.h>

#include <cstdio>
#include <stdexcept>

#include "tarvik/random.h"
#include "tarvik/text.h"

namespace tarvik::testing {

namespace fs = std::filesystem;

std::vector<std::string> default_fixture_hosts() {
  return {"meta.example.test", "resources.example.test", "libraries.example.test", "api.modrinth.test",
          "cdn.modrinth.test", "localhost", "127.0.0.1"};
}

namespace {

struct PkeyDeleter {
  void operator()(EVP_PKEY* p) const { EVP_PKEY_free(p); }
};
struct X509Deleter {
  void operator()(X509* p) const { X509_free(p); }
};
using Pkey = std::unique_ptr<EVP_PKEY, PkeyDeleter>;
using Cert = std::unique_ptr<X509, X509Deleter>;

void check(bool ok, const char* what) {
  if (!ok) throw std::runtime_error(std::string("test certificate: ") + what);
}

Pkey make_key() {
  Pkey key(EVP_EC_gen("P-256"));
  check(key != nullptr, "key generation");
  return key;
}

void add_ext(X509* cert, X509* issuer, int nid, const std::string& value) {
  X509V3_CTX ctx;
  X509V3_set_ctx_nodb(&ctx);
  X509V3_set_ctx(&ctx, issuer, cert, nullptr, nullptr, 0);
  X509_EXTENSION* ext = X509V3_EXT_nconf_nid(nullptr, &ctx, nid, value.c_str());
  check(ext != nullptr, "extension");
  X509_add_ext(cert, ext, -1);
  X509_EXTENSION_free(ext);
}

Cert make_cert(EVP_PKEY* key, const std::string& cn, X509* issuer) {
  Cert cert(X509_new());
  check(cert != nullptr, "certificate");
  X509_set_version(cert.get(), 2);
  auto serial = random_bytes(16);
  check(serial.has_value(), "serial");
  (*serial)[0] &= 0x7F;
  BIGNUM* bn = BN_bin2bn(serial->data(), static_cast<int>(serial->size()), nullptr);
  BN_to_ASN1_INTEGER(bn, X509_get_serialNumber(cert.get()));
  BN_free(bn);
  X509_gmtime_adj(X509_getm_notBefore(cert.get()), -3600);
  X509_gmtime_adj(X509_getm_notAfter(cert.get()), 7L * 24 * 3600);
  X509_set_pubkey(cert.get(), key);
  X509_NAME* name = X509_get_subject_name(cert.get());
  X509_NAME_add_entry_by_txt(name, "CN", MBSTRING_ASC, reinterpret_cast<const unsigned char*>(cn.c_str()), -1, -1,
                             0);
  X509* signer = issuer ? issuer : cert.get();
  X509_set_issuer_name(cert.get(), X509_get_subject_name(signer));
  return cert;
}

void sign(X509* cert, EVP_PKEY* key) { check(X509_sign(cert, key, EVP_sha256()) > 0, "signing"); }

void write_pem(const fs::path& path, const std::function<int(FILE*)>& writer) {
  FILE* f = std::fopen(path.c_str(), "wb");
  check(f != nullptr, "open for writing");
  int ok = writer(f);
  std::fclose(f);
  check(ok == 1, "PEM write");
}

bool is_ipv4(const std::string& s) {
  in_addr a{};
  return ::inet_pton(AF_INET, s.c_str(), &a) == 1;
}

}  // namespace

TestCertificateAuthority::TestCertificateAuthority(const fs::path& folder, const std::vector<std::string>& names) {
  fs::create_directories(folder);
  ca_cert_ = folder / "ca.pem";
  server_cert_ = folder / "server.pem";
  server_key_ = folder / "server-key.pem";

  Pkey ca_key = make_key();
  Cert ca = make_cert(ca_key.get(), "Tarvik Test CA", nullptr);
  add_ext(ca.get(), ca.get(), NID_basic_constraints, "critical,CA:TRUE");
  add_ext(ca.get(), ca.get(), NID_key_usage, "critical,keyCertSign,cRLSign");
  add_ext(ca.get(), ca.get(), NID_subject_key_identifier, "hash");
  sign(ca.get(), ca_key.get());

  Pkey key = make_key();
  Cert cert = make_cert(key.get(), names.empty() ? "localhost" : names.front(), ca.get());
  std::string san;
  for (const auto& n : names) {
    if (!san.empty()) san += ",";
    san += (is_ipv4(n) ? "IP:" : "DNS:") + n;
  }
  add_ext(cert.get(), ca.get(), NID_basic_constraints, "critical,CA:FALSE");
  add_ext(cert.get(), ca.get(), NID_key_usage, "critical,digitalSignature,keyEncipherment");
  add_ext(cert.get(), ca.get(), NID_ext_key_usage, "serverAuth");
  add_ext(cert.get(), ca.get(), NID_subject_key_identifier, "hash");
  add_ext(cert.get(), ca.get(), NID_authority_key_identifier, "keyid:always");
  if (!san.empty()) add_ext(cert.get(), ca.get(), NID_subject_alt_name, san);
  sign(cert.get(), ca_key.get());

  write_pem(ca_cert_, [&](FILE* f) { return PEM_write_X509(f, ca.get()); });
  write_pem(server_cert_, [&](FILE* f) { return PEM_write_X509(f, cert.get()); });
  write_pem(server_key_, [&](FILE* f) {
    return PEM_write_PrivateKey(f, key.get(), nullptr, nullptr, 0, nullptr, nullptr);
  });
}

FixtureResponse FixtureResponse::ok(std::string body, std::string content_type) {
  FixtureResponse r;
  r.body = std::move(body);
  r.headers.emplace_back("Content-Type", std::move(content_type));
  return r;
}

FixtureResponse FixtureResponse::with_status(int status, std::string body) {
  FixtureResponse r;
  r.status = status;
  r.body = std::move(body);
  return r;
}

FixtureResponse FixtureResponse::redirect(int status, std::string location) {
  FixtureResponse r;
  r.status = status;
  r.headers.emplace_back("Location", std::move(location));
  return r;
}

struct FixtureServer::Impl {
  std::unique_ptr<httplib::Server> server;
  std::thread thread;
  int listen_fd = -1;  // owned by `server`
  mutable std::mutex mu;
  std::condition_variable released_cv;
  bool released = false;
  std::map<std::string, FixtureHandler> routes;
  std::map<std::string, std::vector<FixtureRequest>> seen;
  int total = 0;

  // Waits until the fixture stops or the test lets stalled answers go.
  void wait_released() {
    std::unique_lock l(mu);
    released_cv.wait(l, [&] { return released; });
  }

  void handle(const httplib::Request& req, httplib::Response& res) {
    FixtureRequest fr;
    fr.method = req.method;
    fr.path = req.path;
    auto q = req.target.find('?');
    if (q != std::string::npos) fr.query = req.target.substr(q + 1);
    for (const auto& [k, v] : req.headers) fr.headers.emplace(k, v);
    fr.body = req.body;
    fr.host = req.get_header_value("Host");
    FixtureHandler handler;
    {
      std::lock_guard l(mu);
      seen[fr.path].push_back(fr);
      ++total;
      auto it = routes.find(fr.path);
      if (it != routes.end()) handler = it->second;
    }
    if (!handler) {
      res.status = 404;
      res.set_content("not found", "text/plain");
      return;
    }
    FixtureResponse answer = handler(fr);
    if (answer.stall) {
      wait_released();
      res.status = 503;
      return;
    }
    res.status = answer.status;
    std::string content_type = "application/octet-stream";
    for (const auto& [k, v] : answer.headers) {
      if (to_lower_ascii(k) == "content-type") content_type = v;
      else res.set_header(k, v);
    }
    if (answer.stall_after_bytes) {
      auto body = std::make_shared<std::string>(std::move(answer.body));
      std::size_t first = std::min(*answer.stall_after_bytes, body->size());
      res.set_content_provider(body->size(), content_type,
                               [this, body, first](std::size_t offset, std::size_t, httplib::DataSink& sink) {
                                 if (offset < first) return sink.write(body->data() + offset, first - offset);
                                 wait_released();
                                 return false;  // drop the connection with the body unfinished
                               });
    } else if (answer.chunked) {
      auto body = std::make_shared<std::string>(std::move(answer.body));
      res.set_chunked_content_provider(content_type, [body](std::size_t offset, httplib::DataSink& sink) {
        if (offset >= body->size()) {
          sink.done();
          return true;
        }
        return sink.write(body->data() + offset, std::min<std::size_t>(4096, body->size() - offset));
      });
    } else {
      res.set_content(answer.body, content_type);
    }
  }
};

namespace {
fs::path make_temp_folder() {
  std::string tmpl = (fs::temp_directory_path() / "tarvik-fixture-XXXXXX").string();
  if (!::mkdtemp(tmpl.data())) throw std::runtime_error("mkdtemp failed");
  return tmpl;
}
}  // namespace

FixtureServer::FixtureServer() : FixtureServer(Options{}) {}

FixtureServer::FixtureServer(Options options) : options_(std::move(options)), impl_(std::make_unique<Impl>()) {
  folder_ = make_temp_folder();
  if (options_.https) {
    TestCertificateAuthority ca(folder_, options_.host_names);
    ca_path_ = ca.ca_cert();
    impl_->server = std::make_unique<httplib::SSLServer>(ca.server_cert().c_str(), ca.server_key().c_str());
  } else {
    impl_->server = std::make_unique<httplib::Server>();
  }
  if (!impl_->server->is_valid()) throw std::runtime_error("fixture server could not start");
  int threads = options_.threads;
  impl_->server->new_task_queue = [threads] { return new httplib::ThreadPool(static_cast<std::size_t>(threads)); };
  impl_->server->set_keep_alive_max_count(options_.keep_alive_max);
  // Small answers go out at once (no Nagle wait for the client's acknowledgement); accepted
  // sockets take the option from the listening one. The listening socket is kept to widen
  // the library's short accept backlog once bound, so a burst of parallel connections is
  // queued instead of being dropped into the client's connect retry.
  impl_->server->set_socket_options([impl = impl_.get()](int sock) {
    int on = 1;
    ::setsockopt(sock, SOL_SOCKET, SO_REUSEADDR, &on, sizeof on);
    ::setsockopt(sock, IPPROTO_TCP, TCP_NODELAY, &on, sizeof on);
    impl->listen_fd = sock;
  });
  // Every method on every path goes to the test's routes (the body is read first).
  auto all = [impl = impl_.get()](const httplib::Request& req, httplib::Response& res) { impl->handle(req, res); };
  impl_->server->Get(".*", all);
  impl_->server->Post(".*", all);
  impl_->server->Put(".*", all);
  impl_->server->Patch(".*", all);
  impl_->server->Delete(".*", all);
  impl_->server->Options(".*", all);
  port_ = impl_->server->bind_to_any_port("127.0.0.1");
  if (port_ <= 0) throw std::runtime_error("fixture server could not bind");
  if (impl_->listen_fd < 0 || ::listen(impl_->listen_fd, kListenBacklog) != 0)
    throw std::runtime_error("fixture server could not widen its backlog");
  impl_->thread = std::thread([impl = impl_.get()] { impl->server->listen_after_bind(); });
  while (!impl_->server->is_running()) std::this_thread::yield();
}

FixtureServer::~FixtureServer() {
  release_stalled();
  impl_->server->stop();
  if (impl_->thread.joinable()) impl_->thread.join();
  std::error_code ec;
  fs::remove_all(folder_, ec);
}

std::string FixtureServer::url(std::string_view host, std::string_view path) const {
  return std::string(options_.https ? "https://" : "http://") + std::string(host) + std::string(path);
}

std::string FixtureServer::direct_url(std::string_view path) const {
  return std::string(options_.https ? "https://" : "http://") + "127.0.0.1:" + std::to_string(port_) +
         std::string(path);
}

void FixtureServer::on(const std::string& path, FixtureHandler handler) {
  std::lock_guard l(impl_->mu);
  impl_->routes[path] = std::move(handler);
}

void FixtureServer::serve(const std::string& path, std::string body) {
  auto shared = std::make_shared<const std::string>(std::move(body));
  on(path, [shared](const FixtureRequest&) { return FixtureResponse::ok(*shared); });
}

void FixtureServer::script(const std::string& path, std::vector<FixtureResponse> answers) {
  if (answers.empty()) throw std::invalid_argument("script needs at least one answer");
  auto state = std::make_shared<std::pair<std::mutex, std::vector<FixtureResponse>>>();
  state->second = std::move(answers);
  auto next = std::make_shared<std::size_t>(0);
  on(path, [state, next](const FixtureRequest&) {
    std::lock_guard l(state->first);
    std::size_t i = std::min(*next, state->second.size() - 1);
    ++*next;
    return state->second[i];
  });
}

int FixtureServer::count(const std::string& path) const {
  std::lock_guard l(impl_->mu);
  auto it = impl_->seen.find(path);
  return it == impl_->seen.end() ? 0 : static_cast<int>(it->second.size());
}

int FixtureServer::total_count() const {
  std::lock_guard l(impl_->mu);
  return impl_->total;
}

std::vector<FixtureRequest> FixtureServer::requests(const std::string& path) const {
  std::lock_guard l(impl_->mu);
  auto it = impl_->seen.find(path);
  return it == impl_->seen.end() ? std::vector<FixtureRequest>{} : it->second;
}

void FixtureServer::release_stalled() {
  {
    std::lock_guard l(impl_->mu);
    impl_->released = true;
  }
  impl_->released_cv.notify_all();
}

http::ConnectionRoute FixtureServer::route() const {
  http::ConnectionRoute r;
  for (const auto& host : options_.host_names) r.connect_to.push_back(host + "::127.0.0.1:" + std::to_string(port_));
  r.ca_file = ca_path_.string();
  return r;
}

ScopedConnectionRoute::ScopedConnectionRoute(http::ConnectionRoute route) {
  http::set_test_connection_route(std::move(route));
}

ScopedConnectionRoute::~ScopedConnectionRoute() { http::set_test_connection_route(std::nullopt); }

}  // namespace tarvik::testing
