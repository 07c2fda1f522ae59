#include "tarvik/backend/prepare/game_api.h"

#include <gtest/gtest.h>

#include "prepare_fixture.h"

namespace tarvik {
namespace {

namespace fs = std::filesystem;
using prepare_testing::PrepFixture;
using testing::read_file;
using testing::write_file;

struct GameApiFixture : PrepFixture {
  fs::path profile = dir.path() / "home" / "instances" / "p";
  fs::path mods = profile / "mods";
  GameApiFixture() { fs::create_directories(profile); }

  // A Modrinth version object with one primary file served from the CDN fixture.
  Json version(const std::string& type, const std::string& filename, const std::string& bytes, Json size) {
    std::string path = "/data/" + sha1_hex(bytes) + "/file.jar";
    server.serve(path, bytes);
    Json file{{"primary", true}, {"filename", filename}, {"url", "https://cdn.modrinth.test" + path},
              {"hashes", {{"sha1", sha1_hex(bytes)}}}};
    if (!size.is_null()) file["size"] = size;
    return Json{{"version_type", type}, {"files", Json::array({Json{{"primary", false}, {"filename", "x"}}, file})}};
  }
};

TEST(GameApi, PinnedVersionComesFromTheMavenWithoutModrinth) {
  GameApiFixture fx;
  const std::string jar = "fabric api 1.21.1";
  const std::string path = "/net/fabricmc/fabric-api/fabric-api/0.116.17+1.21.1/fabric-api-0.116.17+1.21.1.jar";
  fx.server.serve(path, jar);
  fx.server.serve(path + ".sha1", sha1_hex(jar) + "\n");
  auto ctx = fx.context();
  auto first = install_game_api(*ctx, fx.profile, "1.21.1", false);
  ASSERT_TRUE(first.ok()) << first.error().message;
  EXPECT_EQ(read_file(fx.mods / "fabric-api-0.116.17+1.21.1.jar"), jar);
  EXPECT_EQ(fx.server.count("/v2/project/fabric-api/version"), 0);

  // A turned-off jar does not count; any other Fabric API jar does, whatever its version.
  fs::remove(fx.mods / "fabric-api-0.116.17+1.21.1.jar");
  write_file(fx.mods / "fabric-api-0.90.0+1.21.1.jar.disabled", "old");
  ASSERT_TRUE(install_game_api(*ctx, fx.profile, "1.21.1", false).ok());
  EXPECT_TRUE(fs::exists(fx.mods / "fabric-api-0.116.17+1.21.1.jar"));
  fs::remove(fx.mods / "fabric-api-0.116.17+1.21.1.jar");
  write_file(fx.mods / "fabric-api-0.90.0+1.21.1.jar", "old");
  const int before = fx.server.count(path);
  ASSERT_TRUE(install_game_api(*ctx, fx.profile, "1.21.1", false).ok());
  EXPECT_EQ(fx.server.count(path), before);
  EXPECT_FALSE(fs::exists(fx.mods / "fabric-api-0.116.17+1.21.1.jar"));

  // Such a jar that is a link is refused.
  fs::remove(fx.mods / "fabric-api-0.90.0+1.21.1.jar");
  fs::create_symlink(fx.dir / "elsewhere.jar", fx.mods / "fabric-api-link.jar");
  EXPECT_EQ(install_game_api(*ctx, fx.profile, "1.21.1", false).error().status, 500);
}

TEST(GameApi, ModrinthPicksTheFirstReleaseAndDecodesTheName) {
  GameApiFixture fx;
  Json list = Json::array({fx.version("beta", "fabric-api-b1.jar", "b1", nullptr),
                           fx.version("alpha", "fabric-api-a1.jar", "a1", nullptr),
                           fx.version("beta", "fabric-api-b2.jar", "b2", nullptr),
                           fx.version("release", "fabric-api-0.1%2B1.21.4.jar", "release jar", "not a size")});
  fx.server.serve("/v2/project/fabric-api/version", to_compact(list));
  auto ctx = fx.context();
  auto r = install_game_api(*ctx, fx.profile, "1.21.4", false);
  ASSERT_TRUE(r.ok()) << r.error().message;
  EXPECT_EQ(read_file(fx.mods / "fabric-api-0.1+1.21.4.jar"), "release jar");
  auto query = fx.server.requests("/v2/project/fabric-api/version").at(0).query;
  EXPECT_EQ(query, "game_versions=%5B%221.21.4%22%5D&loaders=%5B%22fabric%22%5D");

  // Without releases the first entry is taken; an unsafe file name is refused.
  fs::remove_all(fx.mods);
  fx.server.serve("/v2/project/fabric-api/version",
                  to_compact(Json::array({fx.version("beta", "fabric-api-b1.jar", "b1", 2)})));
  ASSERT_TRUE(install_game_api(*fx.context(), fx.profile, "1.21.5", false).ok());
  EXPECT_EQ(read_file(fx.mods / "fabric-api-b1.jar"), "b1");
  for (const char* bad : {"fabric-api.zip", "..%2Fevil.jar", "a%2Fb.jar"}) {
    fx.server.serve("/v2/project/fabric-api/version",
                    to_compact(Json::array({fx.version("release", bad, "x", nullptr)})));
    EXPECT_EQ(install_game_api(*fx.context(), fx.profile, "1.21.6", false).error().status, 422) << bad;
  }
  fx.server.serve("/v2/project/fabric-api/version", "[]");
  EXPECT_EQ(install_game_api(*fx.context(), fx.profile, "1.21.7", false).error().status, 422);
}

TEST(GameApi, LegacyVersionsUseTheStandardLibraries) {
  GameApiFixture fx;
  fx.server.serve("/v2/project/osl/version",
                  to_compact(Json::array({fx.version("beta", "osl-0.16.jar", "osl jar", nullptr),
                                          fx.version("release", "osl-0.15.jar", "older", nullptr)})));
  auto ctx = fx.context();
  ASSERT_TRUE(install_game_api(*ctx, fx.profile, "1.8.9", true).ok());
  EXPECT_EQ(read_file(fx.mods / "osl-0.16.jar"), "osl jar");
  for (const char* existing : {"osl-0.1.jar", "ornithe-standard-libraries-0.1.jar"}) {
    fs::remove_all(fx.mods);
    write_file(fx.mods / existing, "x");
    ASSERT_TRUE(install_game_api(*ctx, fx.profile, "1.8.9", true).ok());
    EXPECT_FALSE(fs::exists(fx.mods / "osl-0.16.jar")) << existing;
  }
}

}  // namespace
}  // namespace tarvik
