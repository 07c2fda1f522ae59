// The performance mods phase and the Modrinth installer against a loopback Modrinth fixture.
#include <fcntl.h>
#include <sys/file.h>
#include <unistd.h>

#include "performance_fixture.h"
#include "tarvik/backend/game/performance/mod_install.h"
#include "tarvik/backend/game/performance/performance_rules.h"
#include "tarvik/fd_io.h"
#include "tarvik/text.h"

namespace tarvik::performance_testing {
namespace {

using performance::InstallOutcome;

// Every catalogue project answers an empty version list unless a test publishes it.
class PerformanceModsTest : public PerformanceFixture {
 protected:
  void SetUp() override {
    PerformanceFixture::SetUp();
    for (const auto& row : performance::current_catalogue()) publish(std::string(row.slug), Json::array());
  }
  void publish_simple(const std::string& slug, const std::string& id, const std::string& game = "1.21.4") {
    publish(slug, Json::array({simple_version(slug, id, game)}));
  }
  void publish_whole_catalogue(const std::string& game) {
    for (const auto& row : performance::current_catalogue())
      publish_simple(std::string(row.slug), std::string(row.mod_id), game);
  }
};

TEST_F(PerformanceModsTest, FreshProfileGetsTheCatalogueAndADocument) {
  publish_whole_catalogue("1.21.4");
  put_mod("sodium.jar.disabled", "sodium");  // the player's own, turned off
  put_mod("mine.jar", "lithium");            // the player's own lithium
  ASSERT_TRUE(run().ok());

  Json s = state();
  EXPECT_EQ(s["enabled"], true);
  EXPECT_EQ(s["gameVersion"], "1.21.4");
  EXPECT_EQ(s["failedCheckVersion"], "1.21.4");
  EXPECT_EQ(s["failedChecks"], Json::object());
  EXPECT_TRUE(s["skipped"].is_object());
  std::vector<std::string> installed;
  for (const auto& [slug, file] : s["installed"].items()) installed.push_back(slug);
  // Not sodium (the player's), not what needs it, not lithium (the player's), not ixeris on 1.x,
  // not the Windows-only mod, not phosphor (no build above 1.19.4).
  EXPECT_EQ(installed,
            (std::vector<std::string>{"badoptimizations", "entityculling", "fabric-language-kotlin", "fast-ip-ping",
                                      "ferrite-core", "fzzy-config", "gnetum", "immediatelyfast", "krypton",
                                      "modernfix", "particle-core", "scalablelux", "wavey-capes"}));
  EXPECT_TRUE(fs::exists(mods() / "sodium.jar.disabled"));
  EXPECT_TRUE(fs::exists(mods() / "mine.jar"));
  EXPECT_TRUE(fs::exists(profile() / "config" / "gnetum.json"));
  EXPECT_EQ(errors_, "");
  for (const auto& name : mod_files()) EXPECT_FALSE(name.starts_with(".tmp")) << name;

  // A second run finds nothing to do and leaves the document as it was.
  std::string before = testing::read_file(state_path());
  ASSERT_TRUE(run().ok());
  EXPECT_EQ(testing::read_file(state_path()), before);
}

TEST_F(PerformanceModsTest, ManagedCopyLeavesWhenItsRequirementIsTurnedOff) {
  put_mod("sodium.jar", "sodium");
  put_mod("cfl.jar", "cull-fewer-leaves");
  write_state({{"enabled", true}, {"installed", {{"cull-fewer-leaves", "cfl.jar"}}}, {"gameVersion", "1.21.4"}});
  fs::rename(mods() / "sodium.jar", mods() / "sodium.jar.disabled");
  publish_simple("cull-fewer-leaves", "cull-fewer-leaves");
  ASSERT_TRUE(run().ok());
  EXPECT_FALSE(fs::exists(mods() / "cfl.jar"));
  EXPECT_FALSE(state()["installed"].contains("cull-fewer-leaves"));
  EXPECT_EQ(mod_files(), std::vector<std::string>{"sodium.jar.disabled"});
}

TEST_F(PerformanceModsTest, HeldLockFailsAtOnceAndChangesNothing) {
  int fd = ::open((profile() / "tarvik-performance-mods.lock").c_str(), O_RDWR | O_CREAT, 0644);
  ASSERT_EQ(::flock(fd, LOCK_EX | LOCK_NB), 0);
  auto r = run();
  ::close(fd);
  ASSERT_FALSE(r.ok());
  EXPECT_EQ(r.error().status, 422);
  EXPECT_FALSE(fs::exists(mods()));
  EXPECT_FALSE(fs::exists(state_path()));
  EXPECT_EQ(g_.server.total_count(), 0);
}

TEST_F(PerformanceModsTest, InvalidDocumentsFailTheRun) {
  Json many = Json::object();
  for (int i = 0; i < 1001; ++i) many["m" + std::to_string(i)] = "m" + std::to_string(i) + ".jar";
  const Json bad[] = {
      {{"enabled", "true"}},
      {{"installed", many}},
      {{"installed", {{"sodium", "../sodium.jar"}}}},
      {{"c2meFile", "c2me.zip"}},
  };
  put_mod("keep.jar", "keep");
  for (const auto& doc : bad) {
    write_state(doc);
    auto r = run();
    ASSERT_FALSE(r.ok()) << doc;
    EXPECT_EQ(r.error().status, 422) << doc;
    EXPECT_EQ(state(), doc);
  }
  testing::write_file(state_path(), "{not json");
  EXPECT_EQ(run().error().status, 422);
  EXPECT_EQ(mod_files(), std::vector<std::string>{"keep.jar"});
}

TEST_F(PerformanceModsTest, GameVersionChangeReinstallsInTheSameRun) {
  put_mod("sodium-old.jar", "sodium");
  testing::write_file(mods() / "sodium-old.jar.disabled", "x");
  put_mod("player.jar", "player");
  write_state({{"enabled", true},
               {"installed", {{"sodium", "sodium-old.jar"}}},
               {"gameVersion", "1.21.4"},
               {"failedCheckVersion", "1.21.4"},
               {"failedChecks", {{"lithium", 5}}},
               {"skipped", {{"krypton", "old"}}}});
  for (const auto& row : performance::current_catalogue()) publish(std::string(row.slug), Json::array());
  publish_simple("sodium", "sodium", "1.21.5");
  ASSERT_TRUE(run("1.21.5").ok());
  Json s = state();
  EXPECT_EQ(s["installed"], (Json{{"sodium", "sodium-1.0.0-1.21.5.jar"}}));
  EXPECT_EQ(s["failedChecks"], Json::object());
  EXPECT_NE(s["skipped"]["krypton"], "old");
  EXPECT_EQ(s["gameVersion"], "1.21.5");
  auto files = mod_files();
  EXPECT_EQ(std::count(files.begin(), files.end(), "sodium-old.jar"), 0);
  EXPECT_EQ(std::count(files.begin(), files.end(), "sodium-old.jar.disabled"), 0);
  EXPECT_EQ(std::count(files.begin(), files.end(), "player.jar"), 1);
}

TEST_F(PerformanceModsTest, FailedInstallIsStampedAndRetriedAfterTenMinutes) {
  publish_simple("sodium", "sodium");
  g_.server.on(project_path("lithium"),
               [](const testing::FixtureRequest&) { return testing::FixtureResponse::with_status(500); });
  ASSERT_TRUE(run().ok());
  Json s = state();
  EXPECT_TRUE(s["installed"].contains("sodium"));
  ASSERT_TRUE(s["failedChecks"].contains("lithium"));
  EXPECT_NE(errors_.find("An optional performance mod was unavailable; keeping the existing loadout.\n"),
            std::string::npos);
  const auto stamp = s["failedChecks"]["lithium"].get<std::int64_t>();
  int tries = g_.server.count(project_path("lithium"));

  g_.clock.set_wall(std::chrono::system_clock::time_point(std::chrono::seconds(stamp + 599)));
  ASSERT_TRUE(run().ok());
  EXPECT_EQ(g_.server.count(project_path("lithium")), tries);

  publish_simple("lithium", "lithium");
  g_.clock.set_wall(std::chrono::system_clock::time_point(std::chrono::seconds(stamp + 600)));
  ASSERT_TRUE(run().ok());
  EXPECT_TRUE(state()["installed"].contains("lithium"));
  EXPECT_FALSE(state()["failedChecks"].contains("lithium"));
}

TEST_F(PerformanceModsTest, ProcessorCountDecidesTheHeavierMods) {
  for (const char* game : {"1.21.4", "26.1"}) {
    for (unsigned cpus : {4u, 5u}) {
      SCOPED_TRACE(std::string(game) + " with " + std::to_string(cpus));
      fs::remove_all(mods());
      fs::remove(state_path());
      publish_whole_catalogue(game);
      cpus_ = cpus;
      ASSERT_TRUE(run(game).ok());
      Json installed = state()["installed"];
      bool heavy = cpus == 5 || std::string(game) == "26.1";
      for (const char* slug : {"gnetum", "scalablelux", "particle-core"})
        EXPECT_EQ(installed.contains(slug), heavy) << slug;
      EXPECT_EQ(installed.contains("ixeris"), std::string(game) == "26.1" && cpus == 5);
    }
  }
}

TEST_F(PerformanceModsTest, ExperimentalModFollowsItsSwitch) {
  fs::create_directories(profile() / "config" / "tarvik");
  testing::write_file(profile() / "config" / "tarvik" / "experimental-mods.properties", "c2me = TRUE\n");
  publish("c2me-fabric", Json::array({simple_version("c2me-fabric", "c2me")}));
  write_state({{"enabled", false}});
  ASSERT_TRUE(run().ok());
  Json s = state();
  ASSERT_EQ(s["c2meFile"], "c2me-fabric-1.0.0-1.21.4.jar");
  EXPECT_EQ(s["c2meGameVersion"], "1.21.4");
  EXPECT_FALSE(s.contains("installed") && !s["installed"].empty());

  // Switched off: the launcher's copy and its turned-off twin go, a player's copy stays.
  testing::write_file(mods() / "c2me-fabric-1.0.0-1.21.4.jar.disabled", "x");
  put_mod("my-c2me.jar", "c2me");
  testing::write_file(profile() / "config" / "tarvik" / "experimental-mods.properties", "#c2me=true\n");
  ASSERT_TRUE(run().ok());
  s = state();
  EXPECT_TRUE(s["c2meFile"].is_null());
  EXPECT_TRUE(s["c2meGameVersion"].is_null());
  EXPECT_EQ(mod_files(), std::vector<std::string>{"my-c2me.jar"});

  testing::write_file(profile() / "config" / "tarvik" / "experimental-mods.properties",
                      "c2me=true\n" + std::string(65'537, '#'));
  EXPECT_EQ(run().error().status, 422);
}

// ----- the installer ---------------------------------------------------------------------------

class ModInstallTest : public PerformanceFixture {
 protected:
  void SetUp() override {
    PerformanceFixture::SetUp();
    fs::create_directories(mods());
    install_ctx_ = std::make_unique<performance::ModInstallContext>(*ctx_, env_);
  }
  Result<InstallOutcome> install(const std::string& slug, const std::string& id) {
    return performance::install_mod_from_modrinth(*install_ctx_, mods(), "1.21.4", false, slug, id);
  }
  bool leftovers() const {
    for (const auto& n : mod_files())
      if (n.starts_with(".tmp")) return true;
    return false;
  }
  std::unique_ptr<performance::ModInstallContext> install_ctx_;
};

TEST_F(ModInstallTest, BetaOnlyProjectHasNoRelease) {
  publish(
      "lithium",
      Json::array({version("lithium", {{"id", "lithium"}, {"version", "1.0.0"}}, "1.21.4", Json::array(), "beta")}));
  auto r = install("lithium", "lithium");
  ASSERT_TRUE(r.ok());
  EXPECT_EQ(r->kind, InstallOutcome::Kind::NoRelease);
}

TEST_F(ModInstallTest, UnmetRequiredDependencyFallsBackToTheNextRelease) {
  Json needs_api = Json::array({{{"dependency_type", "required"}, {"project_id", "P7dR8mSH"}}});
  Json unknown = Json::array({{{"dependency_type", "required"}, {"project_id", "ZZZZZZZZ"}}});
  put_mod("api.jar.disabled", "fabric-api");
  publish("lithium", Json::array({version("lithium", {{"id", "lithium"}, {"version", "3.0.0"}}, "1.21.4", needs_api),
                                  version("lithium", {{"id", "lithium"}, {"version", "2.5.0"}}, "1.21.4", unknown),
                                  version("lithium", {{"id", "lithium"}, {"version", "2.0.0"}})}));
  auto r = install("lithium", "lithium");
  ASSERT_TRUE(r.ok());
  EXPECT_EQ(r->kind, InstallOutcome::Kind::Installed);
  EXPECT_EQ(r->file_name, "lithium-2.0.0-1.21.4.jar");
  EXPECT_EQ(g_.server.count("/data/lithium/lithium-3.0.0-1.21.4.jar"), 0);
}

TEST_F(ModInstallTest, JarOfAnotherModIsRefusedAndLeavesNoFile) {
  publish("lithium", Json::array({version("lithium", {{"id", "not-lithium"}, {"version", "1.0.0"}})}));
  auto r = install("lithium", "lithium");
  ASSERT_FALSE(r.ok());
  EXPECT_EQ(r.error().status, 422);
  EXPECT_TRUE(mod_files().empty());
}

TEST_F(ModInstallTest, InstalledDependentsAndGameVersionNarrowTheChoice) {
  put_mod("dep.jar", "dep", {{"depends", {{"lithium", "<2.0.0"}}}});
  publish(
      "lithium",
      Json::array({version("lithium", {{"id", "lithium"}, {"version", "2.1.0"}}),
                   version("lithium", {{"id", "lithium"}, {"version", "1.9.0"}, {"depends", {{"minecraft", "1.20"}}}}),
                   version("lithium", {{"id", "lithium"}, {"version", "1.8.0-beta.2"}}),
                   version("lithium", {{"id", "lithium"}, {"version", "1.7.0"}})}));
  auto r = install("lithium", "lithium");
  ASSERT_TRUE(r.ok());
  EXPECT_EQ(r->file_name, "lithium-1.7.0-1.21.4.jar");
  EXPECT_FALSE(leftovers());
}

TEST_F(ModInstallTest, AtMostTwelveCandidatesAreTried) {
  Json unknown = Json::array({{{"dependency_type", "required"}, {"project_id", "ZZZZZZZZ"}}});
  Json list = Json::array();
  for (int i = 0; i < 12; ++i)
    list.push_back(
        version("lithium", {{"id", "lithium"}, {"version", "1." + std::to_string(20 - i)}}, "1.21.4", unknown));
  list.push_back(version("lithium", {{"id", "lithium"}, {"version", "1.0"}}));
  publish("lithium", list);
  auto r = install("lithium", "lithium");
  ASSERT_TRUE(r.ok());
  EXPECT_EQ(r->kind, InstallOutcome::Kind::NoneSuitable);
  EXPECT_EQ(g_.server.count("/data/lithium/lithium-1.0-1.21.4.jar"), 0);
}

TEST_F(ModInstallTest, PrefetchedFileIsUsedOnlyWhenItsSizeFits) {
  Json v = version("lithium", {{"id", "lithium"}, {"version", "1.0.0"}});
  publish("lithium", Json::array({v}));
  const std::string jar_path = "/data/lithium/lithium-1.0.0-1.21.4.jar";

  performance::prefetch_mod_files(*install_ctx_, {"lithium"}, "1.21.4", "fabric", mods());
  EXPECT_EQ(g_.server.count(jar_path), 1);
  auto r = install("lithium", "lithium");
  ASSERT_TRUE(r.ok());
  EXPECT_EQ(r->kind, InstallOutcome::Kind::Installed);
  EXPECT_EQ(g_.server.count(jar_path), 1);  // taken from the prefetch

  // A prefetched file of the wrong size is dropped and the file fetched again.
  fs::remove(mods() / r->file_name);
  auto tmp = content::TempFile::create_in(mods());
  ASSERT_TRUE(tmp.ok());
  ASSERT_TRUE(write_all(tmp->fd(), "short"));
  fs::path stale = tmp->path();
  install_ctx_->prefetched.lock()->emplace(to_lower_ascii(v["files"][0]["hashes"]["sha512"].get<std::string>()),
                                           std::move(tmp).value());
  r = install("lithium", "lithium");
  ASSERT_TRUE(r.ok());
  EXPECT_EQ(r->kind, InstallOutcome::Kind::Installed);
  EXPECT_EQ(g_.server.count(jar_path), 2);
  EXPECT_FALSE(fs::exists(stale));
}

TEST_F(ModInstallTest, FileEntryRules) {
  Json entry = version("lithium", {{"id", "lithium"}})["files"][0];
  for (Json size : {Json(0), Json(536'870'913), Json("12"), Json(-1)}) {
    Json e = entry;
    e["size"] = size;
    EXPECT_EQ(performance::read_version_file_entry(*install_ctx_, e, mods()).error().status, 422) << size;
  }
  Json e = entry;
  e["hashes"]["sha1"] = "ab\ncd";
  EXPECT_EQ(performance::read_version_file_entry(*install_ctx_, e, mods()).error().status, 422);
  g_.cancel->store(true);
  EXPECT_EQ(performance::read_version_file_entry(*install_ctx_, entry, mods()).error().status, 409);
  EXPECT_EQ(g_.server.total_count(), 0);
}

}  // namespace
}  // namespace tarvik::performance_testing
