#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/stat.h>

#include "prepare_fixture.h"
#include "tarvik/backend/game/game_paths.h"
#include "tarvik/backend/game/java_discovery.h"
#include "tarvik/backend/prepare/assets.h"
#include "tarvik/backend/prepare/java_runtime.h"
#include "tarvik/backend/prepare/libraries.h"
#include "tarvik/backend/prepare/plan_text.h"
#include "tarvik/backend/prepare/version_metadata.h"
#include "tarvik/platform/storage.h"
#include "tarvik/text.h"

namespace tarvik {
namespace {

namespace fs = std::filesystem;
using prepare_testing::make_zip;
using prepare_testing::PrepFixture;

struct Prepared {
  VersionMetadata metadata;
  fs::path java;
  std::vector<fs::path> class_path;
  std::string asset_index;
};

Result<Prepared> prepare_all(PrepFixture& fx, PrepContext& ctx, JavaChoice choice = {JavaChoice::Kind::Bundled, {}}) {
  Prepared p;
  auto meta = resolve_version_metadata(ctx, {fx.game, std::nullopt, false}, fx.gamedata());
  if (!meta) return meta.failure();
  p.metadata = std::move(*meta);
  auto java = prepare_java_runtime(ctx, fx.home(), p.metadata.version, false, choice);
  if (!java) return java.failure();
  p.java = *java;
  auto cp = prepare_libraries(ctx, RuleFacts{}, fx.gamedata() / "libraries", p.metadata, fx.natives());
  if (!cp) return cp.failure();
  p.class_path = *cp;
  auto id = prepare_assets(ctx, fx.gamedata(), p.metadata.version);
  if (!id) return id.failure();
  p.asset_index = *id;
  return p;
}

fs::path object_path(PrepFixture& fx, const std::string& bytes) {
  std::string h = sha1_hex(bytes);
  return fx.gamedata() / "assets" / "objects" / h.substr(0, 2) / h;
}

TEST(GamePreparation, FillsGameDataWithCheckedFilesAndTrustsTheCacheLater) {
  PrepFixture fx;
  fx.default_runtime();
  fx.assets = {{"a.ogg", "alpha"}, {"b.json", "bravo"}, {"same-as-a.ogg", "alpha"}};
  fx.publish();

  auto ctx = fx.context();
  auto first = prepare_all(fx, *ctx);
  ASSERT_TRUE(first.ok()) << first.error().message;
  save_verified_files_cache(*ctx);

  const fs::path runtime = fx.home() / "runtimes" / "java-runtime-gamma";
  EXPECT_EQ(first->java, runtime / "bin" / "java");
  struct stat st {};
  ASSERT_EQ(::stat(first->java.c_str(), &st), 0);
  EXPECT_TRUE(st.st_mode & S_IXUSR);
  // The link became a plain copy of its target, inside the runtime.
  ASSERT_EQ(::lstat((runtime / "lib" / "java-copy").c_str(), &st), 0);
  EXPECT_TRUE(S_ISREG(st.st_mode));
  EXPECT_EQ(testing::read_file(runtime / "lib" / "java-copy"), "#!/bin/sh\necho runtime\n");
  EXPECT_TRUE(fs::is_directory(runtime / "lib" / "server"));

  EXPECT_TRUE(fs::exists(fx.gamedata() / "versions" / fx.game / "version.json"));
  ASSERT_EQ(first->class_path.size(), 2u);  // loader library first; the windows-only one is left out
  EXPECT_EQ(first->class_path[0],
            fx.gamedata() / "libraries/net/fabricmc/fabric-loader/0.19.5/fabric-loader-0.19.5.jar");
  EXPECT_EQ(first->class_path[1], fx.gamedata() / "libraries/com/example/lib/1.0/lib-1.0.jar");
  EXPECT_EQ(testing::read_file(fx.natives() / "libfoo.so"), "native code");
  EXPECT_FALSE(fs::exists(fx.natives() / "META-INF"));
  EXPECT_FALSE(fs::exists(fx.natives() / "linux"));

  EXPECT_EQ(first->asset_index, "12");
  EXPECT_TRUE(fs::exists(fx.gamedata() / "assets/indexes/12.json"));
  EXPECT_EQ(testing::read_file(object_path(fx, "alpha")), "alpha");
  EXPECT_EQ(testing::read_file(object_path(fx, "bravo")), "bravo");
  std::string ha = sha1_hex("alpha");
  EXPECT_EQ(fx.server.count("/" + ha.substr(0, 2) + "/" + ha), 1);  // shared hash fetched once

  // A minute later every file is proven once more by its digest and remembered.
  fx.clock.set_wall(std::chrono::system_clock::now() + std::chrono::minutes(2));
  ctx = fx.context();
  ASSERT_TRUE(prepare_all(fx, *ctx).ok());
  save_verified_files_cache(*ctx);
  const int requests = fx.server.total_count();

  // From then on the stamp is enough: a file changed behind the cache's back with its size and
  // time kept is not read, so it is not noticed either.
  fs::path bravo = object_path(fx, "bravo");
  struct stat before {};
  ASSERT_EQ(::stat(bravo.c_str(), &before), 0);
  testing::write_file(bravo, "xxxxx");
  struct timespec times[2] = {before.st_mtim, before.st_mtim};
  ASSERT_EQ(::utimensat(AT_FDCWD, bravo.c_str(), times, 0), 0);
  ctx = fx.context();
  auto third = prepare_all(fx, *ctx);
  ASSERT_TRUE(third.ok()) << third.error().message;
  EXPECT_EQ(fx.server.total_count(), requests);
  EXPECT_EQ(testing::read_file(bravo), "xxxxx");
}

TEST(JavaRuntime, LinksAreResolvedInsideTheRuntimeOnly) {
  struct Case {
    const char* key;
    const char* target;
    int status;  // 0: a copy of bin/java
  };
  const Case cases[] = {
      {"bin/copy", "./java", 0},
      {"copy", "bin/java", 0},
      {"bin/out", "../../outside", 422},
      {"bin/out", "../bin/../../x", 422},
      {"bin/bad", "../bin//java", 422},
      {"bin/$x", "java", 422},
      {"bin/none", "missing", 503},
      {"bin/dir", "../lib", 503},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(std::string(c.key) + " -> " + c.target);
    PrepFixture fx;
    fx.default_runtime();
    fx.runtime_files["lib"] = Json{{"type", "directory"}};
    fx.runtime_files[c.key] = Json{{"type", "link"}, {"target", c.target}};
    testing::write_file(fx.dir / "outside", "secret");
    fx.publish();
    auto ctx = fx.context();
    auto meta = resolve_version_metadata(*ctx, {fx.game, std::nullopt, false}, fx.gamedata());
    ASSERT_TRUE(meta.ok());
    auto java = prepare_java_runtime(*ctx, fx.home(), meta->version, false, {JavaChoice::Kind::Bundled, {}});
    fs::path link = fx.home() / "runtimes/java-runtime-gamma" / c.key;
    if (c.status == 0) {
      ASSERT_TRUE(java.ok()) << java.error().message;
      EXPECT_EQ(testing::read_file(link), "#!/bin/sh\necho runtime\n");
    } else {
      ASSERT_FALSE(java.ok());
      EXPECT_EQ(java.error().status, c.status);
      EXPECT_FALSE(entry_exists(link));
    }
  }
}

TEST(JavaRuntime, ChoiceDecidesWhetherTheRuntimeServiceIsAsked) {
  PrepFixture fx;
  fx.default_runtime();
  fx.publish();
  auto ctx = fx.context();
  Json v17{{"id", fx.game}, {"javaVersion", {{"component", "java-runtime-gamma"}, {"majorVersion", 17}}}};
  auto installed = find_java_home(17);
  if (installed) {
    auto java = prepare_java_runtime(*ctx, fx.home(), v17, false, {});
    ASSERT_TRUE(java.ok());
    EXPECT_EQ(*java, *installed);
    EXPECT_EQ(fx.server.count(kRuntimeIndexPath), 0);
    EXPECT_FALSE(fs::exists(fx.home() / "runtimes"));
  }
  // A picked folder that is not that release fails even with a fitting runtime at hand.
  auto custom = prepare_java_runtime(*ctx, fx.home(), v17, false, {JavaChoice::Kind::Custom, fx.dir.path()});
  ASSERT_FALSE(custom.ok());
  EXPECT_EQ(custom.error().status, 422);
  EXPECT_EQ(custom.error().message, kChosenJavaUnusable);

  for (const Json& bad : {Json(21.0), Json(-1), Json("17"), Json(nullptr)}) {
    Json v = v17;
    v["javaVersion"]["majorVersion"] = bad;
    auto r = prepare_java_runtime(*ctx, fx.home(), v, false, {JavaChoice::Kind::Bundled, {}});
    ASSERT_FALSE(r.ok());
    EXPECT_EQ(r.error().status, 503) << bad.dump();
  }
  Json unknown = v17;
  unknown["javaVersion"]["component"] = "java-runtime-omega";
  auto r = prepare_java_runtime(*ctx, fx.home(), unknown, false, {JavaChoice::Kind::Bundled, {}});
  ASSERT_FALSE(r.ok());
  EXPECT_EQ(r.error().message, kJavaUnavailable);
}

TEST(JavaRuntime, LegacyComponentAndManifestSize) {
  PrepFixture fx;
  fx.default_runtime();
  fx.publish();
  // The legacy pick: the first key in byte order whose first entry names release 25.
  Json manifest = fx.serve("meta.example.test", "/runtime/manifest.json",
                           to_compact(Json{{"files", fx.runtime_files}}));
  auto entry = [&](const char* name) {
    return Json::array({Json{{"manifest", manifest}, {"version", {{"name", name}}}}});
  };
  fx.server.serve(kRuntimeIndexPath,
                  to_compact(Json{{"linux",
                                   {{"a-plus", entry("25+36")},
                                    {"b-long", entry("250")},
                                    {"c-right", entry("25.0.1")},
                                    {"d-also", entry("25")}}}}));
  auto ctx = fx.context();
  // The runtime's release file says 17, so the final check refuses it; the folder shows the pick.
  auto legacy = prepare_java_runtime(*ctx, fx.home(), Json{{"id", "1.8.9"}}, true, {JavaChoice::Kind::Bundled, {}});
  ASSERT_FALSE(legacy.ok());
  EXPECT_EQ(legacy.error().status, 503);
  EXPECT_TRUE(fs::exists(fx.home() / "runtimes" / "c-right" / "bin" / "java"));
  EXPECT_FALSE(fs::exists(fx.home() / "runtimes" / "a-plus"));

  // At most 25,000 manifest entries.
  Json files = Json::object();
  for (int i = 0; i <= 25000; ++i) files["d" + std::to_string(i)] = Json{{"type", "directory"}};
  Json big = fx.serve("meta.example.test", "/runtime/big.json", to_compact(Json{{"files", files}}));
  fx.server.serve(kRuntimeIndexPath, to_compact(Json{{"linux", {{"java-runtime-gamma",
                                                                   Json::array({Json{{"manifest", big}}})}}}}));
  fx.clock.set_wall(std::chrono::system_clock::now() + std::chrono::hours(25));  // the index is asked again
  Json v17{{"id", fx.game}, {"javaVersion", {{"component", "java-runtime-gamma"}, {"majorVersion", 17}}}};
  auto r = prepare_java_runtime(*ctx, fx.home(), v17, false, {JavaChoice::Kind::Bundled, {}});
  ASSERT_FALSE(r.ok());
  EXPECT_EQ(r.error().status, 422);
  EXPECT_FALSE(fs::exists(fx.home() / "runtimes" / "java-runtime-gamma" / "d0"));
}

TEST(JavaRuntime, ReadsTheProfileChoice) {
  EXPECT_EQ(read_java_choice(Json::object()).kind, JavaChoice::Kind::Auto);
  EXPECT_EQ(read_java_choice(Json{{"java", {{"mode", "bundled"}}}}).kind, JavaChoice::Kind::Bundled);
  auto custom = read_java_choice(Json{{"java", {{"mode", "custom"}, {"path", "/opt/jdk"}}}});
  EXPECT_EQ(custom.kind, JavaChoice::Kind::Custom);
  EXPECT_EQ(custom.folder, "/opt/jdk");
  EXPECT_EQ(read_java_choice(Json{{"java", {{"mode", "custom"}, {"path", "jdk"}}}}).kind, JavaChoice::Kind::Auto);
  EXPECT_EQ(read_java_choice(Json{{"java", {{"mode", "other"}}}}).kind, JavaChoice::Kind::Auto);
}

TEST(VersionMetadataResolve, LoaderVersionIsCheckedBeforeAnyRequest) {
  PrepFixture fx;
  fx.publish();
  auto ctx = fx.context();
  for (const char* loader : {"0.19 5", ".", "..", "CON", "a/b", ""}) {
    auto r = resolve_version_metadata(*ctx, {fx.game, std::string(loader), false}, fx.gamedata());
    ASSERT_FALSE(r.ok()) << loader;
    EXPECT_EQ(r.error().status, 422);
  }
  EXPECT_EQ(fx.server.total_count(), 0);
}

TEST(VersionMetadataResolve, InheritanceAndLegacyLibraries) {
  PrepFixture fx;
  fx.publish();
  auto ctx = fx.context();
  // A modern loader profile may not inherit from the "-vanilla" name.
  fx.server.serve("/v2/versions/loader/1.20.4/0.19.6/profile/json",
                  to_compact(Json{{"inheritsFrom", "1.20.4-vanilla"}, {"libraries", Json::array()}}));
  auto modern = resolve_version_metadata(*ctx, {fx.game, std::string("0.19.6"), false}, fx.gamedata());
  ASSERT_FALSE(modern.ok());
  EXPECT_EQ(modern.error().status, 422);
  // Missing from the manifest.
  auto missing = resolve_version_metadata(*ctx, {"1.99", std::nullopt, false}, fx.gamedata());
  ASSERT_FALSE(missing.ok());
  EXPECT_EQ(missing.error().status, 422);

  // A legacy version takes three documents and appends the extra libraries.
  fx.server.serve("/mc-versions/gen2/version/manifest/1.8.9.json", to_compact(Json{{"id", "1.8.9"}}));
  fx.server.serve("/v3/versions/fabric-loader/1.8.9/0.20.1/profile/json",
                  to_compact(Json{{"inheritsFrom", "1.8.9-vanilla"}, {"libraries", Json::array({Json{{"name", "a:b:1"}}})}}));
  fx.server.serve("/v3/versions/gen2/libraries/1.8.9",
                  to_compact(Json::array({Json{{"name", "c:d:1"}}, Json{{"name", "e:f:1"}}, Json{{"name", "g:h:1"}}})));
  auto legacy = resolve_version_metadata(*ctx, {"1.8.9", std::nullopt, true}, fx.gamedata());
  ASSERT_TRUE(legacy.ok()) << legacy.error().message;
  const Json& libs = legacy->loader_profile["libraries"];
  ASSERT_EQ(libs.size(), 4u);
  EXPECT_EQ(libs[3]["name"], "g:h:1");
  EXPECT_FALSE(fs::exists(fx.gamedata() / "versions" / "1.8.9"));
}

TEST(DownloadEntry, TextsAndSize) {
  const std::string long_url = "https://x.test/" + std::string(65536 - 15, 'a');
  struct Case {
    Json entry;
    bool ok;
  };
  const Case cases[] = {
      {Json{{"url", "https://x.test/a"}, {"sha1", "ab"}}, true},
      {Json{{"url", long_url}, {"sha1", "ab"}}, true},
      {Json{{"url", long_url + "a"}, {"sha1", "ab"}}, false},
      {Json{{"url", "https://x.test/\ta"}, {"sha1", "ab"}}, false},
      {Json{{"url", "https://x.test/\xC2\x85"}, {"sha1", "ab"}}, false},
      {Json{{"url", "https://x.test/a"}, {"sha1", ""}}, false},
      {Json{{"url", "https://x.test/a"}, {"sha1", "ab"}, {"size", -1}}, false},
      {Json{{"url", "https://x.test/a"}, {"sha1", "ab"}, {"size", 1.5}}, false},
      {Json{{"url", "https://x.test/a"}, {"sha1", "ab"}, {"size", "1"}}, false},
      {Json(nullptr), false},
  };
  for (const auto& c : cases) {
    auto r = read_game_download(c.entry, "/tmp/x");
    EXPECT_EQ(r.ok(), c.ok) << c.entry.dump().substr(0, 80);
    if (r.ok()) {
      EXPECT_FALSE(r->size.has_value());
    }
  }
}

TEST(VersionJson, WorldVersionRange) {
  testing::TempDir dir;
  struct Case {
    std::string body;
    int status;  // 0: accepted
  };
  const Case cases[] = {
      {R"({"world_version":1})", 0},         {R"({"world_version":2147483647})", 0},
      {R"({"world_version":0})", 422},       {R"({"world_version":2147483648})", 422},
      {R"({"world_version":"5"})", 422},     {"not json", 422},
  };
  for (const auto& c : cases) {
    testing::write_file(dir / "client.jar", make_zip({{"version.json", c.body}}));
    auto r = read_version_json(dir / "client.jar");
    EXPECT_EQ(r.ok() ? 0 : r.error().status, c.status) << c.body;
  }
  testing::write_file(dir / "client.jar", make_zip({{"other.json", "{}"}}));
  EXPECT_EQ(read_version_json(dir / "client.jar").error().status, 422);
  testing::write_file(dir / "client.jar", "not a zip");
  EXPECT_EQ(read_version_json(dir / "client.jar").error().status, 422);
  EXPECT_EQ(read_version_json(dir / "missing.jar").error().status, 500);
}

TEST(Libraries, OneArchivePerKeyLoaderFirstNativesByClassifier) {
  PrepFixture fx;
  fx.publish();
  auto ctx = fx.context();
  auto artifact = [&](const std::string& path, const std::string& bytes) {
    Json a = fx.serve("libraries.example.test", "/" + path, bytes);
    a["path"] = path;
    return a;
  };
  const std::string natives_zip = make_zip({{"libx.so", "x64 native"}});
  Json loader = Json{{"libraries", Json::array({Json{{"name", "org.x:core:2.0"},
                                                     {"downloads", {{"artifact", artifact("org/x/core/2.0/core-2.0.jar", "v2")}}}}})}};
  Json version = Json{
      {"libraries",
       Json::array({
           Json{{"name", "org.x:core:1.0"},  // same key, older version: left out
                {"downloads", {{"artifact", artifact("org/x/core/1.0/core-1.0.jar", "v1")}}}},
           Json{{"name", "org.x:both:1.0"},
                {"natives", {{"linux", "natives-linux-${arch}"}}},
                {"downloads",
                 {{"artifact", artifact("org/x/both/1.0/both-1.0.jar", "both")},
                  {"classifiers",
                   {{"natives-linux-64", artifact("org/x/both/1.0/both-1.0-natives-linux-64.jar", natives_zip)}}}}}},
           Json{{"name", "org.x:other:1.0"}, {"natives", "not an object"},
                {"downloads", {{"artifact", artifact("org/x/other/1.0/other-1.0.jar", "other")}}}},
       })}};
  fs::create_directories(fx.natives());
  auto cp = prepare_libraries(*ctx, RuleFacts{}, fx.gamedata() / "libraries", {version, loader}, fx.natives());
  ASSERT_TRUE(cp.ok()) << cp.error().message;
  const fs::path libs = fx.gamedata() / "libraries";
  EXPECT_EQ(*cp, (std::vector<fs::path>{libs / "org/x/core/2.0/core-2.0.jar", libs / "org/x/both/1.0/both-1.0.jar",
                                        libs / "org/x/other/1.0/other-1.0.jar"}));
  EXPECT_FALSE(fs::exists(libs / "org/x/core/1.0"));
  EXPECT_EQ(testing::read_file(fx.natives() / "libx.so"), "x64 native");

  for (const Json& bad : {Json{{"libraries", Json::object()}}, Json{{"libraries", Json::array({Json{{"name", 5}}})}},
                          Json{{"libraries", Json::array({Json{{"name", "a:b"}}})}}}) {
    auto r = prepare_libraries(*ctx, RuleFacts{}, libs, {bad, loader}, fx.natives());
    ASSERT_FALSE(r.ok()) << bad.dump();
    EXPECT_EQ(r.error().status, 422);
  }
}

TEST(Natives, UnpacksOnlySafePlainFiles) {
  testing::TempDir dir;
  auto unpack = [&](const std::string& zip) {
    testing::write_file(dir / "n.jar", zip);
    fs::remove_all(dir / "out");
    fs::create_directories(dir / "out");
    return unpack_natives_archive(dir / "n.jar", dir / "out");
  };
  ASSERT_TRUE(unpack(make_zip({{"META-INF/MANIFEST.MF", "m"}, {"sub/", ""}, {"META-INF", "plain"},
                               {"sub/lib.so", "x"}}))
                  .ok());
  EXPECT_EQ(testing::read_file(dir / "out" / "META-INF"), "plain");
  EXPECT_EQ(testing::read_file(dir / "out" / "sub" / "lib.so"), "x");
  EXPECT_FALSE(fs::exists(dir / "out" / "MANIFEST.MF"));

  for (const auto& zip : {make_zip({{"../evil.so", "x"}}), make_zip({{"a/../../evil.so", "x"}}),
                          make_zip({{"C:evil.so", "x"}}), make_zip({{"link.so", "/etc/passwd"}}, {"link.so"})}) {
    auto r = unpack(zip);
    ASSERT_FALSE(r.ok());
    EXPECT_EQ(r.error().status, 422);
  }
  EXPECT_FALSE(fs::exists(dir / "evil.so"));
  EXPECT_FALSE(entry_exists(dir / "out" / "link.so"));
}

TEST(Assets, IndexShapesAndTheObjectLimit) {
  PrepFixture fx;
  fx.publish();
  auto ctx = fx.context();
  const std::string h = sha1_hex("obj");
  fx.server.serve("/" + h.substr(0, 2) + "/" + h, "obj");
  auto run = [&](const std::string& text) {
    Json entry = fx.serve("meta.example.test", "/idx/" + sha1_hex(text), text);
    entry["id"] = "9";
    return prepare_assets(*ctx, fx.gamedata(), Json{{"id", fx.game}, {"assetIndex", entry}});
  };
  const std::string good = R"({"hash":")" + h + R"(","size":3})";
  const std::pair<std::string, int> cases[] = {
      {R"({"objects":{"a":)" + good + "}}", 0},
      {R"({"objects":{"a":{"hash":"bad"},"a":)" + good + "}}", 0},  // a repeated name: the last one stands
      {R"({"objects":{"a":)" + good + R"(},"objects":5})", 422},
      {R"({"objects":[]})", 422},
      {R"({"other":{}})", 422},
      {"[" + good + "]", 422},
      {R"({"objects":{"a":5}})", 422},
      {R"({"objects":{"a":{"hash":5,"size":3}}})", 422},
      {R"({"objects":{"a":{"hash":")" + h + R"(","size":1.5}}})", 422},
      {R"({"objects":{"a":{"hash":")" + h + R"(","size":{"n":3}}}})", 422},
      {R"({"objects":{"a":{"hash":")" + h + R"(","extra":[1,{"x":2}],"size":3}}})", 0},
  };
  for (const auto& [text, code] : cases) {
    auto r = run(text);
    EXPECT_EQ(r.ok() ? 0 : r.error().status, code) << text;
  }

  // 100,000 objects are accepted (one content here, so one download); 100,001 are refused
  // before anything is fetched.
  auto many = [&](int n) {
    std::string text = R"({"objects":{)";
    for (int i = 0; i < n; ++i) text += (i ? ",\"" : "\"") + std::to_string(i) + "\":" + good;
    return text + "}}";
  };
  const int before = fx.server.count("/" + h.substr(0, 2) + "/" + h);
  EXPECT_EQ(run(many(100001)).error().status, 422);
  EXPECT_EQ(fx.server.count("/" + h.substr(0, 2) + "/" + h), before);
  EXPECT_TRUE(run(many(100000)).ok());
}

TEST(Assets, HashRulesAndIdChecks) {
  PrepFixture fx;
  fx.publish();
  auto ctx = fx.context();
  auto index_doc = [&](const Json& objects, const std::string& id = "7") {
    Json entry = fx.serve("meta.example.test", "/idx/" + sha1_hex(objects.dump()), to_compact(Json{{"objects", objects}}));
    entry["id"] = id;
    return Json{{"id", fx.game}, {"assetIndex", entry}};
  };
  // An upper-case hash names its folder and file as written.
  std::string upper = to_lower_ascii(sha1_hex("up"));
  for (auto& ch : upper) ch = static_cast<char>(std::toupper(static_cast<unsigned char>(ch)));
  fx.server.serve("/" + upper.substr(0, 2) + "/" + upper, "up");
  auto ok = prepare_assets(*ctx, fx.gamedata(), index_doc(Json{{"u", {{"hash", upper}, {"size", 2}}}}));
  ASSERT_TRUE(ok.ok()) << ok.error().message;
  EXPECT_EQ(testing::read_file(fx.gamedata() / "assets/objects" / upper.substr(0, 2) / upper), "up");

  for (const Json& bad : {Json{{"x", {{"hash", upper.substr(1)}, {"size", 1}}}},
                          Json{{"x", {{"hash", upper + "0"}, {"size", 1}}}},
                          Json{{"x", {{"hash", "g" + upper.substr(1)}, {"size", 1}}}},
                          Json{{"x", {{"hash", upper}, {"size", -1}}}}}) {
    auto r = prepare_assets(*ctx, fx.gamedata(), index_doc(bad));
    ASSERT_FALSE(r.ok()) << bad.dump();
    EXPECT_EQ(r.error().status, 422);
  }
  const int before = fx.server.total_count();
  for (const char* id : {"..", "a/b", ""}) {
    auto r = prepare_assets(*ctx, fx.gamedata(), index_doc(Json::object(), id));
    ASSERT_FALSE(r.ok());
    EXPECT_EQ(r.error().status, 422);
  }
  EXPECT_EQ(fx.server.total_count(), before);
}

}  // namespace
}  // namespace tarvik

namespace tarvik {
namespace {

TEST(PlanText, AddressCharactersAndLength) {
  EXPECT_FALSE(is_refused_plan_text(std::string(255, 'a')));
  EXPECT_TRUE(is_refused_plan_text(std::string(256, 'a')));
  for (const char* ok : {"[::1]:25565", "play.example-server.net", "host_1:25565"}) EXPECT_FALSE(is_refused_plan_text(ok)) << ok;
  for (const char* bad : {"", "a b", "a/b", "host;rm", "h\xC3\xA9"}) EXPECT_TRUE(is_refused_plan_text(bad)) << bad;
}

}  // namespace
}  // namespace tarvik
