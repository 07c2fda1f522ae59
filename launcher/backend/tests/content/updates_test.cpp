#include <gtest/gtest.h>

#include <thread>

#include "content_fixture.h"
#include "tarvik/backend/content/updates.h"

namespace tarvik::content {
namespace {

using content_testing::simple_jar;
using testing::FixtureRequest;
using testing::FixtureResponse;
namespace fs = std::filesystem;

class UpdatesTest : public content_testing::ContentFixture {
 protected:
  void SetUp() override {
    ContentFixture::SetUp();
    id_ = make_profile("1.20.1");
    dir_path_ = profile_dir(id_);
    server_.on("/v2/version_files", [this](const FixtureRequest& req) {
      Json answer = Json::object();
      const Json body = parse_json(req.body).value();
      for (const auto& h : body["hashes"])
        if (known_.count(h)) answer[h.get<std::string>()] = known_[h.get<std::string>()];
      return FixtureResponse::ok(to_compact(answer), "application/json");
    });
    server_.on("/v2/projects", [this](const FixtureRequest&) {
      return FixtureResponse::ok(to_compact(projects_), "application/json");
    });
  }

  // A version record with one file served on the file host.
  Json version(const std::string& project, const std::string& id, const std::string& date, const std::string& type,
               const std::string& file, const std::string& bytes, const std::string& loader = "fabric") {
    return Json{{"id", id},
                {"project_id", project},
                {"version_number", id + "-number"},
                {"name", id + " name"},
                {"date_published", date},
                {"version_type", type},
                {"game_versions", {"1.20.1"}},
                {"loaders", {loader}},
                {"files", Json::array({Json{{"filename", file},
                                            {"primary", true},
                                            {"url", serve_file(id + "/" + file, bytes)},
                                            {"size", bytes.size()},
                                            {"hashes", {{"sha512", sha512_hex(bytes)}, {"sha1", sha1_hex(bytes)}}}}})}};
  }
  // An installed file that Modrinth knows as `installed`, with `others` among the project's versions.
  void installed(const std::string& folder, const std::string& name, const std::string& bytes, const Json& installed,
                 std::vector<Json> others) {
    testing::write_file(dir_path_ / folder / name, bytes);
    known_[sha512_hex(bytes)] = installed;
    others.push_back(installed);
    server_.serve("/v2/project/" + installed["project_id"].get<std::string>() + "/version", to_compact(Json(others)));
  }
  Json get_updates() { return request("GET", "/instances/" + id_ + "/mod-updates"); }
  Json apply(const Json& body) { return post("/instances/" + id_ + "/mod-updates", body); }
  Json hold(const std::string& project, bool held) {
    return post("/instances/" + id_ + "/update-holds", Json{{"project", project}, {"held", held}});
  }

  std::string id_;
  fs::path dir_path_;
  std::map<std::string, Json> known_;
  Json projects_ = Json::array();
};

TEST_F(UpdatesTest, ListShowsNewerVersionsAndHoldMarks) {
  installed("mods", "a.jar", simple_jar("a"),
            version("PA", "a1", "2023-05-01T00:00:00Z", "release", "a-1.jar", "a1"),
            {version("PA", "a3", "2023-07-01T00:00:00Z", "beta", "a-3.jar", "a3"),
             version("PA", "a2", "2023-06-01T00:00:00Z", "release", "a-2.jar", "a2")});
  installed("mods", "b.jar.disabled", simple_jar("b"),
            version("PB", "b1", "2023-05-01T00:00:00Z", "release", "b-1.jar", "b1"),
            {version("PB", "b2", "2023-06-01T00:00:00Z", "beta", "b-2.jar", "b2")});
  installed("resourcepacks", "r.zip", "pack", version("PR", "r1", "2023-05-01T00:00:00Z", "release", "r.zip", "r", "minecraft"),
            {version("PR", "r2", "2023-06-01T00:00:00Z", "release", "r2.zip", "r2", "minecraft")});
  testing::write_file(dir_path_ / "mods" / "notes.txt", "x");
  projects_ = Json::array({Json{{"id", "PA"}, {"title", "Alpha"}, {"icon_url", "https://icons.test/a.png"}}});
  ASSERT_EQ(status(hold("PB", true)), 200);

  auto reply = get_updates();
  ASSERT_EQ(status(reply), 200) << reply.dump();
  EXPECT_EQ(reply["data"]["checked"], 3);
  std::map<std::string, Json> by_file;
  for (const auto& e : reply["data"]["updates"]) by_file[e["file"]] = e;
  ASSERT_EQ(by_file.size(), 3u);
  const Json& a = by_file["a.jar"];
  EXPECT_EQ(a["to"], "a2-number");
  EXPECT_EQ(a["toId"], "a2");
  EXPECT_EQ(a["from"], "a1-number");
  EXPECT_EQ(a["title"], "Alpha");
  EXPECT_EQ(a["icon"], "https://icons.test/a.png");
  EXPECT_EQ(a["held"], false);
  ASSERT_EQ(a["choices"].size(), 2u);
  EXPECT_EQ(a["choices"][0], (Json{{"channel", "beta"}, {"date", "2023-07-01T00:00:00Z"}, {"id", "a3"}, {"name", "a3 name"},
                                   {"number", "a3-number"}}));
  const Json& b = by_file["b.jar.disabled"];
  EXPECT_EQ(b["held"], true);
  EXPECT_EQ(b["to"], nullptr);
  EXPECT_EQ(b["toId"], nullptr);
  EXPECT_EQ(b["title"], "b.jar.disabled");
  EXPECT_EQ(b["icon"], nullptr);
  EXPECT_EQ(by_file["r.zip"]["kind"], "resourcepack");
  EXPECT_EQ(by_file["r.zip"]["toId"], "r2");
  // Nothing on disk changed.
  EXPECT_FALSE(fs::exists(dir_path_ / "tarvik" / "mod-updates"));
}

TEST_F(UpdatesTest, CandidatesAndRecommendations) {
  const Json empty_versions = Json::array();
  for (const char* skipped : {"fabric-api-0.92.0.jar", "osl-core.jar", "ornithe-standard-libraries-0.1.jar",
                              "Tarvik-helper.jar", "perf.jar.disabled"})
    testing::write_file(dir_path_ / "mods" / skipped, skipped);
  testing::write_file(dir_path_ / "tarvik-performance-mods.json", R"({"installed":{"x":"PERF.jar","y":3}})");
  installed("mods", "Sodium.JAR", "s", version("PS", "s1", "2023-05-01T00:00:00Z", "release", "s.jar", "s1"),
            {version("PS", "s2", "2023-06-01T00:00:00Z", "beta", "s2.jar", "s2")});
  installed("mods", "beta.jar", "b", version("PB", "b1", "2023-05-01T00:00:00Z", "beta", "b.jar", "b1"),
            {version("PB", "b2", "2023-06-01T00:00:00Z", "beta", "b2.jar", "b2"),
             version("PB", "b3", "2023-07-01T00:00:00Z", "release", "b3.jar", "b3"),
             version("PB", "b4", "2023-08-01T00:00:00Z", "alpha", "b4.jar", "b4")});
  std::vector<Json> many;
  for (int i = 10; i < 50; ++i)
    many.push_back(version("PM", "m" + std::to_string(i), "2023-06-" + std::to_string(i) + "T", "alpha", "m.jar", "m"));
  installed("mods", "many.jar", "m", version("PM", "m0", "2023-05-01T00:00:00Z", "alpha", "m.jar", "m0"), many);
  testing::write_file(dir_path_ / "mods" / "unknown.jar", "not on modrinth");

  auto client = build_content_http_client().value();
  auto scan = scan_mod_updates(*handle_.state, id_, client, std::nullopt);
  ASSERT_TRUE(scan.ok()) << scan.error().message;
  EXPECT_EQ(scan->files_hashed, 4u);
  std::map<std::string, const ModUpdateItem*> by_file;
  for (const auto& item : scan->items) by_file[item.file] = &item;
  ASSERT_EQ(by_file.size(), 3u);
  EXPECT_FALSE(by_file["Sodium.JAR"]->recommended);  // an installed release is offered only releases
  EXPECT_EQ((*by_file["beta.jar"]->recommended)["id"], "b3");
  EXPECT_EQ(by_file["many.jar"]->newer.size(), 25u);
  EXPECT_EQ(by_file["many.jar"]->newer.front()["id"], "m49");
  EXPECT_EQ((*by_file["many.jar"]->recommended)["id"], "m49");

  auto none = scan_mod_updates(*handle_.state, id_, client, std::set<std::string>{});
  EXPECT_EQ(none->files_hashed, 0u);
  auto only = scan_mod_updates(*handle_.state, id_, client, std::set<std::string>{"beta.jar.disabled"});
  EXPECT_EQ(only->files_hashed, 0u);
}

TEST_F(UpdatesTest, ApplyingReplacesKeepsABackupAndTheDisabledState) {
  std::string old_bytes = simple_jar("a");
  installed("mods", "a.jar.disabled", old_bytes, version("PA", "a1", "2023-05-01T00:00:00Z", "release", "a-1.jar", "a1"),
            {version("PA", "a2", "2023-06-01T00:00:00Z", "release", "a-2.jar", "new a")});
  installed("mods", "h.jar", "held", version("PH", "h1", "2023-05-01T00:00:00Z", "release", "h-1.jar", "h1"),
            {version("PH", "h2", "2023-06-01T00:00:00Z", "release", "h-2.jar", "new h")});
  ASSERT_EQ(status(hold("PH", true)), 200);

  auto reply = apply(Json{{"all", true}, {"items", 5}});
  ASSERT_EQ(status(reply), 200) << reply.dump();
  const Json& data = reply["data"];
  EXPECT_EQ(data["failed"], Json::array());
  EXPECT_EQ(data["updated"], Json::array({Json{{"file", "a.jar.disabled"}, {"kind", "mod"}, {"now", "a-2.jar.disabled"},
                                               {"to", "a2-number"}}}));
  fs::path backup = data["backup"].get<std::string>();
  EXPECT_EQ(backup.parent_path(), dir_path_ / "tarvik" / "mod-updates");
  EXPECT_EQ(testing::read_file(backup / "a.jar.disabled"), old_bytes);
  EXPECT_EQ(names_in(dir_path_ / "mods"), (std::vector<std::string>{"a-2.jar.disabled", "h.jar"}));
  EXPECT_EQ(testing::read_file(dir_path_ / "mods" / "a-2.jar.disabled"), "new a");

  // The files form updates a held project.
  reply = apply(Json{{"all", false}, {"files", {"h.jar", 3}}});
  ASSERT_EQ(status(reply), 200);
  EXPECT_EQ(reply["data"]["updated"][0]["now"], "h-2.jar");
  EXPECT_EQ(fs::path(reply["data"]["backup"].get<std::string>()), backup);  // same second, same folder
  EXPECT_EQ(testing::read_file(backup / "h.jar"), "held");
}

TEST_F(UpdatesTest, AResourcePackThatWasOnStaysOnUnderItsNewName) {
  const std::string pack = content_testing::make_zip({{"pack.mcmeta", R"({"pack":{"pack_format":15}})"}});
  const std::string next = content_testing::make_zip({{"pack.mcmeta", R"({"pack":{"pack_format":15}})"}, {"x", "2"}});
  installed("resourcepacks", "r.zip", pack,
            version("PR", "r1", "2023-05-01T00:00:00Z", "release", "r-1.zip", "r1", "minecraft"),
            {version("PR", "r2", "2023-06-01T00:00:00Z", "release", "r-2.zip", next, "minecraft")});
  testing::write_file(dir_path_ / "options.txt", "resourcePacks:[\"vanilla\",\"file/r.zip\"]\n");

  auto reply = apply(Json{{"all", true}});
  ASSERT_EQ(status(reply), 200) << reply.dump();
  EXPECT_EQ(reply["data"]["updated"][0]["now"], "r-2.zip");
  auto packs = request("GET", "/instances/" + id_ + "/packs");
  ASSERT_EQ(status(packs), 200) << packs.dump();
  ASSERT_EQ(packs["data"]["resourcePacks"].size(), 1u);
  EXPECT_EQ(packs["data"]["resourcePacks"][0]["file"], "r-2.zip");
  EXPECT_TRUE(packs["data"]["resourcePacks"][0]["active"]);
}

TEST_F(UpdatesTest, ItemsFormReportsPerFileFailures) {
  installed("mods", "a.jar", "a", version("PA", "a1", "2023-05-01T00:00:00Z", "release", "a-1.jar", "a1"),
            {version("PA", "a0", "2023-04-01T00:00:00Z", "release", "a-0.jar", "a0"),
             version("PA", "a2", "2023-06-01T00:00:00Z", "release", "a-2.zip", "a2")});
  installed("mods", "c.jar", "c", version("PC", "c1", "2023-05-01T00:00:00Z", "release", "c-1.jar", "c1"),
            {version("PC", "c2", "2023-06-01T00:00:00Z", "release", "c-2.jar", "c2")});
  // The download of c-2.jar does not match its digest.
  server_.serve("/data/c2/c-2.jar", "XX");
  auto reply = apply(Json{{"items", Json::array({Json{{"file", "a.jar"}, {"version", "a0"}},
                                                 Json{{"file", "missing.jar"}, {"version", "x"}},
                                                 Json{{"file", "c.jar"}, {"version", "c2"}}})}});
  ASSERT_EQ(status(reply), 200) << reply.dump();
  EXPECT_EQ(reply["data"]["updated"], Json::array());
  EXPECT_EQ(reply["data"]["backup"], nullptr);
  // Files fail in the check's order (the folder's), then the names the check did not list.
  std::map<std::string, std::string> failed;
  for (const auto& f : reply["data"]["failed"]) failed[f["file"]] = f["error"];
  EXPECT_EQ(failed, (std::map<std::string, std::string>{
                        {"a.jar", kVersionNotOffered}, {"c.jar", kChecksumMismatch}, {"missing.jar", kNoUpdateNow}}));
  EXPECT_EQ(reply["data"]["failed"].back()["file"], "missing.jar");
  reply = apply(Json{{"items", Json::array({Json{{"file", "a.jar"}, {"version", "a2"}}})}});
  EXPECT_EQ(reply["data"]["failed"], Json::array({Json{{"file", "a.jar"}, {"error", kInvalidUpdateRequest}}}));
  EXPECT_EQ(names_in(dir_path_ / "mods"), (std::vector<std::string>{"a.jar", "c.jar"}));
}

TEST_F(UpdatesTest, InvalidAndEmptyRequests) {
  for (const Json& body : {Json::object(), Json{{"items", 3}}, Json{{"all", false}},
                           Json{{"items", Json::array({Json{{"file", "a.jar"}, {"version", "1"}}, Json{{"file", "b.jar"}}})}}}) {
    auto reply = apply(body);
    EXPECT_EQ(status(reply), 400) << body.dump();
    EXPECT_EQ(error(reply), kInvalidUpdateRequest);
  }
  testing::write_file(dir_path_ / "mods" / "a.jar", "a");
  for (const Json& body : {Json{{"files", Json::array()}}, Json{{"items", Json::array()}}}) {
    auto reply = apply(body);
    ASSERT_EQ(status(reply), 200);
    EXPECT_EQ(reply["data"], (Json{{"backup", nullptr}, {"failed", Json::array()}, {"updated", Json::array()}}));
  }
  EXPECT_EQ(server_.total_count(), 0);
}

TEST_F(UpdatesTest, HoldsAreSortedCheckedAndNeverLostToConcurrentSaves) {
  for (const char* bad : {"", "a.b", "a/b"}) EXPECT_EQ(status(hold(bad, true)), 400) << bad;
  EXPECT_EQ(status(hold(std::string(65, 'a'), true)), 400);
  EXPECT_EQ(status(post("/instances/" + id_ + "/update-holds", Json{{"project", "x"}, {"held", "yes"}})), 400);

  EXPECT_EQ(hold("zeta", true)["data"]["holds"], Json::array({"zeta"}));
  EXPECT_EQ(hold("Alpha", true)["data"], (Json{{"held", true}, {"holds", {"Alpha", "zeta"}}, {"project", "Alpha"}}));
  EXPECT_EQ(hold("alpha", false)["data"]["holds"], Json::array({"Alpha", "zeta"}));
  fs::path file = dir_path_ / "tarvik" / "update-holds.json";
  EXPECT_EQ(testing::read_file(file), R"(["Alpha","zeta"])");
  hold("Alpha", false);
  hold("zeta", false);
  EXPECT_EQ(testing::read_file(file), "[]");
  testing::write_file(file, "damaged");
  EXPECT_EQ(hold("x", true)["data"]["holds"], Json::array({"x"}));

  std::vector<std::thread> threads;
  for (int i = 0; i < 20; ++i)
    threads.emplace_back([&, i] {
      auto r = save_update_holds(*handle_.state, id_, Json{{"project", "p" + std::to_string(100 + i)}, {"held", true}});
      EXPECT_TRUE(r.ok());
    });
  for (auto& t : threads) t.join();
  EXPECT_EQ(read_update_holds(dir_path_).size(), 21u);
}

}  // namespace
}  // namespace tarvik::content
