#include <gtest/gtest.h>

#include "content_fixture.h"
#include "tarvik/backend/content/modrinth_client.h"
#include "tarvik/url.h"

namespace tarvik::content {
namespace {

using testing::FixtureRequest;
using testing::FixtureResponse;

class ModrinthClientTest : public content_testing::ContentFixture {
 protected:
  ModrinthContentClient client() { return build_content_http_client().value(); }
  std::chrono::milliseconds waited() {
    return std::chrono::duration_cast<std::chrono::milliseconds>(clock_.monotonic_now() - start_);
  }
  void SetUp() override {
    ContentFixture::SetUp();
    start_ = clock_.monotonic_now();
  }
  Clock::Instant start_;
};

TEST_F(ModrinthClientTest, VersionFileLookupSendsChunksOfHundredAndMergesLowerCased) {
  EXPECT_TRUE(lookup_version_files(client(), {})->empty());
  EXPECT_EQ(server_.count("/v2/version_files"), 0);

  std::vector<std::string> digests;
  for (int i = 0; i < 250; ++i) digests.push_back(sha512_hex(std::to_string(i)));
  std::vector<std::size_t> sizes;
  server_.on("/v2/version_files", [&](const FixtureRequest& req) {
    Json body = parse_json(req.body).value();
    EXPECT_EQ(body["algorithm"], "sha512");
    sizes.push_back(body["hashes"].size());
    Json answer = Json::object();
    for (const auto& h : body["hashes"]) {
      std::string key = h.get<std::string>();
      for (char& c : key) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
      answer[key] = Json{{"id", "v"}, {"project_id", "p"}};
    }
    return FixtureResponse::ok(to_compact(answer), "application/json");
  });
  auto r = lookup_version_files(client(), digests);
  ASSERT_TRUE(r.ok()) << r.error().message;
  EXPECT_EQ(sizes, (std::vector<std::size_t>{100, 100, 50}));
  EXPECT_EQ(r->size(), 250u);
  EXPECT_TRUE(r->count(digests[249]));
}

TEST_F(ModrinthClientTest, VersionFileAnswersOtherThanObjects) {
  server_.script("/v2/version_files", {FixtureResponse::with_status(404)});
  auto missing = lookup_version_files(client(), {sha512_hex("a")});
  ASSERT_TRUE(missing.ok());
  EXPECT_TRUE(missing->empty());

  server_.script("/v2/version_files", {FixtureResponse::ok("[]", "application/json")});
  EXPECT_EQ(lookup_version_files(client(), {sha512_hex("a")}).error(), modrinth_unavailable());
}

TEST_F(ModrinthClientTest, ThreeAttemptsWithPausesThenTheModrinthSentence) {
  server_.script("/v2/project/ok/version",
                 {FixtureResponse::with_status(502), FixtureResponse::with_status(502), FixtureResponse::ok("[]")});
  auto recovered = retry_modrinth_request(client(), "project/ok/version", {});
  ASSERT_TRUE(recovered.ok());
  EXPECT_EQ(waited(), std::chrono::milliseconds(600));

  struct Case {
    const char* path;
    FixtureResponse answer;
  } cases[] = {
      {"/v2/a", FixtureResponse::with_status(500)},
      {"/v2/b", FixtureResponse::ok("not json")},
      {"/v2/c", FixtureResponse::redirect(301, "https://api.modrinth.test/v2/a")},
      {"/v2/d", FixtureResponse::with_status(429)},
  };
  for (auto& c : cases) {
    server_.script(c.path, {c.answer});
    auto r = retry_modrinth_request(client(), std::string(c.path).substr(4), {});
    EXPECT_EQ(r.error(), modrinth_unavailable()) << c.path;
    EXPECT_EQ(server_.count(c.path), 3) << c.path;
  }
  EXPECT_EQ(server_.count("/v2/a") + server_.count("/v2/c"), 6);  // the redirect was not followed
}

TEST_F(ModrinthClientTest, ReplyBodiesUpToEightMebibytes) {
  const std::size_t limit = 8'388'608;
  std::string exact = "\"" + std::string(limit - 2, 'a') + "\"";
  server_.serve("/v2/exact", exact);
  auto ok = retry_modrinth_request(client(), "exact", {});
  ASSERT_TRUE(ok.ok());
  EXPECT_EQ((*ok)->get<std::string>().size(), limit - 2);
  server_.serve("/v2/over", exact + " ");
  EXPECT_EQ(retry_modrinth_request(client(), "over", {}).error(), modrinth_unavailable());
}

TEST_F(ModrinthClientTest, ProjectVersionsAreCachedPerProjectGameAndLoader) {
  ModrinthContentClient c = client();
  EXPECT_EQ(cached_project_versions(c, "my.mod", "1.20.1", "fabric").error(), modrinth_unavailable());
  EXPECT_EQ(cached_project_versions(c, "", "1.20.1", "fabric").error(), modrinth_unavailable());
  EXPECT_EQ(server_.total_count(), 0);

  server_.serve("/v2/project/sodium/version", R"([{"id":"a"}])");
  EXPECT_EQ(cached_project_versions(c, "sodium", "1.20.1", "fabric")->value().size(), 1u);
  EXPECT_EQ(cached_project_versions(c, "sodium", "1.20.1", "fabric")->value().size(), 1u);
  EXPECT_EQ(server_.count("/v2/project/sodium/version"), 1);
  auto query = parse_form_fields(server_.requests("/v2/project/sodium/version")[0].query);
  EXPECT_EQ(query, (std::vector<std::pair<std::string, std::string>>{{"game_versions", R"(["1.20.1"])"},
                                                                      {"loaders", R"(["fabric"])"}}));
  cached_project_versions(c, "sodium", "1.20.1", "quilt").value();
  EXPECT_EQ(server_.count("/v2/project/sodium/version"), 2);

  server_.script("/v2/project/gone/version", {FixtureResponse::with_status(404)});
  EXPECT_FALSE(cached_project_versions(c, "gone", "1.20.1", "fabric")->has_value());
  EXPECT_FALSE(cached_project_versions(c, "gone", "1.20.1", "fabric")->has_value());
  EXPECT_EQ(server_.count("/v2/project/gone/version"), 1);

  server_.serve("/v2/project/odd/version", "{}");
  EXPECT_EQ(cached_project_versions(c, "odd", "1.20.1", "fabric").error(), modrinth_unavailable());
  EXPECT_EQ(cached_project_versions(c, "odd", "1.20.1", "fabric").error(), modrinth_unavailable());
  EXPECT_EQ(server_.count("/v2/project/odd/version"), 2);
}

TEST(NewerVersions, OnlyLaterDatesOtherIdsNewestFirst) {
  Json installed{{"id", "cur"}, {"date_published", "2023-05-01T10:00:00Z"}};
  std::vector<Json> versions = {
      Json{{"id", "june"}, {"date_published", "2023-06-01T10:00:00Z"}},
      Json{{"id", "april"}, {"date_published", "2023-04-01T10:00:00Z"}},
      Json{{"id", "july"}, {"date_published", "2023-07-01T10:00:00Z"}},
      Json{{"id", "cur"}, {"date_published", "2023-08-01T10:00:00Z"}},
      Json{{"id", "same"}, {"date_published", "2023-05-01T10:00:00Z"}},
      Json{{"id", "july2"}, {"date_published", "2023-07-01T10:00:00Z"}},
  };
  std::vector<std::string> ids;
  for (const Json* v : newer_versions_newest_first(versions, installed)) ids.push_back((*v)["id"]);
  EXPECT_EQ(ids, (std::vector<std::string>{"july", "july2", "june"}));
}

}  // namespace
}  // namespace tarvik::content
