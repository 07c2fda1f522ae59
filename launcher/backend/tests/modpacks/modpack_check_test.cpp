// The modpack record and history of a profile, and the check for a newer pack version.
#include <gtest/gtest.h>

#include "modpacks/modpack_fixture.h"

namespace tarvik::modpacks_testing {
namespace {

class ModpackCheckTest : public ModpackFixture {
 protected:
  std::string modpack_profile(Json record) {
    std::string id = make_profile();
    fs::create_directories(profile_dir(id) / "tarvik");
    testing::write_file(profile_dir(id) / "tarvik" / "modpack.json", to_compact(record));
    return id;
  }
  static Json version(const std::string& id, const std::string& type, const std::string& date = "2024-01-01") {
    return Json{{"id", id},     {"version_number", id + "-n"},   {"version_type", type},
                {"date_published", date}, {"loaders", {"fabric"}}, {"game_versions", {"1.20.1", "1.20.2", "23w51a"}}};
  }
};

TEST_F(ModpackCheckTest, ProfileWithoutRecord) {
  const std::string id = make_profile();
  Json info = request("GET", "/instances/" + id + "/modpack");
  ASSERT_EQ(status(info), 200);
  EXPECT_EQ(info["data"], (Json{{"pack", nullptr}, {"history", Json::array()}}));
  Json check = request("GET", "/instances/" + id + "/modpack/check");
  EXPECT_EQ(status(check), 404);
  EXPECT_EQ(error(check), "This profile wasn't made from a modpack the launcher can update.");
  for (const Json& not_a_record : {Json{{"files", Json::object()}}, Json{{"title", "x"}}}) {
    const std::string other = modpack_profile(not_a_record);
    EXPECT_TRUE(request("GET", "/instances/" + other + "/modpack")["data"]["pack"].is_null());
  }
}

TEST_F(ModpackCheckTest, InfoShowsSummaryAndHistory) {
  const std::string id = modpack_profile(Json{{"project", nullptr}, {"version", "1.0"}, {"files", Json::array()},
                                               {"date", "2024"}, {"loader", "0.16"}});
  testing::write_file(profile_dir(id) / "tarvik" / "modpack-history.json", "{\"not\": \"a list\"}");
  Json info = request("GET", "/instances/" + id + "/modpack")["data"];
  EXPECT_EQ(info["pack"], (Json{{"project", nullptr}, {"title", nullptr}, {"version", "1.0"}, {"versionId", nullptr},
                                {"game", nullptr}}));
  EXPECT_EQ(info["history"], Json::array());
  EXPECT_EQ(status(request("GET", "/instances/" + id + "/modpack/check")), 404) << "a pack from a file";
}

TEST_F(ModpackCheckTest, PicksTheNextVersion) {
  struct Case {
    const char* what;
    Json versions;
    Json record_date;
    Json next_id;
  };
  const std::vector<Case> cases = {
      {"release after release", Json::array({version("B", "release"), version("A", "release")}), nullptr, "B"},
      {"beta skipped", Json::array({version("C", "beta"), version("B", "release"), version("A", "release")}), nullptr, "B"},
      {"beta installed", Json::array({version("C", "beta"), version("B", "beta")}), nullptr, "C"},
      {"installed not listed", Json::array({version("C", "beta"), version("D", "alpha")}), nullptr, "C"},
      {"record dated after the pick",
       Json::array({version("B", "release", "2024-04-30T09:00:00Z"), version("A", "release")}), "2024-05-01T10:00:00Z",
       nullptr},
      {"pick dated later", Json::array({version("B", "release", "2024-06-01"), version("A", "release")}), "2024-05-01",
       "B"},
      {"same version", Json::array({version("A", "release")}), nullptr, nullptr},
  };
  for (const auto& c : cases) {
    Json installed_record{{"project", "cozy"}, {"versionId", c.versions.back()["id"] == "D" ? "Z" : "A"},
                          {"files", Json::array()}};
    if (c.what == std::string("beta installed")) installed_record["versionId"] = "B";
    if (!c.record_date.is_null()) installed_record["date"] = c.record_date;
    const std::string id = modpack_profile(installed_record);
    serve_versions("cozy", c.versions);
    Json reply = request("GET", "/instances/" + id + "/modpack/check");
    ASSERT_EQ(status(reply), 200) << c.what;
    const Json& next = reply["data"]["next"];
    if (c.next_id.is_null()) {
      EXPECT_TRUE(next.is_null()) << c.what;
    } else {
      EXPECT_EQ(next["id"], c.next_id) << c.what;
      EXPECT_EQ(next["game"], "1.20.2") << c.what;
    }
  }
  Json other_loader = version("Q", "release");
  other_loader["loaders"] = {"quilt"};
  const std::string id = modpack_profile(Json{{"project", "cozy"}, {"versionId", "A"}, {"files", Json::array()}});
  serve_versions("cozy", Json::array({other_loader, version("A", "release")}));
  EXPECT_TRUE(request("GET", "/instances/" + id + "/modpack/check")["data"]["next"].is_null());
}

}  // namespace
}  // namespace tarvik::modpacks_testing
