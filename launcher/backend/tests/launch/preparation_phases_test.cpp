// The whole preparation of a launch against the loopback mirror: validation before anything is
// written, the run folder and its lifetime, the class path and both argument lists.
#include "tarvik/backend/launch/preparation_phases.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <mutex>

#include "../prepare/prepare_fixture.h"
#include "tarvik/backend/game/game_paths.h"
#include "tarvik/backend/prepare/class_sharing.h"

namespace tarvik {
namespace {

namespace fs = std::filesystem;
using ::testing::ElementsAre;
using ::testing::HasSubstr;
using prepare_testing::PrepFixture;

constexpr const char* kProfileId = "0c0ffee0-1111-4222-8333-444455556666";
const fs::path kSystemJdk = "/usr/lib/jvm/java-17-openjdk-amd64";

struct PhasesFixture : PrepFixture {
  std::mutex mu;
  std::vector<LaunchPhase> phases;

  PhasesFixture() {
    default_runtime();
    client_jar = prepare_testing::make_zip({{"net/minecraft/client/Main.class", "client"}});
    loader_extra = Json{{"mainClass", "net.fabricmc.loader.impl.launch.knot.KnotClient"}};
    version_extra = Json{{"minecraftArguments", "--username ${auth_player_name}  --version ${version_name}"}};
    serve_game_api();
    publish();
  }
  ~PhasesFixture() { wait_for_class_sharing_builds(); }

  fs::path profile_in(const fs::path& data) const { return data / "instances" / kProfileId; }

  LaunchPlan plan(const fs::path& data) {
    fs::create_directories(profile_in(data));
    LaunchPlan p;
    p.data_folder = data;
    p.profile_folder = profile_in(data);
    p.game_version = game;
    p.java = {JavaChoice::Kind::Bundled, {}};
    p.ram_max_mb = 4096;
    return p;
  }
  LaunchPlan plan() { return plan(home()); }

  Result<PreparedLaunch> run(LaunchPlan p) {
    {
      std::lock_guard l(mu);
      phases.clear();
    }
    PreparationEnvironment env;
    env.prep.hosts = prepare_testing::prep_hosts();
    env.prep.clock = &clock;
    env.performance.write_error = [](std::string_view) {};
    return run_preparation_phases(std::move(p), cancel,
                                  [this](LaunchPhase phase, std::uint64_t, std::uint64_t) {
                                    std::lock_guard l(mu);
                                    if (phases.empty() || phases.back() != phase) phases.push_back(phase);
                                  },
                                  env);
  }

  std::vector<int> phase_numbers() {
    std::lock_guard l(mu);
    std::vector<int> out;
    for (auto p : phases) out.push_back(static_cast<int>(p));
    return out;
  }
};

bool has_run_folder(const fs::path& natives) {
  std::error_code ec;
  for (const auto& e : fs::directory_iterator(natives, ec))
    if (e.path().filename().string().rfind("tarvik-run-", 0) == 0) return true;
  return false;
}

TEST(PreparationPhases, MirrorGivesTheLaunchAndTheRunFolderGoesWithIt) {
  PhasesFixture fx;
  auto r = fx.run(fx.plan());
  ASSERT_TRUE(r.ok()) << r.error().message;
  const fs::path run_folder = r->run_folder.path();
  const fs::path natives = fx.profile_in(fx.home()) / "natives";
  EXPECT_EQ(run_folder.parent_path(), natives);
  EXPECT_THAT(run_folder.filename().string(), ::testing::MatchesRegex("tarvik-run-[A-Za-z0-9]{6}"));
  EXPECT_TRUE(fs::exists(run_folder / "libfoo.so"));

  const fs::path client = fx.gamedata() / "versions" / fx.game / "client.jar";
  EXPECT_EQ(testing::read_file(client), fx.client_jar);
  const std::string& cp = r->placeholders.at("classpath");
  EXPECT_EQ(cp.substr(cp.rfind(':') + 1), client.string());
  EXPECT_THAT(cp, HasSubstr("fabric-loader-0.19.5.jar:"));
  EXPECT_EQ(r->placeholders.size(), 19u);
  EXPECT_EQ(r->placeholders.at("classpath_separator"), ":");
  EXPECT_EQ(r->placeholders.at("natives_directory"), run_folder.string());
  EXPECT_EQ(r->placeholders.at("clientid"), "");
  EXPECT_EQ(r->placeholders.at("assets_index_name"), "12");

  ASSERT_GE(r->jvm_options.size(), 5u);
  EXPECT_THAT(std::vector<std::string>(r->jvm_options.begin(), r->jvm_options.begin() + 5),
              ElementsAre("-Xms512M", "-Xmx4096M", "-Dfabric.noGui=true", "-Djava.net.preferIPv4Addresses=true",
                          "-Dtarvik.dataDir=" + fx.home().string()));
  // Without "arguments" the version document gives the three plain JVM texts and its split
  // minecraftArguments.
  EXPECT_THAT(std::vector<std::string>(r->jvm_options.end() - 3, r->jvm_options.end()),
              ElementsAre("-Djava.library.path=${natives_directory}", "-cp", "${classpath}"));
  EXPECT_THAT(r->game_arguments, ElementsAre("--username", "${auth_player_name}", "--version", "${version_name}"));
  EXPECT_EQ(r->main_class, "net.fabricmc.loader.impl.launch.knot.KnotClient");
  EXPECT_FALSE(r->client_data_version);
  EXPECT_EQ(r->plan.profile_folder, fx.profile_in(fx.home()));
  // The managed runtime reports phase 6, right after the metadata.
  EXPECT_THAT(fx.phase_numbers(), ElementsAre(2, 6, 4, 3, 5, 7, 8));

  { auto dropped = std::move(r); }
  EXPECT_FALSE(fs::exists(run_folder));
}

TEST(PreparationPhases, CachedRunWithSystemJavaReportsEveryPhaseButJava) {
  if (!fs::exists(kSystemJdk / "bin" / "java")) GTEST_SKIP() << "no Java 17 installed";
  PhasesFixture fx;
  ASSERT_TRUE(fx.run(fx.plan()).ok());
  auto p = fx.plan();
  p.java = {JavaChoice::Kind::Custom, kSystemJdk};
  p.ram_min_mb = 1024;
  auto r = fx.run(std::move(p));
  ASSERT_TRUE(r.ok()) << r.error().message;
  EXPECT_THAT(fx.phase_numbers(), ElementsAre(2, 4, 3, 5, 7, 8));
  EXPECT_EQ(r->java_executable, kSystemJdk / "bin" / "java");
  EXPECT_EQ(r->jvm_options.front(), "-Xms1024M");
}

TEST(PreparationPhases, RefusedPlansLeaveNoFolderBehind) {
  PhasesFixture fx;
  struct Case {
    const char* what;
    std::function<void(LaunchPlan&)> change;
  };
  const fs::path home = fx.home();
  const std::vector<Case> cases = {
      {"unsupported version", [](LaunchPlan& p) { p.game_version = "1.20.99"; }},
      {"upper-case id", [&](LaunchPlan& p) { p.profile_folder = home / "instances" / "0C0FFEE0-1111-4222-8333-444455556666"; }},
      {"outside instances", [&](LaunchPlan& p) { p.profile_folder = home / "other" / kProfileId; }},
      {"sub-folder of a profile", [&](LaunchPlan& p) { p.profile_folder = p.profile_folder / kProfileId; }},
      {"relative data folder", [](LaunchPlan& p) { p.data_folder = "home"; }},
      {"ramMaxMb 511", [](LaunchPlan& p) { p.ram_max_mb = 511; }},
      {"ramMaxMb 131073", [](LaunchPlan& p) { p.ram_max_mb = 131073; }},
      {"ramMinMb above ramMaxMb", [](LaunchPlan& p) { p.ram_min_mb = 4097; }},
      {"collector", [](LaunchPlan& p) { p.collector = "g1"; }},
      {"window", [](LaunchPlan& p) { p.window_width = 32769; }},
      {"JVM argument", [](LaunchPlan& p) { p.extra_jvm_arguments = {"-javaagent:x.jar"}; }},
      {"server text", [](LaunchPlan& p) { p.quick_play_server = "host name"; }},
  };
  for (const auto& c : cases) {
    auto p = fx.plan();
    c.change(p);
    fs::create_directories(p.profile_folder.is_absolute() ? p.profile_folder : fs::path(home));
    auto r = fx.run(std::move(p));
    ASSERT_FALSE(r.ok()) << c.what;
    EXPECT_EQ(r.error().status, 422) << c.what;
    EXPECT_EQ(r.error().message, kPrepInvalid) << c.what;
    EXPECT_FALSE(fs::exists(fx.profile_in(home) / "natives")) << c.what;
    EXPECT_FALSE(fs::exists(home / "gamedata" / "versions")) << c.what;
  }
  EXPECT_EQ(fx.server.total_count(), 0);

  // The limits themselves pass, and so does a profile under "warm".
  for (std::uint32_t ram : {512u, 131072u}) {
    auto p = fx.plan();
    p.ram_max_mb = ram;
    EXPECT_TRUE(fx.run(std::move(p)).ok()) << ram;
  }
  auto warm = fx.plan();
  warm.profile_folder = home / "warm" / kProfileId;
  fs::create_directories(warm.profile_folder);
  EXPECT_TRUE(fx.run(std::move(warm)).ok());

  fx.cancel->store(true);
  auto cancelled = fx.run(fx.plan());
  EXPECT_EQ(cancelled.error().status, 409);
}

// A data folder whose profile path is exactly `bytes` long.
fs::path data_folder_for_profile_length(const fs::path& base, std::size_t bytes) {
  const std::size_t data_length = bytes - std::string("/instances/").size() - 36;
  std::string name(data_length - base.string().size() - 1, 'd');
  return base / name;
}

TEST(PreparationPhases, RunFolderPathLength) {
  PhasesFixture fx;
  const fs::path base = fx.dir / "len";
  // 173 bytes: the run folder has 199 and passes.
  const fs::path d173 = data_folder_for_profile_length(base / "a", 173);
  auto p = fx.plan(d173);
  ASSERT_EQ(p.profile_folder.string().size(), 173u);
  auto r = fx.run(std::move(p));
  ASSERT_TRUE(r.ok()) << r.error().message;
  EXPECT_EQ(r->run_folder.path().string().size(), 199u);

  // 174 bytes: refused, and the folder made for the check is gone again.
  const fs::path d174 = data_folder_for_profile_length(base / "b", 174);
  auto refused = fx.run(fx.plan(d174));
  ASSERT_FALSE(refused.ok());
  EXPECT_EQ(refused.error().status, 422);
  EXPECT_EQ(refused.error().message, kRunFolderTooLong);
  EXPECT_FALSE(has_run_folder(fx.profile_in(d174) / "natives"));

  // 200 bytes: the run folder moves to the temporary folder.
  const fs::path d200 = data_folder_for_profile_length(base / "c", 200);
  auto moved = fx.run(fx.plan(d200));
  ASSERT_TRUE(moved.ok()) << moved.error().message;
  EXPECT_EQ(moved->run_folder.path().parent_path(), fs::temp_directory_path());
  EXPECT_FALSE(fs::exists(fx.profile_in(d200) / "natives"));
  const fs::path moved_folder = moved->run_folder.path();
  { auto dropped = std::move(moved); }
  EXPECT_FALSE(fs::exists(moved_folder));
}

TEST(PreparationPhases, QuickPlayServerOptionsBefore1_20) {
  struct Case {
    const char* server;
    std::vector<std::string> args;
  };
  const std::vector<Case> cases = {
      {"host:25565", {"--server", "host", "--port", "25565"}},
      {"[::1]:25565", {"--server", "::1", "--port", "25565"}},
      {"10.0.0.1:25565", {"--server", "10.0.0.1", "--port", "25565"}},
      {"10.0.0.1:+25565", {"--server", "10.0.0.1", "--port", "+25565"}},
      {"host:+25565", {"--server", "host", "--port", "+25565"}},
      {"host", {"--server", "host"}},
      {"a:b:65535", {"--server", "a:b", "--port", "65535"}},
  };
  for (const auto& c : cases) {
    auto r = legacy_server_arguments(c.server);
    ASSERT_TRUE(r.ok()) << c.server;
    EXPECT_EQ(*r, c.args) << c.server;
  }
  for (const char* bad : {"host:abc", "host:65536", "host:", "host:-1"})
    EXPECT_EQ(legacy_server_arguments(bad).error().status, 422) << bad;

  PhasesFixture fx;
  fx.game = "1.19.4";
  fx.publish();
  auto p = fx.plan();
  p.quick_play_server = "host:25565";
  auto r = fx.run(std::move(p));
  ASSERT_TRUE(r.ok()) << r.error().message;
  EXPECT_THAT(std::vector<std::string>(r->game_arguments.end() - 4, r->game_arguments.end()),
              ElementsAre("--server", "host", "--port", "25565"));
  EXPECT_EQ(r->placeholders.at("quickPlayMultiplayer"), "host:25565");

  // A port of letters is refused after the run folder was made; the folder goes.
  p = fx.plan();
  p.quick_play_server = "host:abc";
  EXPECT_EQ(fx.run(std::move(p)).error().status, 422);
  { auto dropped = std::move(r); }
  EXPECT_FALSE(has_run_folder(fx.profile_in(fx.home()) / "natives"));

  PhasesFixture fx20;  // 1.20.4
  p = fx20.plan();
  p.quick_play_server = "host:25565";
  auto modern = fx20.run(std::move(p));
  ASSERT_TRUE(modern.ok()) << modern.error().message;
  for (const auto& a : modern->game_arguments) EXPECT_NE(a, "--server");
}

TEST(PreparationPhases, VersionArgumentsAndMainClassRules) {
  PhasesFixture fx;
  fx.version_extra = Json{{"arguments", {{"jvm", Json::array({"-Dversion.jvm=1"})},
                                         {"game", Json::array({"--gameDir", "${game_directory}"})}}}};
  fx.loader_extra["arguments"] = Json{{"game", Json::array({"--loader"})}};
  fx.publish();
  auto p = fx.plan();
  p.fullscreen = true;
  p.discord_application_id = "123";
  p.live_mods = true;
  auto r = fx.run(std::move(p));
  ASSERT_TRUE(r.ok()) << r.error().message;
  EXPECT_EQ(r->jvm_options.back(), "-Dversion.jvm=1");
  EXPECT_THAT(r->jvm_options, ::testing::Contains("-Dtarvik.discordApplicationId=123"));
  EXPECT_THAT(r->jvm_options, ::testing::Contains("-Dtarvik.liveMods=true"));
  EXPECT_THAT(r->game_arguments, ElementsAre("--gameDir", "${game_directory}", "--loader", "--fullscreen"));

  // No arguments and no minecraftArguments; a main class with a character outside the rule.
  for (const Json& version : {Json::object(), Json{{"minecraftArguments", "--demo"}}}) {
    PhasesFixture bad;
    bad.version_extra = version;
    if (!version.empty()) bad.loader_extra = Json{{"mainClass", "net/Main"}};
    bad.publish();
    auto refused = bad.run(bad.plan());
    ASSERT_FALSE(refused.ok()) << version.dump();
    EXPECT_EQ(refused.error().status, 422);
    EXPECT_FALSE(has_run_folder(bad.profile_in(bad.home()) / "natives"));
  }
}

TEST(PreparationPhases, CancelDuringPerformanceModsEndsWith409AndRemovesTheRunFolder) {
  PhasesFixture fx;
  PreparationEnvironment env;
  env.prep.hosts = prepare_testing::prep_hosts();
  env.prep.clock = &fx.clock;
  env.performance.write_error = [](std::string_view) {};
  auto flag = fx.cancel;
  auto r = run_preparation_phases(fx.plan(), fx.cancel,
                                  [flag](LaunchPhase phase, std::uint64_t, std::uint64_t) {
                                    if (phase == LaunchPhase::PerformanceMods) flag->store(true);
                                  },
                                  env);
  ASSERT_FALSE(r.ok());
  EXPECT_EQ(r.error().status, 409);
  EXPECT_EQ(r.error().message, kPrepCancelled);
  EXPECT_FALSE(has_run_folder(fx.profile_in(fx.home()) / "natives"));
}

}  // namespace
}  // namespace tarvik
