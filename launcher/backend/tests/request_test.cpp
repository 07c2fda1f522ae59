// Request checks, dispatch rules and join records through serve_local_request.
#include <gtest/gtest.h>

#include "backend_fixture.h"
#include "tarvik/clock.h"
#include "tarvik/backend/playtime/playtime_stats.h"
#include "tarvik/backend/route_handlers.h"

namespace tarvik::testing {
namespace {

class RequestTest : public BackendFixture {};

std::string query_of_bytes(std::size_t n) {
  // A long field name: names have no length limit of their own, values do.
  return std::string(n - 1, 'n') + "=";
}

TEST_F(RequestTest, ValidationLimitsAtTheirBoundaries) {
  struct Case {
    std::string method;
    std::string path;
    std::optional<std::string> body;
    int status;
    std::string error;
  };
  std::string fields16, fields17;
  for (int i = 0; i < 17; ++i) (i < 16 ? fields16 : fields17) += (i ? "&f" : "f") + std::to_string(i) + "=1";
  fields17 = fields16 + "&" + fields17;
  std::string body_max = "{\"k\":\"" + std::string(1048576 - 8, 'x') + "\"}";
  ASSERT_EQ(body_max.size(), 1048576u);
  const std::vector<Case> cases = {
      {"", "/settings", {}, 400, "Bad request"},
      {"GE T", "/settings", {}, 400, "Bad request"},
      {"get", "/settings", {}, 405, "Method not allowed"},
      {"get", "/nowhere", {}, 404, "Route not found"},
      {"GET", "/settings?", {}, 200, ""},
      {"GET", "/settings?" + query_of_bytes(8192), {}, 200, ""},
      {"GET", "/settings?" + query_of_bytes(8193), {}, 400, "Query is too long"},
      {"GET", "/settings?" + query_of_bytes(8193), std::string(1048577, ' '), 400, "Query is too long"},
      {"GET", "/settings?" + fields16, {}, 200, ""},
      {"GET", "/settings?" + fields17, {}, 400, "Invalid or duplicate query field"},
      {"GET", "/settings?a=1&a=2", {}, 400, "Invalid or duplicate query field"},
      {"GET", "/settings?a=" + std::string(1024, 'x'), {}, 200, ""},
      {"GET", "/settings?a=" + std::string(1023, 'x') + "%41%42", {}, 400, "Invalid or duplicate query field"},
      {"GET", "/settings", std::string(1048577, ' '), 400, "Request body is too large"},
      {"PUT", "/settings", body_max, 400, "Invalid settings or account identifier."},
      {"PUT", "/settings", "[1]", 400, "Expected a JSON object"},
      {"PUT", "/settings", "5", 400, "Expected a JSON object"},
      {"PUT", "/settings", "not json", 400, "Expected a JSON object"},
      {"PUT", "/settings", "", 200, ""},
  };
  for (const auto& c : cases) {
    Json reply = request(c.method, c.path, c.body);
    EXPECT_EQ(status(reply), c.status) << c.method << " " << c.path.substr(0, 40);
    EXPECT_EQ(error(reply), c.error) << c.method << " " << c.path.substr(0, 40);
  }
}

TEST_F(RequestTest, QueryValuesAreFormDecoded) {
  // The build's handlers go in first, so the stand-in below is the one the route reaches;
  // the real handler is put back afterwards for the tests that follow in this process.
  install_route_handlers();
  Json seen;
  register_route_handler("serve_playtime_stats", [&](RouteCall& c) -> Result<Json> {
    seen = c.query;
    return Json::object();
  });
  Json reply = request("GET", "/stats/playtime?range=a+b&zone=%2Fx&flag#ignored=1");
  register_playtime_handlers();
  EXPECT_EQ(status(reply), 200);
  EXPECT_EQ(seen, (Json{{"range", "a b"}, {"zone", "/x"}, {"flag", ""}}));
}

TEST_F(RequestTest, DispatchEdgeCases) {
  struct Case {
    std::string method;
    std::string path;
    int status;
    std::string error;
  };
  const std::string preview = "This feature is not available in this preview build.";
  const std::string profile_preview = "This profile action is not available in this preview build.";
  const std::vector<Case> cases = {
      {"GET", "/events", 405, "Method not allowed"},
      {"POST", "/events", 405, "Method not allowed"},
      {"PATCH", "/folders", 405, "Method not allowed"},
      {"POST", "/settings", 405, "Method not allowed"},
      {"GET", "/launch", 501, preview},
      {"PUT", "/accounts/microsoft", 501, preview},
      {"POST", "/shield/x", 404, "Route not found"},
      {"GET", "/newsx", 404, "Route not found"},
      {"GET", "/skinsx", 501, preview},
      {"DELETE", "/skinsx", 501, preview},
      {"PUT", "/skins", 501, preview},
      {"PATCH", "/capes", 404, "Route not found"},
      {"GET", "/capes/", 404, "Route not found"},
      {"GET", "/CAPES", 404, "Route not found"},
      {"GET", "/instances/", 501, profile_preview},
      {"PUT", "/instances/abc/release", 501, profile_preview},
      {"POST", "/instances/abc/release", 200, ""},
      {"POST", "/instances/abc/release/more/segments", 200, ""},
      {"POST", "/instances/abc/kill/x", 501, profile_preview},
      {"GET", "/instances/abc/integrity", 501, profile_preview},
      {"DELETE", "/accounts/a%2Fb", 400, "Invalid account identifier"},
      {"DELETE", "/accounts/%FF", 400, "Invalid account identifier"},
      {"POST", "/clients/download", 400, "Missing or invalid field"},
      {"POST", "/instances", 400, "Missing or invalid field"},
      {"GET", "/media/thumb?kind=clips&profile=p&file=f&i=-1", 400, "Invalid frame number"},
      {"GET", "/social/poll?since=x", 400, "Invalid friends cursor"},
      {"POST", "/launch", 400, "Missing or invalid field"},
  };
  for (const auto& c : cases) {
    Json reply = request(c.method, c.path);
    EXPECT_EQ(status(reply), c.status) << c.method << " " << c.path;
    EXPECT_EQ(error(reply), c.error) << c.method << " " << c.path;
  }
  Json eight = request("POST", "/clients/download", R"({"versions":[1,2,3,4,5,6,7,8]})");
  EXPECT_EQ(error(eight), "Missing or invalid field");
  EXPECT_EQ(error(request("POST", "/launch", R"({"server":5,"instanceId":"x"})")), "Invalid server address");
  EXPECT_EQ(error(request("POST", "/launch", R"({"instanceId":"x","world":[]})")), "Invalid world");
}

TEST_F(RequestTest, RouteArgumentsAndHandlerStatuses) {
  install_route_handlers();  // first, so the stand-ins below replace the real handlers
  std::vector<std::string> seen;
  register_route_handler("serve_account_selection", [&](RouteCall& c) -> Result<Json> {
    seen.push_back(c.action + ":" + c.id);
    return Json::object();
  });
  register_route_handler("route_social_action", [&](RouteCall& c) -> Result<Json> {
    seen.push_back("social:" + c.action + ":" + to_compact(c.fields["payload"]));
    if (c.action == "boom") return fail(42, "Odd status.");
    if (c.action == "big") return fail(1000, "Too big a status.");
    if (c.action == "busy") return fail(503, "Busy now.");
    return Json::object();
  });
  register_route_handler("delete_profile", [&](RouteCall& c) -> Result<Json> {
    seen.push_back("delete:" + c.id);
    return Json::object();
  });
  register_route_handler("serve_list_media", [&](RouteCall& c) -> Result<Json> {
    seen.push_back("media:" + c.fields["kind"].get<std::string>());
    return Json::object();
  });
  EXPECT_EQ(status(request("DELETE", "/accounts/active")), 200);
  EXPECT_EQ(status(request("POST", "/party/state", "{}")), 200);
  EXPECT_EQ(status(request("POST", "/voice//join", "{}")), 200);
  EXPECT_EQ(status(request("POST", "/social/poll", R"({"a":1})")), 200);
  EXPECT_EQ(status(request("GET", "/social/poll?since=7")), 200);
  EXPECT_EQ(status(request("DELETE", "/instances/")), 200);
  EXPECT_EQ(status(request("GET", "/media")), 200);
  Json odd = request("POST", "/social/boom", "{}");
  EXPECT_EQ(status(odd), 500);
  EXPECT_EQ(error(odd), "Odd status.");
  EXPECT_EQ(status(request("POST", "/social/big", "{}")), 500);
  EXPECT_EQ(request("POST", "/social/busy", "{}"), (Json{{"status", 503}, {"data", {{"error", "Busy now."}}}}));
  EXPECT_EQ(seen, (std::vector<std::string>{"remove:active", "social:party/state:{}", "social:voice//join:{}",
                                            "social:poll:{\"a\":1}", "social:poll:{\"since\":7}", "delete:",
                                            "media:clips", "social:boom:{}", "social:big:{}", "social:busy:{}"}));
}

TEST_F(RequestTest, JoinRecordsKeepTheLatest32) {
  Json ok{{"status", 200}, {"data", Json::object()}};
  Json refused{{"status", 409}, {"data", {{"error", "x"}}}};
  run_join_request(handle_, "POST", "/launch", R"({"instanceId":"p0","server":"mc.example:25565"})", ok);
  run_join_request(handle_, "POST", "/launch", R"({"instanceId":"p1","server":"a"})", refused);
  run_join_request(handle_, "POST", "/social/join", R"({"instanceId":"p2","uuid":"f"})", ok);
  run_join_request(handle_, "POST", "/launch?x=1", R"({"instanceId":"p3"})", ok);
  {
    auto records = handle_.join_records->lock();
    ASSERT_EQ(records->size(), 2u);
    EXPECT_EQ((*records)[0].profile_id, "p0");
    EXPECT_EQ((*records)[0].info, (Json{{"host", "mc.example:25565"}, {"friendUuid", nullptr}}));
    EXPECT_EQ((*records)[1].info, (Json{{"host", nullptr}, {"friendUuid", "f"}}));
  }
  run_join_request(handle_, "POST", "/launch", R"({"instanceId":"p0","server":"b"})", ok);
  for (int i = 0; i < 40; ++i)
    run_join_request(handle_, "POST", "/launch", R"({"instanceId":"q)" + std::to_string(i) + "\"}", ok);
  auto records = handle_.join_records->lock();
  EXPECT_EQ(records->size(), 32u);
  EXPECT_EQ(records->front().profile_id, "q8");
  EXPECT_EQ(records->back().profile_id, "q39");
}

}  // namespace
}  // namespace tarvik::testing

namespace tarvik::testing {
namespace {

TEST(BackendStart, DataFolderFromEnvironment) {
  TempDir dir;
  ::setenv("USERPROFILE", dir.path().c_str(), 1);
  ::unsetenv("TARVIK_BACKEND_HOME");
  ::setenv("TARVIK_FLAVOR", "Canary", 1);
  EXPECT_EQ(backend_home_from_environment().value(), dir.path() / ".tarvik");
  ::setenv("TARVIK_FLAVOR", "canary", 1);
  EXPECT_EQ(backend_home_from_environment().value(), dir.path() / ".tarvik-canary");
  ::setenv("TARVIK_BACKEND_HOME", (dir.path() / "explicit").c_str(), 1);
  auto started = start_backend_in_process();
  ASSERT_TRUE(started.ok());
  EXPECT_TRUE(std::filesystem::is_directory(dir.path() / "explicit" / "config"));
  EXPECT_EQ(read_file(dir.path() / "explicit" / "logs" / "backend.log").rfind("Tarvik backend starting", 0), 0u);
  // A data folder that is a link, or a logs folder that is a file, stops the start.
  std::filesystem::create_directory_symlink(dir.path() / "explicit", dir.path() / "linked");
  EXPECT_EQ(start_backend_at(dir.path() / "linked").error().message, "Unexpected storage target.");
  write_file(dir.path() / "other" / "logs", "");
  EXPECT_FALSE(start_backend_at(dir.path() / "other").ok());
  ::unsetenv("TARVIK_BACKEND_HOME");
  ::unsetenv("TARVIK_FLAVOR");
  ::unsetenv("USERPROFILE");
}

TEST(BackendStart, SlotKeepsTheFirstStore) {
  EXPECT_FALSE(read_backend_slot().has_value());
  EXPECT_TRUE(store_backend_slot(BackendSlotValue{}));
  TempDir dir;
  EXPECT_FALSE(store_backend_slot(BackendSlotValue{start_backend_at(dir.path()).value()}));
  ASSERT_TRUE(read_backend_slot().has_value());
  EXPECT_FALSE(read_backend_slot()->handle.has_value());
}

}  // namespace
}  // namespace tarvik::testing

namespace tarvik::testing {
namespace {

class ReleaseWaitTest : public BackendFixture {};

TEST_F(ReleaseWaitTest, OnlyAParkedGameIsEndedAndWaitedFor) {
  FakeClock clock;
  ScopedDefaultClock use_clock(clock);
  auto parked = GameSlot::game(ParkedLaunch{});
  handle_.state->running_games->lock()->emplace("p", parked);
  auto start = clock.monotonic_now();
  Json reply = request("POST", "/instances/p/release");
  EXPECT_EQ(error(reply), "Minecraft is already running or starting for this profile.");
  EXPECT_GE(clock.monotonic_now() - start, std::chrono::seconds(5));
  EXPECT_TRUE(parked->stop_requested);
  // A starting or running game, or a claim, is left to the route.
  for (auto other : {GameSlot::game(), GameSlot::claim()}) {
    (*handle_.state->running_games->lock())["p"] = other;
    start = clock.monotonic_now();
    EXPECT_EQ(request("POST", "/instances/p/release")["data"], (Json{{"ok", true}}));
    EXPECT_EQ(clock.monotonic_now(), start);
    EXPECT_FALSE(other->stop_requested);
  }
  // GET never waits.
  (*handle_.state->running_games->lock())["p"] = parked;
  EXPECT_EQ(status(request("GET", "/instances/p/nothing")), 501);
  EXPECT_EQ(clock.monotonic_now(), start);
}

}  // namespace
}  // namespace tarvik::testing
