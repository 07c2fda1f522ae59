#include <gtest/gtest.h>

#include <cstdlib>

#include "backend_fixture.h"
#include "prepare_fixture.h"
#include "tarvik/backend/game/java_discovery.h"
#include "tarvik/backend/prepare/profile_graphics.h"
#include "tarvik/backend/prepare/profile_java.h"
#include "tarvik/clock.h"
#include "tarvik/text.h"

namespace tarvik::testing {
namespace {

namespace fs = std::filesystem;

constexpr const char* kId = "00000000-0000-4000-8000-000000000001";

class ProfileSettingsRoutes : public BackendFixture {
 protected:
  fs::path make_profile(const std::string& mc, Json extra = Json::object()) {
    Json doc{{"id", kId}, {"name", "Profile"}, {"mcVersion", mc}};
    doc.update(extra);
    fs::path dir = home() / "instances" / kId;
    write_file(dir / "instance.json", to_pretty(doc));
    return dir;
  }
  Json stored() { return *parse_json(read_file(home() / "instances" / kId / "instance.json")); }
  Json get(const std::string& what) { return request("GET", std::string("/instances/") + kId + "/" + what); }
  Json post(const std::string& what, const Json& body) {
    return request("POST", std::string("/instances/") + kId + "/" + what, to_compact(body));
  }
  // A fake Java home of release 17 for this machine.
  fs::path fake_java(const fs::path& home_dir) {
    write_file(home_dir / "bin" / "java", "#!/bin/sh\n");
    write_file(home_dir / "release",
               "JAVA_VERSION=\"17.0.99\"\nOS_ARCH=\"" + prepare_testing::machine_arch() + "\"\n");
    return home_dir / "bin" / "java";
  }
};

TEST(RequiredJavaRelease, ByGameVersion) {
  const std::pair<const char*, std::uint64_t> cases[] = {
      {"1.20.4", 17}, {"1.20.5", 21}, {"1.16.5", 8}, {"1.17.1", 16}, {"1.18.2", 17}, {"1.19", 17},
      {"1.20", 17},   {"1.21", 21},   {"1.21.11", 21}, {"26.1", 25}, {"1.8.9", 25}, {"1.12.2", 25},
  };
  for (const auto& [v, r] : cases) EXPECT_EQ(required_java_release(v), r) << v;
}

TEST_F(ProfileSettingsRoutes, JavaGetReportsTheInstalledDebianJdkForAuto) {
  auto installed = find_java_home(17);
  if (!installed) GTEST_SKIP() << "no Java 17 on JAVA_HOME or PATH";
  make_profile("1.20.4");
  Json r = get("java");
  ASSERT_EQ(status(r), 200) << r.dump();
  const Json& d = r["data"];
  EXPECT_EQ(d["mode"], "auto");
  EXPECT_EQ(d["path"], nullptr);
  EXPECT_EQ(d["required"], 17);
  EXPECT_EQ(d["resolved"]["source"], "installed");
  EXPECT_EQ(d["resolved"]["path"], installed->string());
  EXPECT_EQ(d["resolved"]["version"], read_java_version_text(installed->parent_path().parent_path()).value());
  EXPECT_TRUE(starts_with(d["resolved"]["version"].get<std::string>(), "17"));
  EXPECT_EQ(d["bundled"], (Json{{"downloaded", false}, {"path", nullptr}}));
}

TEST_F(ProfileSettingsRoutes, JavaPostStoresTheHomeAndRefusesBadPaths) {
  make_profile("1.20.4");
  fs::path java = fake_java(dir_.path() / "jdk17");
  for (const fs::path& picked : {java.parent_path(), java, dir_.path() / "jdk17"}) {
    Json r = post("java", Json{{"mode", "custom"}, {"path", picked.string()}});
    ASSERT_EQ(status(r), 200) << r.dump();
    EXPECT_EQ(stored()["java"], (Json{{"mode", "custom"}, {"path", (dir_.path() / "jdk17").string()}}));
    EXPECT_EQ(r["data"]["resolved"]["source"], "custom");
    EXPECT_EQ(r["data"]["resolved"]["path"], java.string());
    EXPECT_EQ(r["data"]["resolved"]["version"], "17.0.99");
  }
  const Json before = stored();
  const std::pair<Json, int> refused[] = {
      {Json{{"mode", "custom"}, {"path", "jdk17"}}, 400},
      {Json{{"mode", "custom"}, {"path", ""}}, 400},
      {Json{{"mode", "custom"}, {"path", "/" + std::string(1024, 'a')}}, 400},
      {Json{{"mode", "custom"}, {"path", "/tmp/\x01"}}, 400},
      {Json{{"mode", "custom"}, {"path", dir_.path().string()}}, 422},
      {Json{{"mode", "sometimes"}}, 400},
      {Json{{"path", "/x"}}, 400},
  };
  for (const auto& [body, code] : refused) {
    Json r = post("java", body);
    EXPECT_EQ(status(r), code) << body.dump().substr(0, 60);
    EXPECT_EQ(stored(), before);
  }
  EXPECT_EQ(error(post("java", Json{{"mode", "custom"}, {"path", dir_.path().string()}})), kJavaFolderRefused);

  // "auto" drops the stored folder; a deleted custom folder resolves to nothing.
  ASSERT_EQ(status(post("java", Json{{"mode", "auto"}})), 200);
  EXPECT_EQ(stored()["java"], (Json{{"mode", "auto"}}));
  make_profile("1.20.4", Json{{"java", {{"mode", "custom"}, {"path", (dir_.path() / "gone").string()}}}});
  Json gone = get("java")["data"];
  EXPECT_EQ(gone["mode"], "custom");
  EXPECT_EQ(gone["resolved"], (Json{{"source", "custom"}, {"path", nullptr}, {"version", nullptr}}));
  make_profile("1.20.4", Json{{"java", {{"mode", "custom"}, {"path", "relative/jdk"}}}});
  Json relative = get("java")["data"];
  EXPECT_EQ(relative["mode"], "auto");
  EXPECT_EQ(relative["path"], "relative/jdk");
}

TEST_F(ProfileSettingsRoutes, JavaBundledPicksTheFirstRuntimeFolderOfTheRelease) {
  make_profile("1.20.4", Json{{"java", {{"mode", "bundled"}}}});
  fake_java(home() / "runtimes" / "zeta");
  fake_java(home() / "runtimes" / "alpha");
  write_file(home() / "runtimes" / "beta" / "bin" / "java", "x");  // no release file
  Json d = get("java")["data"];
  EXPECT_EQ(d["mode"], "bundled");
  EXPECT_EQ(d["resolved"]["source"], "bundled");
  const std::string alpha = (home() / "runtimes" / "alpha" / "bin" / "java").string();
  EXPECT_EQ(d["resolved"]["path"], alpha);
  EXPECT_EQ(d["bundled"], (Json{{"downloaded", true}, {"path", alpha}}));
  fs::remove_all(home() / "runtimes");
  EXPECT_EQ(get("java")["data"]["resolved"]["source"], "download");
}

TEST_F(ProfileSettingsRoutes, SettingsWaitForNoGameAndLeaveNoMark) {
  FakeClock clock;
  ScopedDefaultClock use_clock(clock);
  make_profile("26.2");
  handle_.state->running_games->lock()->emplace(kId, GameSlot::game());
  EXPECT_EQ(status(post("java", Json{{"mode", "auto"}})), 409);
  EXPECT_EQ(status(post("graphics", Json{{"value", "vulkan"}})), 409);
  EXPECT_FALSE(fs::exists(home() / "instances" / kId / kGraphicsPendingFile));
  handle_.state->running_games->lock()->clear();
  EXPECT_EQ(status(post("graphics", Json{{"value", "vulkan"}})), 200);
  EXPECT_TRUE(handle_.state->running_games->lock()->empty());
}

TEST_F(ProfileSettingsRoutes, GraphicsChoiceFromPendingFileOrOptions) {
  fs::path dir = make_profile("26.1");
  write_file(dir / "options.txt", "preferredGraphicsBackend:vulkan\n");
  EXPECT_EQ(get("graphics")["data"],
            (Json{{"supported", false}, {"value", "opengl"}, {"effective", "opengl"}, {"pending", false}}));
  Json old = post("graphics", Json{{"value", "vulkan"}});
  EXPECT_EQ(status(old), 400);
  EXPECT_EQ(error(old), kOpenGlOnly);

  make_profile("26.2");
  fs::remove(dir / "options.txt");
  EXPECT_EQ(get("graphics")["data"],
            (Json{{"supported", true}, {"value", "default"}, {"effective", "opengl"}, {"pending", false}}));
  const std::pair<const char*, const char*> options[] = {
      {"preferredGraphicsBackend:\"vulkan\"\n", "vulkan"},
      {"a:1\r\npreferredGraphicsBackend:opengl\r\n", "opengl"},
      {"preferredGraphicsBackend:dx12\n", "default"},
      {" preferredGraphicsBackend:vulkan\n", "default"},
      {"preferredGraphicsBackend:\n", "default"},
  };
  make_profile("26.3");
  for (const auto& [text, value] : options) {
    write_file(dir / "options.txt", text);
    EXPECT_EQ(get("graphics")["data"]["value"], value) << text;
  }

  Json set = post("graphics", Json{{"value", "vulkan"}});
  ASSERT_EQ(status(set), 200);
  EXPECT_EQ(set["data"], (Json{{"supported", true}, {"value", "vulkan"}, {"effective", "vulkan"}, {"pending", true}}));
  EXPECT_EQ(read_file(dir / kGraphicsPendingFile), "vulkan");
  EXPECT_EQ(error(post("graphics", Json{{"value", "dx12"}})), "Invalid profile settings.");
  EXPECT_EQ(read_file(dir / kGraphicsPendingFile), "vulkan");

  write_file(dir / kGraphicsPendingFile, "opengl\n");
  EXPECT_EQ(get("graphics")["data"]["value"], "opengl");
  write_file(dir / kGraphicsPendingFile, "Vulkan");
  EXPECT_EQ(status(get("graphics")), 500);
  fs::remove(dir / kGraphicsPendingFile);
  fs::create_symlink(dir / "options.txt", dir / kGraphicsPendingFile);
  EXPECT_EQ(status(get("graphics")), 500);
  EXPECT_EQ(status(post("graphics", Json{{"value", "opengl"}})), 500);
}

}  // namespace
}  // namespace tarvik::testing
