// GET, POST /servers and DELETE /servers/{id}.
#include <gtest/gtest.h>

#include "../profiles/profile_route_fixture.h"
#include "tarvik/backend/servers/saved_servers.h"
#include "tarvik/uuid.h"

namespace tarvik::testing {
namespace {

const std::string kInvalid = "Enter a valid server name, host and port.";

std::string labels_of_bytes(std::size_t bytes) {
  std::string host;
  while (host.size() < bytes) {
    if (!host.empty()) host += '.';
    host += std::string(std::min<std::size_t>(63, bytes - host.size()), 'a');
  }
  return host;
}

class SavedServersTest : public ProfileRouteTest {
 protected:
  Json add(const Json& body) { return post("/servers", body); }
  Json list() { return request("GET", "/servers"); }
};

TEST_F(SavedServersTest, AddTrimsDefaultsThePortAndGivesANewId) {
  Json reply = add(Json{{"name", "  Home  "}, {"host", " play.example.org "}, {"id", "mine"}, {"note", 7}});
  ASSERT_EQ(status(reply), 200) << reply;
  const std::string id = reply["data"]["created"];
  EXPECT_EQ(parse_uuid(id), id);
  EXPECT_EQ(id[14], '4');
  Json servers = list()["data"]["servers"];
  EXPECT_EQ(servers, Json::array({Json{{"id", id}, {"name", "Home"}, {"host", "play.example.org"}, {"port", 25565}, {"note", 7}}}));

  Json removed = request("DELETE", "/servers/" + id);
  EXPECT_EQ(removed["data"], (Json{{"deleted", id}}));
  EXPECT_EQ(list()["data"]["servers"], Json::array());
}

TEST_F(SavedServersTest, EntriesAgainstTheRulesAreRefused) {
  const std::string profile = create("Main");
  struct Case {
    Json body;
    int status;
  } cases[] = {
      {Json{{"name", std::string(81, 'n')}, {"host", "a.example"}}, 400},
      {Json{{"name", std::string(80, 'n')}, {"host", "a.example"}}, 200},
      {Json{{"name", "a\tb"}, {"host", "a.example"}}, 400},
      {Json{{"name", "   "}, {"host", "a.example"}}, 400},
      {Json{{"name", "n"}, {"host", "-a.example"}}, 400},
      {Json{{"name", "n"}, {"host", "a..example"}}, 400},
      {Json{{"name", "n"}, {"host", "a.example."}}, 400},
      {Json{{"name", "n"}, {"host", "a_b.example"}}, 400},
      {Json{{"name", "n"}, {"host", labels_of_bytes(253)}}, 200},
      {Json{{"name", "n"}, {"host", labels_of_bytes(254)}}, 400},
      {Json{{"name", "n"}, {"host", "::1"}}, 200},
      {Json{{"name", "n"}, {"host", "[::1]"}}, 400},
      {Json{{"name", "n"}, {"host", "10.0.0.1"}, {"port", 1}}, 200},
      {Json{{"name", "n"}, {"host", "a.example"}, {"port", 0}}, 400},
      {Json{{"name", "n"}, {"host", "a.example"}, {"port", 65536}}, 400},
      {Json{{"name", "n"}, {"host", "a.example"}, {"port", 1.5}}, 400},
      {Json{{"name", "n"}, {"host", "a.example"}, {"port", -1}}, 400},
      {Json{{"name", "n"}, {"host", "a.example"}, {"port", "25565"}}, 400},
      {Json{{"name", "n"}}, 400},
      {Json{{"name", "n"}, {"host", "a.example"}, {"instanceId", 5}}, 400},
      {Json{{"name", "n"}, {"host", "a.example"}, {"instanceId", nullptr}}, 200},
      {Json{{"name", "n"}, {"host", "a.example"}, {"instanceId", profile}}, 200},
  };
  for (const Case& c : cases) {
    Json reply = add(c.body);
    EXPECT_EQ(status(reply), c.status) << c.body;
    if (c.status == 400) {
      EXPECT_EQ(error(reply), kInvalid) << c.body;
    }
  }
  Json missing = add(Json{{"name", "n"}, {"host", "a.example"}, {"instanceId", "0f8fad5b-d9cb-469f-a165-70867728950e"}});
  EXPECT_EQ(status(missing), 404);
}

TEST_F(SavedServersTest, TheListIsBoundedAndDeletesMatchTheIdExactly) {
  Json full = Json::array();
  for (int i = 0; i < 1000; ++i)
    full.push_back(Json{{"id", "0f8fad5b-d9cb-469f-a165-" + std::string(8, '0') + std::to_string(1000 + i)},
                        {"name", "s"},
                        {"host", "a.example"},
                        {"port", 25565}});
  write_file(home() / "config" / "servers.json", to_pretty(full));
  Json refused = add(Json{{"name", "n"}, {"host", "a.example"}});
  EXPECT_EQ(status(refused), 400);
  EXPECT_EQ(error(refused), kInvalid);

  const std::string id = full[3]["id"];
  std::string upper = id;
  for (char& c : upper) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
  Json not_found = request("DELETE", "/servers/" + upper);
  EXPECT_EQ(status(not_found), 404);
  EXPECT_EQ(error(not_found), "Server not found.");
  EXPECT_EQ(status(request("DELETE", "/servers/not-a-uuid")), 400);
  EXPECT_EQ(status(request("DELETE", "/servers/" + id)), 200);
  EXPECT_EQ(list()["data"]["servers"].size(), 999u);

  // A hand-edited entry breaks GET and POST, not DELETE.
  Json edited = full;
  edited[0]["port"] = 0;
  write_file(home() / "config" / "servers.json", to_pretty(edited));
  EXPECT_EQ(error(list()), kInvalid);
  EXPECT_EQ(status(request("DELETE", "/servers/" + std::string(full[1]["id"]))), 200);
}

TEST_F(SavedServersTest, ADocumentOfTheWrongShapeIsSetAside) {
  write_file(home() / "config" / "servers.json", R"({"servers": []})");
  Json reply = list();
  ASSERT_EQ(status(reply), 200) << reply;
  EXPECT_EQ(reply["data"], (Json{{"servers", Json::array()}}));
  EXPECT_EQ(request("GET", "/recovered")["data"]["files"], Json::array({"config/servers.json"}));
}

}  // namespace
}  // namespace tarvik::testing
