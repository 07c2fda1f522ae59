#include "tarvik/http/http_client.h"

#include <curl/curl.h>

#include <algorithm>
#include <array>
#include <memory>
#include <mutex>

#include "tarvik/text.h"

namespace tarvik::http {

namespace {

using SteadyClock = std::chrono::steady_clock;

// One share of DNS answers for the whole process, guarded by the lock callbacks. Open
// connections and TLS sessions are not shared: libcurl does not support using one connection
// cache from concurrent threads, and its shared TLS session cache races in the libcurl this
// builds against. Each thread's easy handle keeps its own connections and sessions instead.
class SharedState {
 public:
  static SharedState& get() {
    // Never destroyed: thread-local handles may outlive static destruction order.
    static SharedState* state = new SharedState();
    return *state;
  }
  CURLSH* share() const { return share_; }

 private:
  SharedState() {
    curl_global_init(CURL_GLOBAL_DEFAULT);
    share_ = curl_share_init();
    if (!share_) return;
    curl_share_setopt(share_, CURLSHOPT_LOCKFUNC, &SharedState::lock);
    curl_share_setopt(share_, CURLSHOPT_UNLOCKFUNC, &SharedState::unlock);
    curl_share_setopt(share_, CURLSHOPT_USERDATA, this);
    curl_share_setopt(share_, CURLSHOPT_SHARE, CURL_LOCK_DATA_DNS);
  }
  static void lock(CURL*, curl_lock_data data, curl_lock_access, void* user) {
    static_cast<SharedState*>(user)->mutex_for(data).lock();
  }
  static void unlock(CURL*, curl_lock_data data, void* user) {
    static_cast<SharedState*>(user)->mutex_for(data).unlock();
  }
  std::mutex& mutex_for(curl_lock_data data) {
    auto i = static_cast<std::size_t>(data);
    return mutexes_[i < mutexes_.size() ? i : 0];
  }

  CURLSH* share_ = nullptr;
  std::array<std::mutex, CURL_LOCK_DATA_LAST + 1> mutexes_;
};

std::mutex g_route_mu;
std::optional<ConnectionRoute> g_test_route;

// One easy handle per thread, reset before each use; a reset keeps the handle's open
// connections and TLS sessions for the thread's next request.
struct EasyHandle {
  CURL* handle = nullptr;
  EasyHandle() : handle(curl_easy_init()) {}
  ~EasyHandle() {
    if (handle) curl_easy_cleanup(handle);
  }
  EasyHandle(const EasyHandle&) = delete;
  EasyHandle& operator=(const EasyHandle&) = delete;
};

CURL* thread_handle() {
  SharedState::get();
  thread_local EasyHandle easy;
  return easy.handle;
}

struct SlistDeleter {
  void operator()(curl_slist* l) const { curl_slist_free_all(l); }
};
using Slist = std::unique_ptr<curl_slist, SlistDeleter>;

bool append(Slist& list, const std::string& line) {
  curl_slist* next = curl_slist_append(list.get(), line.c_str());
  if (!next) return false;
  (void)list.release();
  list.reset(next);
  return true;
}

bool is_redirect_status(long s) { return s == 301 || s == 302 || s == 303 || s == 307 || s == 308; }

// State of one hop, shared with libcurl's callbacks.
struct Transfer {
  CURL* curl = nullptr;
  const BodySink* sink = nullptr;
  bool follow_redirects = false;
  std::optional<std::uint64_t> cap;
  std::uint64_t delivered = 0;  // body bytes of this hop, sink or memory
  bool too_large = false;
  bool sink_stopped = false;
  bool decided = false;
  enum class Target { Sink, Memory, Discard } target = Target::Memory;
  std::string body;
  std::vector<std::pair<std::string, std::string>> headers;
  const std::function<bool()>* cancelled = nullptr;
};

std::size_t on_header(char* data, std::size_t size, std::size_t n, void* user) {
  auto* t = static_cast<Transfer*>(user);
  std::size_t len = size * n;
  std::string_view line(data, len);
  if (starts_with(line, "HTTP/")) {
    t->headers.clear();  // a new answer (after 1xx or a proxy's answer)
    return len;
  }
  auto colon = line.find(':');
  if (colon == std::string_view::npos) return len;
  t->headers.emplace_back(std::string(trim_ascii(line.substr(0, colon))),
                          std::string(trim_ascii(line.substr(colon + 1))));
  return len;
}

std::size_t on_body(char* data, std::size_t size, std::size_t n, void* user) {
  auto* t = static_cast<Transfer*>(user);
  std::size_t len = size * n;
  if (!t->decided) {
    long status = 0;
    curl_easy_getinfo(t->curl, CURLINFO_RESPONSE_CODE, &status);
    if (t->follow_redirects && is_redirect_status(status)) t->target = Transfer::Target::Discard;
    else if (t->sink && status >= 200 && status <= 299) t->target = Transfer::Target::Sink;
    else t->target = Transfer::Target::Memory;
    t->decided = true;
  }
  if (t->target == Transfer::Target::Discard) return len;
  if (t->cap && t->delivered + len > *t->cap) {
    t->too_large = true;
    return 0;  // libcurl reports a write error; we report TooLarge
  }
  t->delivered += len;
  if (t->target == Transfer::Target::Sink) {
    if (!(*t->sink)(std::string_view(data, len))) {
      t->sink_stopped = true;
      return 0;
    }
  } else {
    t->body.append(data, len);
  }
  return len;
}

int on_progress(void* user, curl_off_t, curl_off_t, curl_off_t, curl_off_t) {
  auto* t = static_cast<Transfer*>(user);
  if (t->cancelled && *t->cancelled && (*t->cancelled)()) return 1;
  return 0;
}

HttpError curl_failure(CURLcode code, const Transfer& t) {
  HttpError e;
  e.detail = curl_easy_strerror(code);
  if (t.too_large || code == CURLE_FILESIZE_EXCEEDED) {
    e.kind = HttpErrorKind::TooLarge;
    e.detail = "The answer's body is larger than allowed.";
    return e;
  }
  if (t.sink_stopped) {
    e.kind = HttpErrorKind::Aborted;
    e.detail = "The receiver stopped the transfer.";
    return e;
  }
  switch (code) {
    case CURLE_OPERATION_TIMEDOUT:
      e.kind = HttpErrorKind::Timeout;
      break;
    case CURLE_COULDNT_RESOLVE_HOST:
    case CURLE_COULDNT_RESOLVE_PROXY:
    case CURLE_COULDNT_CONNECT:
      e.kind = HttpErrorKind::Connect;
      break;
    case CURLE_SSL_CONNECT_ERROR:
    case CURLE_PEER_FAILED_VERIFICATION:
    case CURLE_SSL_CERTPROBLEM:
    case CURLE_SSL_CIPHER:
    case CURLE_SSL_CACERT_BADFILE:
    case CURLE_SSL_ENGINE_NOTFOUND:
    case CURLE_SSL_ENGINE_SETFAILED:
    case CURLE_SSL_ENGINE_INITFAILED:
    case CURLE_SSL_ISSUER_ERROR:
    case CURLE_SSL_PINNEDPUBKEYNOTMATCH:
    case CURLE_SSL_INVALIDCERTSTATUS:
    case CURLE_SSL_CRL_BADFILE:
    case CURLE_SSL_SHUTDOWN_FAILED:
      e.kind = HttpErrorKind::Tls;
      break;
    case CURLE_ABORTED_BY_CALLBACK:
      e.kind = HttpErrorKind::Aborted;
      break;
    case CURLE_URL_MALFORMAT:
    case CURLE_UNSUPPORTED_PROTOCOL:
      e.kind = HttpErrorKind::InvalidUrl;
      break;
    default:
      e.kind = HttpErrorKind::Network;
      break;
  }
  return e;
}

HttpError make_error(HttpErrorKind kind, std::string detail, long status = 0) {
  return HttpError{kind, status, std::move(detail)};
}

bool same_origin(const Url& a, const Url& b) {
  return a.scheme == b.scheme && a.host == b.host && a.effective_port() == b.effective_port();
}

bool is_credential_header(std::string_view name) {
  std::string lower = to_lower_ascii(name);
  return lower == "authorization" || lower == "cookie" || lower == "proxy-authorization";
}

Result<HttpResponse, HttpError> perform(const HttpPolicy& policy, const HttpRequest& request, const BodySink* sink) {
  CURL* curl = thread_handle();
  CURLSH* share = SharedState::get().share();
  if (!curl || !share) return fail(make_error(HttpErrorKind::Network, "The HTTP layer could not start."));

  std::optional<ConnectionRoute> route = policy.route;
  if (!route) route = test_connection_route();

  auto limit = request.total_timeout ? *request.total_timeout : policy.total_timeout;
  auto deadline = SteadyClock::now() + limit;

  Method method = request.method;
  std::string body = request.body;
  auto headers = request.headers;
  std::string url_text = request.url;
  auto first = parse_url(url_text);
  if (!first || (first->scheme != "http" && first->scheme != "https"))
    return fail(make_error(HttpErrorKind::InvalidUrl, "The address is not a valid http or https address."));
  if (policy.https_only && first->scheme != "https")
    return fail(make_error(HttpErrorKind::InsecureScheme, "Only https addresses are allowed."));
  Url current = *first;

  for (int hop = 0;; ++hop) {
    curl_easy_reset(curl);
    Transfer t;
    t.curl = curl;
    t.sink = sink;
    t.follow_redirects = policy.follow_redirects;
    t.cap = policy.max_body_bytes;
    t.cancelled = request.cancelled ? &request.cancelled : nullptr;

    Slist header_list;
    Slist connect_to;
    bool ok = true;
    for (const auto& [name, value] : headers) ok = ok && append(header_list, name + ": " + value);
    ok = ok && append(header_list, "Expect:");
    if (route)
      for (const auto& m : route->connect_to) ok = ok && append(connect_to, m);
    if (!ok) return fail(make_error(HttpErrorKind::Network, "Out of memory."));

    curl_easy_setopt(curl, CURLOPT_SHARE, share);
    curl_easy_setopt(curl, CURLOPT_URL, url_text.c_str());
    curl_easy_setopt(curl, CURLOPT_PROTOCOLS_STR, policy.https_only ? "https" : "http,https");
    curl_easy_setopt(curl, CURLOPT_FOLLOWLOCATION, 0L);
    curl_easy_setopt(curl, CURLOPT_NOSIGNAL, 1L);
    curl_easy_setopt(curl, CURLOPT_MAXCONNECTS, 64L);
    curl_easy_setopt(curl, CURLOPT_HTTPHEADER, header_list.get());
    if (connect_to) curl_easy_setopt(curl, CURLOPT_CONNECT_TO, connect_to.get());
    if (route && !route->ca_file.empty()) curl_easy_setopt(curl, CURLOPT_CAINFO, route->ca_file.c_str());
    if (!policy.user_agent.empty()) curl_easy_setopt(curl, CURLOPT_USERAGENT, policy.user_agent.c_str());
    curl_easy_setopt(curl, CURLOPT_CONNECTTIMEOUT_MS, static_cast<long>(policy.connect_timeout.count()));
    if (limit.count() > 0) {
      auto left = std::chrono::duration_cast<std::chrono::milliseconds>(deadline - SteadyClock::now());
      if (left.count() <= 0) return fail(make_error(HttpErrorKind::Timeout, "The request took too long."));
      curl_easy_setopt(curl, CURLOPT_TIMEOUT_MS, static_cast<long>(left.count()));
    }
    if (policy.low_speed_bytes > 0 && policy.low_speed_window.count() > 0) {
      curl_easy_setopt(curl, CURLOPT_LOW_SPEED_LIMIT, static_cast<long>(policy.low_speed_bytes));
      curl_easy_setopt(curl, CURLOPT_LOW_SPEED_TIME, static_cast<long>(policy.low_speed_window.count()));
    }
    if (policy.max_body_bytes)
      curl_easy_setopt(curl, CURLOPT_MAXFILESIZE_LARGE, static_cast<curl_off_t>(*policy.max_body_bytes));
    switch (method) {
      case Method::Get:
        curl_easy_setopt(curl, CURLOPT_HTTPGET, 1L);
        break;
      case Method::Post:
        curl_easy_setopt(curl, CURLOPT_POST, 1L);
        break;
      case Method::Put:
        curl_easy_setopt(curl, CURLOPT_CUSTOMREQUEST, "PUT");
        break;
      case Method::Delete:
        curl_easy_setopt(curl, CURLOPT_CUSTOMREQUEST, "DELETE");
        break;
    }
    if (method != Method::Get && (method != Method::Delete || !body.empty())) {
      curl_easy_setopt(curl, CURLOPT_POSTFIELDSIZE_LARGE, static_cast<curl_off_t>(body.size()));
      curl_easy_setopt(curl, CURLOPT_POSTFIELDS, body.data());
    }
    curl_easy_setopt(curl, CURLOPT_HEADERFUNCTION, &on_header);
    curl_easy_setopt(curl, CURLOPT_HEADERDATA, &t);
    curl_easy_setopt(curl, CURLOPT_WRITEFUNCTION, &on_body);
    curl_easy_setopt(curl, CURLOPT_WRITEDATA, &t);
    if (t.cancelled) {
      curl_easy_setopt(curl, CURLOPT_NOPROGRESS, 0L);
      curl_easy_setopt(curl, CURLOPT_XFERINFOFUNCTION, &on_progress);
      curl_easy_setopt(curl, CURLOPT_XFERINFODATA, &t);
    }

    CURLcode code = curl_easy_perform(curl);
    // Nothing the options point at may dangle in the handle the thread keeps.
    auto detach = [&] {
      curl_easy_setopt(curl, CURLOPT_HTTPHEADER, nullptr);
      curl_easy_setopt(curl, CURLOPT_CONNECT_TO, nullptr);
      curl_easy_setopt(curl, CURLOPT_POSTFIELDS, nullptr);
    };
    if (code != CURLE_OK) {
      detach();
      return fail(curl_failure(code, t));
    }
    long status = 0;
    curl_easy_getinfo(curl, CURLINFO_RESPONSE_CODE, &status);
    char* redirect = nullptr;
    curl_easy_getinfo(curl, CURLINFO_REDIRECT_URL, &redirect);
    std::string redirect_url = redirect ? redirect : "";
    detach();

    if (policy.follow_redirects && is_redirect_status(status) && !redirect_url.empty()) {
      if (hop >= policy.max_redirects)
        return fail(make_error(HttpErrorKind::TooManyRedirects, "Too many redirects.", status));
      auto next = parse_url(redirect_url);
      if (!next || (next->scheme != "http" && next->scheme != "https"))
        return fail(make_error(HttpErrorKind::RedirectRefused, "The redirect target is not an http address.", status));
      if ((policy.https_only || policy.https_only_redirects) && next->scheme != "https")
        return fail(make_error(HttpErrorKind::RedirectRefused, "The redirect leaves https.", status));
      if (policy.redirect_allowed && !policy.redirect_allowed(*next))
        return fail(make_error(HttpErrorKind::RedirectRefused, "The redirect target is not allowed.", status));
      // Credentials stay with the origin they were meant for.
      if (!same_origin(current, *next))
        std::erase_if(headers, [](const auto& h) { return is_credential_header(h.first); });
      if (status == 303 || ((status == 301 || status == 302) && method == Method::Post)) {
        method = Method::Get;
        body.clear();
      }
      url_text = redirect_url;
      current = *next;
      continue;
    }

    HttpResponse r;
    r.status = status;
    r.headers = std::move(t.headers);
    r.body = std::move(t.body);
    r.final_url = url_text;
    r.body_bytes = t.delivered;
    return r;
  }
}

}  // namespace

std::string_view to_string(HttpErrorKind kind) {
  switch (kind) {
    case HttpErrorKind::InvalidUrl: return "invalid-url";
    case HttpErrorKind::InsecureScheme: return "insecure-scheme";
    case HttpErrorKind::Connect: return "connect";
    case HttpErrorKind::Tls: return "tls";
    case HttpErrorKind::Timeout: return "timeout";
    case HttpErrorKind::TooLarge: return "too-large";
    case HttpErrorKind::RedirectRefused: return "redirect-refused";
    case HttpErrorKind::TooManyRedirects: return "too-many-redirects";
    case HttpErrorKind::HttpStatus: return "http-status";
    case HttpErrorKind::Aborted: return "aborted";
    case HttpErrorKind::Network: return "network";
  }
  return "network";
}

void set_test_connection_route(std::optional<ConnectionRoute> route) {
  std::lock_guard l(g_route_mu);
  g_test_route = std::move(route);
}

std::optional<ConnectionRoute> test_connection_route() {
  std::lock_guard l(g_route_mu);
  return g_test_route;
}

std::optional<std::string> HttpResponse::header(std::string_view name) const {
  std::string want = to_lower_ascii(name);
  for (const auto& [k, v] : headers)
    if (to_lower_ascii(k) == want) return v;
  return std::nullopt;
}

HttpClient::HttpClient(HttpPolicy policy) : policy_(std::move(policy)) {}

Result<HttpResponse, HttpError> HttpClient::send(const HttpRequest& request) const {
  return perform(policy_, request, nullptr);
}

Result<HttpResponse, HttpError> HttpClient::stream(const HttpRequest& request, const BodySink& sink) const {
  return perform(policy_, request, &sink);
}

Result<HttpResponse, HttpError> HttpClient::send_expect_success(const HttpRequest& request) const {
  auto r = perform(policy_, request, nullptr);
  if (r && !r->success())
    return fail(HttpError{HttpErrorKind::HttpStatus, r->status, "The service answered with an error status."});
  return r;
}

}  // namespace tarvik::http
