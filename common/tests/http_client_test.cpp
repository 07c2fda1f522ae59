#include "tarvik/http/http_client.h"

#include <gtest/gtest.h>

#include <atomic>

#include "tarvik/testing/fixture_server.h"

namespace tarvik::http {
namespace {

using testing::FixtureRequest;
using testing::FixtureResponse;
using testing::FixtureServer;
using testing::ScopedConnectionRoute;

HttpPolicy routed(const FixtureServer& fx) {
  HttpPolicy p;
  p.route = fx.route();
  p.connect_timeout = std::chrono::milliseconds(5000);
  p.total_timeout = std::chrono::milliseconds(10000);
  return p;
}

TEST(HttpClient, NamedHostReachesFixtureWithHeadersMethodsAndBodies) {
  FixtureServer fx;
  fx.on("/echo", [](const FixtureRequest& r) {
    auto auth = r.headers.find("Authorization");
    auto ua = r.headers.find("User-Agent");
    return FixtureResponse::ok(r.method + "|" + r.host + "|" + r.body + "|" + r.query + "|" +
                               (auth == r.headers.end() ? "-" : auth->second) + "|" +
                               (ua == r.headers.end() ? "-" : ua->second));
  });
  HttpPolicy policy = routed(fx);
  policy.user_agent = "Tarvik-Test/1";
  HttpClient client(policy);

  struct Case {
    Method method;
    std::string body;
    std::string expect;
  };
  const Case cases[] = {
      {Method::Get, "", "GET|meta.example.test||a=1|Bearer x|Tarvik-Test/1"},
      {Method::Post, "{\"k\":1}", "POST|meta.example.test|{\"k\":1}|a=1|Bearer x|Tarvik-Test/1"},
      {Method::Put, "put-body", "PUT|meta.example.test|put-body|a=1|Bearer x|Tarvik-Test/1"},
      {Method::Delete, "", "DELETE|meta.example.test||a=1|Bearer x|Tarvik-Test/1"},
      {Method::Delete, "gone", "DELETE|meta.example.test|gone|a=1|Bearer x|Tarvik-Test/1"},
  };
  for (const auto& c : cases) {
    HttpRequest req;
    req.method = c.method;
    req.url = "https://meta.example.test/echo?a=1";
    req.body = c.body;
    req.headers = {{"Authorization", "Bearer x"}};
    auto r = client.send(req);
    ASSERT_TRUE(r.ok()) << to_string(r.error().kind) << " " << r.error().detail;
    EXPECT_EQ(r->status, 200);
    EXPECT_EQ(r->body, c.expect);
    EXPECT_EQ(r->header("content-type"), "application/octet-stream");
  }
  EXPECT_EQ(fx.count("/echo"), 5);
}

TEST(HttpClient, ProcessWideRouteAppliesAndUntrustedCertificateIsTlsError) {
  FixtureServer fx;
  fx.serve("/x", "hello");
  {
    ScopedConnectionRoute route(fx.route());
    auto r = HttpClient().send(get_request("https://resources.example.test/x"));
    ASSERT_TRUE(r.ok()) << r.error().detail;
    EXPECT_EQ(r->body, "hello");
  }
  // The same mapping without the test authority: the certificate check must fail.
  HttpPolicy p;
  p.route = fx.route();
  p.route->ca_file.clear();
  auto bad = HttpClient(p).send(get_request("https://resources.example.test/x"));
  ASSERT_FALSE(bad.ok());
  EXPECT_EQ(bad.error().kind, HttpErrorKind::Tls);
  // A name the certificate does not cover fails as well.
  p.route = fx.route();
  p.route->connect_to.push_back("other.example.test::127.0.0.1:" + std::to_string(fx.port()));
  auto wrong_name = HttpClient(p).send(get_request("https://other.example.test/x"));
  ASSERT_FALSE(wrong_name.ok());
  EXPECT_EQ(wrong_name.error().kind, HttpErrorKind::Tls);
}

TEST(HttpClient, HttpsOnlyRefusesPlainAddressesWithoutSending) {
  FixtureServer::Options o;
  o.https = false;
  FixtureServer fx(o);
  fx.serve("/x", "plain");
  HttpPolicy p = routed(fx);
  EXPECT_TRUE(HttpClient(p).send(get_request(fx.url("meta.example.test", "/x"))).ok());
  p.https_only = true;
  auto r = HttpClient(p).send(get_request(fx.url("meta.example.test", "/x")));
  ASSERT_FALSE(r.ok());
  EXPECT_EQ(r.error().kind, HttpErrorKind::InsecureScheme);
  EXPECT_EQ(fx.count("/x"), 1);
  auto invalid = HttpClient(p).send(get_request("ftp://meta.example.test/x"));
  ASSERT_FALSE(invalid.ok());
  EXPECT_EQ(invalid.error().kind, HttpErrorKind::InvalidUrl);
}

TEST(HttpClient, BodyCapAllowsExactSizeAndRefusesOneMore) {
  FixtureServer fx;
  fx.serve("/exact", std::string(1000, 'a'));
  fx.serve("/over", std::string(1001, 'a'));
  // Chunked answers carry no length, so only the running count can catch them.
  fx.on("/chunked", [](const FixtureRequest&) {
    FixtureResponse r = FixtureResponse::ok(std::string(5000, 'b'));
    r.chunked = true;
    return r;
  });
  HttpPolicy p = routed(fx);
  p.max_body_bytes = 1000;
  HttpClient client(p);
  auto exact = client.send(get_request("https://meta.example.test/exact"));
  ASSERT_TRUE(exact.ok());
  EXPECT_EQ(exact->body.size(), 1000u);
  for (const char* path : {"/over", "/chunked"}) {
    auto over = client.send(get_request(std::string("https://meta.example.test") + path));
    ASSERT_FALSE(over.ok()) << path;
    EXPECT_EQ(over.error().kind, HttpErrorKind::TooLarge) << path;
    std::string got;
    auto streamed = client.stream(get_request(std::string("https://meta.example.test") + path), [&](std::string_view c) {
      got.append(c);
      return true;
    });
    ASSERT_FALSE(streamed.ok()) << path;
    EXPECT_EQ(streamed.error().kind, HttpErrorKind::TooLarge) << path;
    EXPECT_LE(got.size(), 1000u);
  }
}

TEST(HttpClient, RedirectRulesPerHop) {
  FixtureServer fx;
  fx.serve("/final", "done");
  for (int i = 1; i <= 6; ++i) {
    std::string next = i == 1 ? "/final" : "/r" + std::to_string(i - 1);
    fx.on("/r" + std::to_string(i), [next](const FixtureRequest&) {
      return FixtureResponse::redirect(302, "https://resources.example.test" + next);
    });
  }
  fx.on("/to-http", [](const FixtureRequest&) { return FixtureResponse::redirect(301, "http://meta.example.test/final"); });
  fx.on("/to-modrinth",
        [](const FixtureRequest&) { return FixtureResponse::redirect(307, "https://api.modrinth.test/final"); });
  fx.on("/relative", [](const FixtureRequest&) { return FixtureResponse::redirect(308, "/final"); });

  HttpPolicy p = routed(fx);
  p.follow_redirects = true;
  p.max_redirects = 5;
  HttpClient client(p);

  auto five = client.send(get_request("https://meta.example.test/r5"));
  ASSERT_TRUE(five.ok()) << five.error().detail;
  EXPECT_EQ(five->body, "done");
  EXPECT_EQ(five->final_url, "https://resources.example.test/final");
  auto six = client.send(get_request("https://meta.example.test/r6"));
  ASSERT_FALSE(six.ok());
  EXPECT_EQ(six.error().kind, HttpErrorKind::TooManyRedirects);
  EXPECT_EQ(six.error().status, 302);

  auto relative = client.send(get_request("https://meta.example.test/relative"));
  ASSERT_TRUE(relative.ok());
  EXPECT_EQ(relative->final_url, "https://meta.example.test/final");

  HttpPolicy strict = p;
  strict.https_only_redirects = true;
  auto downgraded = HttpClient(strict).send(get_request("https://meta.example.test/to-http"));
  ASSERT_FALSE(downgraded.ok());
  EXPECT_EQ(downgraded.error().kind, HttpErrorKind::RedirectRefused);

  HttpPolicy listed = p;
  listed.redirect_allowed = [](const Url& u) { return u.host != "api.modrinth.test"; };
  auto off_list = HttpClient(listed).send(get_request("https://meta.example.test/to-modrinth"));
  ASSERT_FALSE(off_list.ok());
  EXPECT_EQ(off_list.error().kind, HttpErrorKind::RedirectRefused);
  EXPECT_EQ(fx.requests("/final").size(), 2u);  // only the two followed chains reached it

  HttpPolicy no_follow = routed(fx);
  auto raw = HttpClient(no_follow).send(get_request("https://meta.example.test/r1"));
  ASSERT_TRUE(raw.ok());
  EXPECT_EQ(raw->status, 302);
  EXPECT_EQ(raw->header("Location"), "https://resources.example.test/final");
}

TEST(HttpClient, CredentialsStayWithTheirOrigin) {
  FixtureServer fx;
  auto saw_auth = [](const FixtureRequest& r) {
    return FixtureResponse::ok(r.headers.count("Authorization") ? "auth" : "none");
  };
  fx.on("/final", saw_auth);
  fx.on("/same", [](const FixtureRequest&) { return FixtureResponse::redirect(302, "/final"); });
  fx.on("/cross",
        [](const FixtureRequest&) { return FixtureResponse::redirect(302, "https://resources.example.test/final"); });
  HttpPolicy p = routed(fx);
  p.follow_redirects = true;
  HttpClient client(p);
  for (auto [path, expect] : {std::pair{"/same", "auth"}, std::pair{"/cross", "none"}}) {
    HttpRequest req = get_request(std::string("https://meta.example.test") + path);
    req.headers = {{"Authorization", "Bearer secret"}};
    auto r = client.send(req);
    ASSERT_TRUE(r.ok());
    EXPECT_EQ(r->body, expect) << path;
  }
}

TEST(HttpClient, TimeLimitsEndStalledAnswers) {
  FixtureServer fx;
  fx.on("/stall", [](const FixtureRequest&) {
    FixtureResponse r;
    r.stall = true;
    return r;
  });
  fx.on("/trickle", [](const FixtureRequest&) {
    FixtureResponse r = FixtureResponse::ok(std::string(100000, 'x'));
    r.stall_after_bytes = 10;
    return r;
  });
  HttpPolicy p = routed(fx);
  p.total_timeout = std::chrono::milliseconds(300);
  auto total = HttpClient(p).send(get_request("https://meta.example.test/stall"));
  ASSERT_FALSE(total.ok());
  EXPECT_EQ(total.error().kind, HttpErrorKind::Timeout);

  // A per-request limit overrides the policy's.
  HttpPolicy relaxed = routed(fx);
  HttpRequest req = get_request("https://meta.example.test/stall");
  req.total_timeout = std::chrono::milliseconds(200);
  auto per_request = HttpClient(relaxed).send(req);
  ASSERT_FALSE(per_request.ok());
  EXPECT_EQ(per_request.error().kind, HttpErrorKind::Timeout);

  HttpPolicy slow = routed(fx);
  slow.low_speed_bytes = 1000;
  slow.low_speed_window = std::chrono::seconds(1);
  auto trickle = HttpClient(slow).send(get_request("https://meta.example.test/trickle"));
  ASSERT_FALSE(trickle.ok());
  EXPECT_EQ(trickle.error().kind, HttpErrorKind::Timeout);
}

TEST(HttpClient, RefusedConnectionIsConnectError) {
  int port;
  {
    FixtureServer fx;
    port = fx.port();
  }
  HttpPolicy p;
  p.route = ConnectionRoute{{"meta.example.test::127.0.0.1:" + std::to_string(port)}, {}};
  auto r = HttpClient(p).send(get_request("https://meta.example.test/x"));
  ASSERT_FALSE(r.ok());
  EXPECT_EQ(r.error().kind, HttpErrorKind::Connect);
}

TEST(HttpClient, StreamingDeliversSuccessBodiesOnlyAndStopsOnRequest) {
  FixtureServer fx;
  std::string big(300000, 'z');
  for (std::size_t i = 0; i < big.size(); ++i) big[i] = static_cast<char>('a' + i % 26);
  fx.serve("/big", big);
  fx.script("/missing", {FixtureResponse::with_status(404, "no such file")});
  HttpClient client(routed(fx));

  std::string got;
  auto ok = client.stream(get_request("https://resources.example.test/big"), [&](std::string_view c) {
    got.append(c);
    return true;
  });
  ASSERT_TRUE(ok.ok());
  EXPECT_EQ(got, big);
  EXPECT_TRUE(ok->body.empty());
  EXPECT_EQ(ok->body_bytes, big.size());

  bool called = false;
  auto missing = client.stream(get_request("https://resources.example.test/missing"), [&](std::string_view) {
    called = true;
    return true;
  });
  ASSERT_TRUE(missing.ok());
  EXPECT_EQ(missing->status, 404);
  EXPECT_EQ(missing->body, "no such file");
  EXPECT_FALSE(called);
  auto strict = client.send_expect_success(get_request("https://resources.example.test/missing"));
  ASSERT_FALSE(strict.ok());
  EXPECT_EQ(strict.error().kind, HttpErrorKind::HttpStatus);
  EXPECT_EQ(strict.error().status, 404);

  auto stopped = client.stream(get_request("https://resources.example.test/big"), [](std::string_view) { return false; });
  ASSERT_FALSE(stopped.ok());
  EXPECT_EQ(stopped.error().kind, HttpErrorKind::Aborted);

  fx.on("/stall", [](const FixtureRequest&) {
    FixtureResponse r;
    r.stall = true;
    return r;
  });
  std::atomic<bool> cancel{true};
  HttpRequest req = get_request("https://resources.example.test/stall");
  req.cancelled = [&] { return cancel.load(); };
  auto cancelled = client.send(req);
  ASSERT_FALSE(cancelled.ok());
  EXPECT_EQ(cancelled.error().kind, HttpErrorKind::Aborted);
}

}  // namespace
}  // namespace tarvik::http
