#include "tarvik/backend/game/metadata.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/stat.h>

#include "game_fixture.h"
#include "tarvik/random.h"

namespace tarvik {
namespace {

namespace fs = std::filesystem;
using game_testing::GameFixture;
using testing::FixtureRequest;
using testing::FixtureResponse;

fs::path cache_file(GameFixture& fx, const std::string& url) { return fx.metadata() / to_hex(sha256_digest(url)); }

void set_age(const fs::path& p, Clock& clock, std::chrono::seconds age) {
  auto t = std::chrono::duration_cast<std::chrono::seconds>(clock.wall_now().time_since_epoch() - age).count();
  struct timespec times[2] = {{t, 0}, {t, 0}};
  ASSERT_EQ(::utimensat(AT_FDCWD, p.c_str(), times, 0), 0);
}

TEST(MetadataCache, ImmutableOnceVolatileForADayStaleOnFailure) {
  GameFixture fx;
  auto ctx = fx.context();
  fx.server.serve("/v1/doc.json", R"({"a":1})");
  const std::string doc_url = "https://meta.example.test/v1/doc.json";
  ASSERT_EQ(*download_metadata_file(*ctx, doc_url, 100), R"({"a":1})");
  set_age(cache_file(fx, doc_url), fx.clock, std::chrono::hours(24 * 400));
  ASSERT_EQ((*download_metadata_json(*ctx, doc_url))["a"], 1);
  EXPECT_EQ(fx.server.count("/v1/doc.json"), 1);

  const std::string manifest = "https://meta.example.test/mc/game/version_manifest_v2.json";
  fx.server.script("/mc/game/version_manifest_v2.json", {FixtureResponse::ok("first"), FixtureResponse::ok("second"),
                                                          FixtureResponse::with_status(500)});
  EXPECT_EQ(*download_metadata_file(*ctx, manifest, 100), "first");
  set_age(cache_file(fx, manifest), fx.clock, std::chrono::hours(23));
  EXPECT_EQ(*download_metadata_file(*ctx, manifest, 100), "first");
  set_age(cache_file(fx, manifest), fx.clock, std::chrono::hours(25));
  EXPECT_EQ(*download_metadata_file(*ctx, manifest, 100), "second");
  set_age(cache_file(fx, manifest), fx.clock, -std::chrono::hours(1));  // in the future: stale
  auto start = fx.clock.monotonic_now();
  EXPECT_EQ(*download_metadata_file(*ctx, manifest, 100), "second");  // 500 three times: the old copy
  EXPECT_EQ(fx.clock.monotonic_now() - start, std::chrono::milliseconds(600));
  EXPECT_EQ(fx.server.count("/mc/game/version_manifest_v2.json"), 5);

  // Nothing cached and a failing service: 502 after three attempts, nothing written.
  fx.server.script("/missing", {FixtureResponse::with_status(404)});
  auto missing = download_metadata_file(*ctx, "https://meta.example.test/missing", 100);
  ASSERT_FALSE(missing.ok());
  EXPECT_EQ(missing.error().status, 502);
  EXPECT_FALSE(fs::exists(cache_file(fx, "https://meta.example.test/missing")));

  // Limits: a cache file of exactly the limit is fine, one byte more is 422.
  testing::write_file(cache_file(fx, "https://meta.example.test/exact"), std::string(100, 'x'));
  EXPECT_TRUE(download_metadata_file(*ctx, "https://meta.example.test/exact", 100).ok());
  testing::write_file(cache_file(fx, "https://meta.example.test/over"), std::string(101, 'x'));
  EXPECT_EQ(download_metadata_file(*ctx, "https://meta.example.test/over", 100).error().status, 422);
  fx.server.serve("/big", std::string(101, 'y'));
  EXPECT_EQ(download_metadata_file(*ctx, "https://meta.example.test/big", 100).error().status, 422);
  EXPECT_EQ(download_metadata_file(*ctx, "https://localhost/x", 100).error().status, 422);
}

TEST(ModrinthVersions, QueryAndPicking) {
  GameFixture fx;
  auto ctx = fx.context();
  fx.server.on("/v2/project/sodium/version", [](const FixtureRequest& r) {
    return FixtureResponse::ok(R"([{"q":")" + r.query + R"("}])");
  });
  auto versions = fetch_project_versions(*ctx, "sodium", "1.21.1", "fabric");
  ASSERT_TRUE(versions.ok()) << versions.error().message;
  EXPECT_EQ((*versions)[0]["q"], "game_versions=%5B%221.21.1%22%5D&loaders=%5B%22fabric%22%5D");

  Json list = Json::parse(R"([
    {"id":"beta","game_versions":["1.21.1"],"loaders":["fabric"],"version_type":"beta","version_number":"1.0"},
    {"id":"rc","game_versions":["1.21.1"],"loaders":["fabric"],"version_type":"release","version_number":"1.2.0-rc.1"},
    {"id":"old","game_versions":["1.21"],"loaders":["fabric"],"version_type":"release","version_number":"0.9"},
    {"id":"forge","game_versions":["1.21.1"],"loaders":["forge"],"version_type":"release","version_number":"1.1"},
    {"id":"good","game_versions":["1.21.1"],"loaders":["fabric","quilt"],"version_type":"release","version_number":"0.5.8+mc1.21"},
    {"id":"nonum","game_versions":["1.21.1"],"loaders":["fabric"],"version_type":"release"},
    7
  ])");
  auto picked = pick_project_version(list, "1.21.1", "fabric");
  ASSERT_TRUE(picked.has_value());
  ASSERT_EQ(picked->size(), 2u);
  EXPECT_EQ((*picked)[0]["id"], "good");
  EXPECT_EQ((*picked)[1]["id"], "nonum");
  EXPECT_FALSE(pick_project_version(Json::object(), "1.21.1", "fabric").has_value());

  for (const char* pre : {"1.21.1-rc1", "2.0.0-beta.3", "Alpha2", "1.0-SNAPSHOT", "pre-7"})
    EXPECT_TRUE(is_prerelease_version(pre)) << pre;
  for (const char* rel : {"0.5.8+mc1.21", "prerelease", "24w14a", ""}) EXPECT_FALSE(is_prerelease_version(rel)) << rel;
}

TEST(LibraryHelpers, MavenPathsSpecsAndSidecars) {
  auto asm_path = maven_artifact_path("org.ow2.asm:asm:9.7");
  ASSERT_TRUE(asm_path.ok());
  EXPECT_EQ(asm_path->first, "org.ow2.asm:asm:");
  EXPECT_EQ(asm_path->second, "org/ow2/asm/asm/9.7/asm-9.7.jar");
  auto natives = maven_artifact_path("org.lwjgl:lwjgl:3.3.3:natives-linux");
  ASSERT_TRUE(natives.ok());
  EXPECT_EQ(natives->first, "org.lwjgl:lwjgl:natives-linux");
  EXPECT_EQ(natives->second, "org/lwjgl/lwjgl/3.3.3/lwjgl-3.3.3-natives-linux.jar");
  for (const char* bad : {"a:b", "a:b:c:d:e", "a::c", "a:b c:1", "org..x:a:1", "a:b:1/2", "a:b:..", "con:b:1"})
    EXPECT_EQ(maven_artifact_path(bad).error().status, 422) << bad;

  GameFixture fx;
  auto ctx = fx.context();
  fs::path libs = fx.gamedata() / "libraries";
  const std::string digest = std::string(40, 'A');
  fx.server.serve("/maven/net/fabricmc/x/1/x-1.jar.sha1", digest + "\n");
  auto spec = library_file_spec(*ctx, libs, Json{{"url", "https://libraries.example.test/maven///"}}, "net.fabricmc:x:1",
                                nullptr);
  ASSERT_TRUE(spec.ok()) << spec.error().message;
  EXPECT_EQ(spec->url, "https://libraries.example.test/maven/net/fabricmc/x/1/x-1.jar");
  EXPECT_EQ(spec->sha1, std::string(40, 'a'));
  EXPECT_EQ(spec->path, libs / "net/fabricmc/x/1/x-1.jar");
  EXPECT_FALSE(spec->size.has_value());

  auto defaulted = library_file_spec(*ctx, libs, Json{{"sha1", "abc"}, {"size", 12}}, "g:a:2", nullptr);
  ASSERT_TRUE(defaulted.ok());
  EXPECT_EQ(defaulted->url, "https://libraries.example.test/g/a/2/a-2.jar");
  EXPECT_EQ(defaulted->size, 12u);

  Json artifact{{"path", "org/a/1/a-1.jar"}, {"url", "https://libraries.example.test/org/a/1/a-1.jar"},
                {"sha1", digest}, {"size", 5}};
  auto with_artifact = library_file_spec(*ctx, libs, Json::object(), "org:a:1", &artifact);
  ASSERT_TRUE(with_artifact.ok());
  EXPECT_EQ(with_artifact->path, libs / "org/a/1/a-1.jar");
  for (Json bad_path : {Json(std::string(65537, 'a')), Json("a\tb"), Json(nullptr)}) {
    Json a = artifact;
    if (bad_path.is_null()) a.erase("path");
    else a["path"] = bad_path;
    EXPECT_EQ(library_file_spec(*ctx, libs, Json::object(), "org:a:1", &a).error().status, 422);
  }

  fx.server.serve("/s/with-name.sha1", std::string(40, 'b') + " file.jar");
  EXPECT_EQ(fetch_sha1_sidecar(*ctx, "https://libraries.example.test/s/with-name").error().status, 422);

  EXPECT_EQ(decode_percent_escapes("fabric-api-0.92.2%2B1.20.1.jar"), "fabric-api-0.92.2+1.20.1.jar");
  EXPECT_EQ(decode_percent_escapes("100%25"), "100%");
  EXPECT_EQ(decode_percent_escapes("50%zz"), "50%zz");
  EXPECT_EQ(decode_percent_escapes("a%4"), "a%4");
  EXPECT_EQ(decode_percent_escapes("x%FF"), "x%FF");
}

}  // namespace
}  // namespace tarvik
