#include "tarvik/testing/fixture_server.h"

#include <gtest/gtest.h>

#include "tarvik/http/http_client.h"

namespace tarvik::testing {
namespace {

TEST(FixtureServer, ScriptedAnswersCountsAndEveryDefaultHostIsRouted) {
  FixtureServer fx;
  fx.script("/flaky", {FixtureResponse::with_status(500, "boom"), FixtureResponse::ok("fine")});
  http::HttpPolicy p;
  p.route = fx.route();
  http::HttpClient client(p);
  std::vector<long> statuses;
  for (int i = 0; i < 3; ++i) {
    auto r = client.send(http::get_request("https://meta.example.test/flaky?attempt=" + std::to_string(i)));
    ASSERT_TRUE(r.ok()) << r.error().detail;
    statuses.push_back(r->status);
  }
  EXPECT_EQ(statuses, (std::vector<long>{500, 200, 200}));
  EXPECT_EQ(fx.count("/flaky"), 3);
  EXPECT_EQ(fx.requests("/flaky")[2].query, "attempt=2");

  fx.serve("/ping", "pong");
  for (const auto& host : default_fixture_hosts()) {
    auto r = client.send(http::get_request(fx.url(host, "/ping")));
    ASSERT_TRUE(r.ok()) << host << ": " << r.error().detail;
    EXPECT_EQ(r->body, "pong") << host;
  }
  EXPECT_EQ(fx.count("/unknown"), 0);
  auto missing = client.send(http::get_request(fx.url("localhost", "/unknown")));
  ASSERT_TRUE(missing.ok());
  EXPECT_EQ(missing->status, 404);
  EXPECT_EQ(fx.total_count(), 3 + static_cast<int>(default_fixture_hosts().size()) + 1);
}

TEST(FixtureServer, PlainHttpFixtureIsReachableDirectly) {
  FixtureServer::Options o;
  o.https = false;
  FixtureServer fx(o);
  fx.serve("/a", "b");
  auto r = http::HttpClient().send(http::get_request(fx.direct_url("/a")));
  ASSERT_TRUE(r.ok());
  EXPECT_EQ(r->body, "b");
  EXPECT_TRUE(fx.ca_file().empty());
}

}  // namespace
}  // namespace tarvik::testing
