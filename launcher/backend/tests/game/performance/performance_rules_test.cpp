// Catalogue rules, mods folder inventory and the properties switches: pure logic and small
// folders, no network.
#include "tarvik/backend/game/performance/performance_rules.h"

#include <gtest/gtest.h>

#include "../../content/content_fixture.h"
#include "tarvik/backend/game/performance/experimental_mods.h"
#include "tarvik/backend/game/performance/mods_inventory.h"
#include "tarvik/backend/game/performance/performance_mods.h"
#include "tarvik/testing/temp_dir.h"

namespace tarvik::performance {
namespace {

namespace fs = std::filesystem;
using content_testing::mod_jar;

TEST(PerformanceRules, MachineRulesFollowProcessorCountAndVersionLine) {
  struct Case {
    std::string_view slug, version;
    unsigned cpus;
    bool fits;
  };
  const Case cases[] = {
      {"gnetum", "1.21.4", 4, false},
      {"gnetum", "1.21.4", 5, true},
      {"scalablelux", "1.21.4", 4, false},
      {"particle-core", "1.21.4", 4, false},
      {"particle-core", "1.21.4", 5, true},
      {"gnetum", "26.1", 4, true},
      {"scalablelux", "26.1", 1, true},
      {"particle-core", "26.1", 4, true},
      {"fabric-language-kotlin", "1.21.4", 4, false},  // through fzzy-config to particle-core
      {"fzzy-config", "26.1", 4, true},
      {"sodium", "1.21.4", 1, true},
  };
  for (const auto& c : cases) {
    ProcessorCount cpus = [&] { return c.cpus; };
    EXPECT_EQ(mod_fits_machine(c.slug, c.version, cpus), c.fits) << c.slug << " " << c.version << " " << c.cpus;
  }
  ProcessorCount four = [] { return 4u; }, five = [] { return 5u; };
  EXPECT_FALSE(ixeris_fits("1.21.4", five));
  EXPECT_FALSE(ixeris_fits("26.1", four));
  EXPECT_TRUE(ixeris_fits("26.1", five));
  EXPECT_FALSE(priority_boost_fits("26.1", five));  // a Windows-only mod
}

TEST(PerformanceRules, VersionsWithoutABuild) {
  EXPECT_TRUE(is_mod_unavailable_for_version("phosphor", "1.16.1"));
  EXPECT_TRUE(is_mod_unavailable_for_version("phosphor", "1.20"));
  EXPECT_FALSE(is_mod_unavailable_for_version("phosphor", "1.16.2"));
  EXPECT_FALSE(is_mod_unavailable_for_version("phosphor", "1.19.4"));
  EXPECT_TRUE(is_mod_unavailable_for_version("ferrite-core", "1.17.1"));
  EXPECT_FALSE(is_mod_unavailable_for_version("ferrite-core", "1.17.2"));
  EXPECT_TRUE(is_mod_unavailable_for_version("wavey-capes", "1.21.2"));
  EXPECT_FALSE(is_mod_unavailable_for_version("sodium", "1.21.2"));
}

ModJarRecord record(std::string file, Json meta, bool enabled = true) {
  return ModJarRecord{std::move(file), std::move(meta), enabled};
}

TEST(PerformanceRules, ShouldInstallDecidesInOrder) {
  ProcessorCount four = [] { return 4u; };
  const auto catalogue = current_catalogue();
  auto row = [&](std::string_view slug) {
    for (const auto& r : catalogue)
      if (r.slug == slug) return r;
    return PerformanceModEntry{};
  };
  const std::int64_t now = 10'000;
  Json state{{"installed", Json::object()},
             {"failedChecks", {{"lithium", now - 599}, {"krypton", now - 600}, {"modernfix", now + 50}}}};
  std::vector<ModJarRecord> none;
  EXPECT_FALSE(should_install_mod(state, none, catalogue, row("lithium"), "1.21.4", now, four));
  EXPECT_TRUE(should_install_mod(state, none, catalogue, row("krypton"), "1.21.4", now, four));
  EXPECT_TRUE(should_install_mod(state, none, catalogue, row("modernfix"), "1.21.4", now, four));

  // A turned-off copy of the mod, or of a conflicting one, blocks it.
  std::vector<ModJarRecord> off{record("s.jar.disabled", {{"id", "sodium"}}, false),
                                record("p.jar.disabled", {{"id", "phosphor"}}, false)};
  EXPECT_FALSE(should_install_mod(state, off, catalogue, row("sodium"), "1.21.4", now, four));
  EXPECT_FALSE(should_install_mod(state, off, catalogue, row("scalablelux"), "26.1", now, four));

  // The Kotlin language mod does not fit 4 processors on 1.x, unless an enabled mod needs it.
  EXPECT_FALSE(should_install_mod(state, none, catalogue, row("fabric-language-kotlin"), "1.21.4", now, four));
  std::vector<ModJarRecord> needs{record("x.jar", {{"id", "x"}, {"depends", {{"fzzy_config", "*"}}}})};
  EXPECT_TRUE(should_install_mod(state, needs, catalogue, row("fabric-language-kotlin"), "1.21.4", now, four));

  Json managed{{"installed", {{"sodium", "sodium.jar"}}}};
  EXPECT_FALSE(should_install_mod(managed, none, catalogue, row("sodium"), "1.21.4", now, four));
}

TEST(PerformanceRules, NoReleaseMessage) {
  EXPECT_EQ(no_release_message("c2me-fabric", "1.21.5"),
            "C2ME has no release build for Minecraft 1.21.5 yet, so it was left out of this profile. Tarvik installs "
            "only release builds, never betas; it will be added once a release is out.");
  EXPECT_EQ(no_release_message("other-mod", "1.0").substr(0, 10), "other-mod ");
}

TEST(ModsInventory, ScanReadsEnabledAndDisabledJarsOnly) {
  testing::TempDir dir;
  testing::write_file(dir / "a.jar", mod_jar({{"id", "a"}, {"provides", {"fabric-language-kotlin"}}}));
  testing::write_file(dir / "b.jar.disabled", mod_jar({{"id", "b"}}));
  testing::write_file(dir / "MOD.JAR", mod_jar({{"id", "upper"}}));
  testing::write_file(dir / "readme.txt", "hello");
  testing::write_file(dir / "broken.jar", "not a zip");
  auto records = scan_mods_folder(dir.path());
  ASSERT_TRUE(records.ok());
  ASSERT_EQ(records->size(), 2u);
  EXPECT_EQ(collect_mod_ids(*records, false), (ModIdSet{"a", "b", "fabric-language-kotlin"}));
  EXPECT_EQ(collect_mod_ids(*records, true), (ModIdSet{"a", "fabric-language-kotlin"}));
  EXPECT_FALSE(required_mod_missing(*records, "fabric-language-kotlin"));

  // A jar replaced since the last scan is read again.
  testing::write_file(dir / "a.jar", mod_jar({{"id", "a2"}}));
  EXPECT_EQ(collect_mod_ids(scan_mods_folder(dir.path()).value(), false), (ModIdSet{"a2", "b"}));

  fs::create_directory(dir / "x.jar");
  auto refused = scan_mods_folder(dir.path());
  ASSERT_FALSE(refused.ok());
  EXPECT_EQ(refused.error().status, 500);
}

TEST(ModsInventory, DependentsAndRemoval) {
  std::vector<ModJarRecord> records{record("sodium.jar", {{"id", "sodium"}, {"version", "0.5.13"}}),
                                    record("dep.jar", {{"id", "dep"}, {"depends", {{"sodium", ">=0.6"}}}})};
  EXPECT_TRUE(breaks_installed_dependents(records, "sodium", "sodium.jar", records[0]));
  EXPECT_TRUE(is_needed_by_other_mod(records, "sodium", "sodium.jar"));
  records[0].metadata["version"] = "0.6.1";
  EXPECT_FALSE(breaks_installed_dependents(records, "sodium", "sodium.jar", records[0]));

  testing::TempDir dir;
  testing::write_file(dir / "sodium.jar.disabled", "x");
  EXPECT_TRUE(remove_mod_file(dir.path(), "sodium.jar").ok());
  EXPECT_FALSE(fs::exists(dir / "sodium.jar.disabled"));
  EXPECT_TRUE(remove_mod_file(dir.path(), "sodium.jar").ok());
  for (const char* bad : {".jar", "sodium.zip", "../sodium.jar"})
    EXPECT_EQ(remove_mod_file(dir.path(), bad).error().status, 422) << bad;
}

TEST(ExperimentalSwitches, PropertiesFileRules) {
  testing::TempDir dir;
  fs::path file = dir / "config" / "tarvik" / "experimental-mods.properties";
  EXPECT_FALSE(read_experimental_flag(dir.path(), "c2me").value());  // no file
  fs::create_directories(file.parent_path());
  struct Case {
    std::string text;
    bool c2me, alternate;
  };
  const Case cases[] = {
      {"c2me = TRUE\r\nalternate-current:false\n", true, false},
      {"#c2me=true\n", false, false},
      {"c2me=false\nc2me=true\n", false, false},
      {"  alternate-current : true  \n", false, true},
      {"c2me=truely\n", false, false},
  };
  for (const auto& c : cases) {
    testing::write_file(file, c.text);
    EXPECT_EQ(read_experimental_flag(dir.path(), "c2me").value(), c.c2me) << c.text;
    EXPECT_EQ(read_experimental_flag(dir.path(), "alternate-current").value(), c.alternate) << c.text;
  }
  testing::write_file(file, "c2me=true\n" + std::string(65'536 - 10, '#'));
  EXPECT_TRUE(read_experimental_flag(dir.path(), "c2me").value());
  testing::write_file(file, "c2me=true\n" + std::string(65'537 - 10, '#'));
  EXPECT_EQ(read_experimental_flag(dir.path(), "c2me").error().status, 422);
}

TEST(GnetumConfig, FixedBytesWrittenOnce) {
  const std::string& text = gnetum_config_template();
  EXPECT_EQ(text.size(), 2522u);
  EXPECT_EQ(text.substr(0, 36), "{\r\n  \"enabled\": {\r\n    \"value\": \"ON\"");
  EXPECT_NE(text.back(), '\n');
  testing::TempDir dir;
  ASSERT_TRUE(write_gnetum_config(dir.path()).ok());
  EXPECT_EQ(testing::read_file(dir / "config" / "gnetum.json"), text);
  testing::write_file(dir / "config" / "gnetum.json", "{\"mine\": true}");
  ASSERT_TRUE(write_gnetum_config(dir.path()).ok());
  EXPECT_EQ(testing::read_file(dir / "config" / "gnetum.json"), "{\"mine\": true}");
}

}  // namespace
}  // namespace tarvik::performance
